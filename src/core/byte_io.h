#pragma once
// The one little-endian reader/writer pair every file format and network message
// goes through, field by field. The reader is bounded: a read past the end returns
// zero and marks the reader failed, so a parser checks ok() once at the end.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace core {

class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const void* data, std::size_t size)
      : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}
  explicit ByteReader(std::span<const std::uint8_t> bytes) : ByteReader(bytes.data(), bytes.size()) {}
  explicit ByteReader(std::span<const std::byte> bytes) : ByteReader(bytes.data(), bytes.size()) {}

  bool ok() const { return ok_; }
  void Fail() { ok_ = false; }
  std::size_t offset() const { return pos_; }
  std::size_t size() const { return size_; }
  std::size_t remaining() const { return size_ - pos_; }
  const std::uint8_t* data() const { return data_; }
  const std::uint8_t* current() const { return data_ + pos_; }

  std::uint8_t U8() { return static_cast<std::uint8_t>(Load(1)); }
  std::uint16_t U16() { return static_cast<std::uint16_t>(Load(2)); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Load(4)); }
  std::uint64_t U64() { return Load(8); }
  std::int8_t I8() { return static_cast<std::int8_t>(U8()); }
  std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  float F32() {
    std::uint32_t bits = U32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  // Copies n bytes; on overrun copies nothing, zero-fills out and fails.
  bool Bytes(void* out, std::size_t n) {
    if (!Has(n)) {
      if (out && n) std::memset(out, 0, n);
      return false;
    }
    if (n) std::memcpy(out, data_ + pos_, n);
    pos_ += n;
    return true;
  }
  // A view of the next n bytes (empty and failed on overrun).
  std::span<const std::uint8_t> View(std::size_t n) {
    if (!Has(n)) return {};
    std::span<const std::uint8_t> view(data_ + pos_, n);
    pos_ += n;
    return view;
  }
  bool Skip(std::size_t n) {
    if (!Has(n)) return false;
    pos_ += n;
    return true;
  }
  bool Seek(std::size_t offset) {
    if (offset > size_) {
      ok_ = false;
      return false;
    }
    pos_ = offset;
    return true;
  }
  // A fixed-size text field: up to the first NUL within n bytes.
  std::string FixedString(std::size_t n) {
    std::span<const std::uint8_t> field = View(n);
    std::size_t len = 0;
    while (len < field.size() && field[len] != 0) ++len;
    return std::string(reinterpret_cast<const char*>(field.data()), len);
  }
  // A NUL-terminated text; fails when no terminator comes before the end.
  std::string CString() {
    std::size_t end = pos_;
    while (end < size_ && data_[end] != 0) ++end;
    if (end >= size_) {
      ok_ = false;
      pos_ = size_;
      return {};
    }
    std::string text(reinterpret_cast<const char*>(data_ + pos_), end - pos_);
    pos_ = end + 1;
    return text;
  }

 private:
  bool Has(std::size_t n) {
    if (!ok_ || n > size_ - pos_) {
      ok_ = false;
      return false;
    }
    return true;
  }
  std::uint64_t Load(std::size_t n) {
    if (!Has(n)) return 0;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < n; ++i) value |= std::uint64_t(data_[pos_ + i]) << (8 * i);
    pos_ += n;
    return value;
  }

  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

class ByteWriter {
 public:
  // Appends to a growable buffer.
  ByteWriter() = default;
  // Fills a fixed span; a write that does not fit stores nothing and sets
  // overflowed(), so a caller checks once at the end.
  explicit ByteWriter(std::span<std::uint8_t> fixed) : fixed_(fixed.data()), capacity_(fixed.size()), is_fixed_(true) {}
  bool overflowed() const { return overflowed_; }

  void U8(std::uint8_t v) { Store(v, 1); }
  void U16(std::uint16_t v) { Store(v, 2); }
  void U32(std::uint32_t v) { Store(v, 4); }
  void U64(std::uint64_t v) { Store(v, 8); }
  void I8(std::int8_t v) { U8(static_cast<std::uint8_t>(v)); }
  void I16(std::int16_t v) { U16(static_cast<std::uint16_t>(v)); }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void F32(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    U32(bits);
  }
  void Bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    if (is_fixed_) {
      if (!Room(n)) return;
      if (n) std::memcpy(fixed_ + used_, p, n);
      used_ += n;
      return;
    }
    bytes_.insert(bytes_.end(), p, p + n);
  }
  void Zeros(std::size_t n) {
    if (is_fixed_) {
      if (!Room(n)) return;
      if (n) std::memset(fixed_ + used_, 0, n);
      used_ += n;
      return;
    }
    bytes_.insert(bytes_.end(), n, 0);
  }
  // Writes text into a fixed field of n bytes, truncated and NUL-padded.
  void FixedString(std::string_view text, std::size_t n) {
    std::size_t len = text.size() < n ? text.size() : n;
    Bytes(text.data(), len);
    Zeros(n - len);
  }
  void CString(std::string_view text) {
    Bytes(text.data(), text.size());
    U8(0);
  }
  // Overwrites a 32-bit word already written (sizes filled in after the fact).
  void PatchU32(std::size_t offset, std::uint32_t v) {
    if (is_fixed_) {
      if (offset > used_ || used_ - offset < 4) {
        overflowed_ = true;
        return;
      }
      for (int i = 0; i < 4; ++i) fixed_[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
      return;
    }
    for (int i = 0; i < 4; ++i) bytes_.at(offset + i) = static_cast<std::uint8_t>(v >> (8 * i));
  }

  std::size_t size() const { return is_fixed_ ? used_ : bytes_.size(); }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  bool Room(std::size_t n) {
    if (overflowed_ || n > capacity_ - used_) {
      overflowed_ = true;
      return false;
    }
    return true;
  }
  void Store(std::uint64_t v, int n) {
    std::uint8_t b[8];
    for (int i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
    Bytes(b, static_cast<std::size_t>(n));
  }
  std::vector<std::uint8_t> bytes_;
  std::uint8_t* fixed_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  bool is_fixed_ = false;
  bool overflowed_ = false;
};

}  // namespace core
