#pragma once
// PacketWriter: the fixed buffer every network message is built in and read from.
// Writing goes through a fixed-span core::ByteWriter: a write past the capacity stores
// nothing and leaves Overflowed set until the next Reset. Reading goes through a
// core::ByteReader bounded by the received length: a read past it yields zeros and
// leaves Failed set.
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/byte_io.h"

namespace net {

class PacketWriter {
 public:
  static constexpr std::uint32_t kCapacity = 3600;

  explicit PacketWriter(std::uint32_t capacity = kCapacity);
  PacketWriter(const PacketWriter&) = delete;
  PacketWriter& operator=(const PacketWriter&) = delete;

  // Length 0, the cursor at the start, Overflowed and Failed cleared.
  void Reset();

  void WriteU8(std::uint8_t value) { writer_.U8(value); }
  void WriteU16(std::uint16_t value) { writer_.U16(value); }
  void WriteU32(std::uint32_t value) { writer_.U32(value); }
  void WriteBytes(const void* source, std::uint32_t count) { writer_.Bytes(source, count); }
  // The text and its terminating zero.
  void WriteString(std::string_view text) { writer_.CString(text); }

  // Starts reading a received message of size bytes at the start of the buffer
  // (a size beyond the capacity reads only the capacity, and fails at its end).
  void BeginRead(std::uint32_t size);
  std::uint8_t ReadU8() { return reader_.U8(); }
  std::uint16_t ReadU16() { return reader_.U16(); }
  std::uint32_t ReadU32() { return reader_.U32(); }
  bool ReadBytes(void* destination, std::uint32_t count) { return reader_.Bytes(destination, count); }
  // Text up to a NUL inside the message, at most max characters before it; the view
  // points into the buffer. Without such a NUL: empty, and Failed.
  std::string_view ReadString(std::uint32_t max);
  // A view of the next count bytes (empty and Failed when they are not there).
  std::span<const std::uint8_t> ReadView(std::uint32_t count) { return reader_.View(count); }
  std::uint32_t Remaining() const { return static_cast<std::uint32_t>(reader_.remaining()); }

  bool Overflowed() const { return writer_.overflowed(); }
  bool Failed() const { return !reader_.ok(); }

  std::uint8_t* base() { return buffer_.get(); }
  const std::uint8_t* base() const { return buffer_.get(); }
  // Bytes written since the last Reset.
  std::uint32_t length() const { return static_cast<std::uint32_t>(writer_.size()); }
  std::uint32_t capacity() const { return capacity_; }

 private:
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::uint32_t capacity_;
  core::ByteWriter writer_;
  core::ByteReader reader_;
};

}  // namespace net
