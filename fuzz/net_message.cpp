// Network messages from outside, through both directions of the decoder. Every input
// accepted, encoded again, decodes to the same record (the same bytes).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/net_protocol.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An exact-size copy, so reads past the end are caught.
  std::vector<std::uint8_t> bytes(data, data + size);
  for (net::NetDirection direction : {net::NetDirection::kUp, net::NetDirection::kDown}) {
    net::NetMessage message;
    net::DecodeResult result = net::DecodeNetMessage(bytes, direction, message);
    if (result.status != net::DecodeStatus::kAccepted) continue;
    net::PacketWriter writer;
    Require(net::EncodeNetMessage(message, direction, writer));
    Require(writer.length() == bytes.size() && std::memcmp(writer.base(), bytes.data(), bytes.size()) == 0);
    net::NetMessage again;
    Require(net::DecodeNetMessage({writer.base(), writer.length()}, direction, again).status ==
            net::DecodeStatus::kAccepted);
  }
  return 0;
}
