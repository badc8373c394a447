#pragma once
// FrameRing: replay records, each starting and ending with its own size word, kept one
// after another in a fixed buffer. A write never moves a record: it drops the oldest ones
// until a reserve (the largest record, or the new one when that is larger) is free ahead of
// the writer, wrapping to the buffer's start when the tail is shorter than the reserve (the
// data then ends early, at the end-of-data mark). Walks go from a record to the one before
// or after it in time.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace present {

class FrameRing {
 public:
  // The room a write keeps free ahead of the writer: a replay record can be up to 380
  // bytes now that pass marks travel in it, more than the 316 bytes the ring kept before.
  static constexpr std::size_t kDefaultReserve = 380;

  // A reserve larger than the ring is cut to the ring's size.
  explicit FrameRing(std::size_t bytes, std::size_t reserve = kDefaultReserve)
      : buffer_(bytes), reserve_(reserve < bytes ? reserve : bytes) {}

  // Stores a record (its first u32 its size); false, storing nothing, for a record whose
  // size word is not its length or that is larger than the whole ring.
  bool Write(std::span<const std::uint8_t> record);
  void Clear();

  std::size_t count() const { return count_; }
  // True when a record of n bytes would go in without dropping an older one.
  bool HasRoomFor(std::size_t n) const {
    if (count_ == 0) return n <= buffer_.size();
    n = Needed(n);
    return wrapped_ ? oldest_ - write_ >= n : buffer_.size() - write_ >= n || oldest_ >= n;
  }
  std::size_t reserve() const { return reserve_; }
  std::size_t capacity() const { return buffer_.size(); }
  // The newest and oldest records' offsets, or none when the ring is empty.
  std::optional<std::size_t> Newest() const;
  std::optional<std::size_t> Oldest() const;
  // The record before or after one in time, or none at the ring's ends.
  std::optional<std::size_t> Older(std::size_t at) const;
  std::optional<std::size_t> Newer(std::size_t at) const;
  // The record at an offset a walk returned.
  std::span<const std::uint8_t> At(std::size_t at) const;
  // True once per newest record: the network server's "not yet taken".
  bool TakeNewest() {
    const bool fresh = fresh_;
    fresh_ = false;
    return fresh && count_ > 0;
  }

 private:
  std::uint32_t SizeAt(std::size_t at) const;
  void DropOldest();
  // The free room a write of n bytes makes before it writes.
  std::size_t Needed(std::size_t n) const { return n > reserve_ ? n : reserve_; }

  std::vector<std::uint8_t> buffer_;
  std::size_t reserve_;
  std::size_t write_ = 0;   // where the next record goes
  std::size_t oldest_ = 0;  // the oldest record
  std::size_t end_ = 0;     // where the data stops before the buffer's end (wrapped only)
  bool wrapped_ = false;    // records run from oldest_ to end_, then from 0 to write_
  std::size_t count_ = 0;
  bool fresh_ = false;
};

}  // namespace present
