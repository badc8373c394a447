/*
 * The writer and the reader work over the same bytes, so building a message overwrites a received
 * one, and Reset also ends a read in progress by leaving the reader nothing to read.
 */
#include "net/packet_writer.h"

#include <algorithm>

namespace net {

PacketWriter::PacketWriter(std::uint32_t capacity)
    : buffer_(std::make_unique<std::uint8_t[]>(capacity)), capacity_(capacity) {
  Reset();
}

void PacketWriter::Reset() {
  writer_ = core::ByteWriter(std::span<std::uint8_t>(buffer_.get(), capacity_));
  reader_ = core::ByteReader(buffer_.get(), 0);
}

void PacketWriter::BeginRead(std::uint32_t size) {
  reader_ = core::ByteReader(buffer_.get(), std::min(size, capacity_));
  if (size > capacity_) {
    // Positioned at the end and failed: nothing past the buffer is ever read.
    reader_.Seek(capacity_);
    reader_.Fail();
  }
}

std::string_view PacketWriter::ReadString(std::uint32_t max) {
  const std::uint8_t* start = reader_.current();
  // One more than max, so the NUL behind a full-length text is still seen: with max 3, "abc"
  // passes and "abcd" fails.
  std::size_t limit = std::min<std::size_t>(reader_.remaining(), std::size_t{max} + 1);
  for (std::size_t i = 0; reader_.ok() && i < limit; ++i) {
    if (start[i] == 0) {
      reader_.Skip(i + 1);
      return std::string_view(reinterpret_cast<const char*>(start), i);
    }
  }
  reader_.Fail();
  return {};
}

}  // namespace net
