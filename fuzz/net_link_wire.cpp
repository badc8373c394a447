// The session link's wire from outside: control packets, finder datagrams and system
// messages. A reader either refuses the bytes or returns fields that its writer turns
// back into bytes the reader accepts again with the same fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "net/link_wire.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An exact-size copy, so reads past the end are caught.
  std::vector<std::uint8_t> bytes(data, data + size);
  std::uint8_t out[256];

  if (auto packet = net::ReadControl(bytes)) {
    std::size_t written = 0;
    switch (packet->kind) {
      case net::ControlKind::kHello:
        written = net::WriteHello(out, packet->application, packet->version, packet->short_name, packet->long_name);
        break;
      case net::ControlKind::kWelcome:
        written = net::WriteWelcome(out, packet->version, packet->player_id, packet->max_players);
        break;
      case net::ControlKind::kRefusal:
        written = net::WriteRefusal(out, packet->version, packet->reason);
        break;
    }
    auto again = net::ReadControl({out, written});
    Require(again && again->kind == packet->kind && again->short_name == packet->short_name &&
            again->long_name == packet->long_name && again->player_id == packet->player_id);
  }
  if (auto query = net::ReadFinderQuery(bytes)) {
    std::size_t written = net::WriteFinderQuery(out, *query);
    auto again = net::ReadFinderQuery({out, written});
    Require(again && again->version == query->version && again->application == query->application);
  }
  if (auto reply = net::ReadFinderReply(bytes)) {
    std::size_t written = net::WriteFinderReply(out, *reply);
    Require(written == net::kFinderDatagramSize);
    auto again = net::ReadFinderReply({out, written});
    Require(again && again->name == reply->name && again->instance == reply->instance &&
            again->game_port == reply->game_port && again->user3 == reply->user3);
  }
  if (auto message = net::ReadSystemMessage(bytes)) {
    std::size_t written = net::WriteSystemMessage(out, *message);
    auto again = net::ReadSystemMessage({out, written});
    Require(again && again->type == message->type && again->player_id == message->player_id &&
            again->short_name == message->short_name);
  }
  return 0;
}
