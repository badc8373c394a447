/*
 * Keeps records of varying size in one byte buffer and finds neighbours from size words alone: the
 * leading word leads to the newer record, the trailing one to the older. Write checks only the
 * leading word, so the caller must put the same size in the last four bytes. An offset is good
 * only until its record is dropped.
 */
#include "present/frame_ring.h"

#include <cstring>

namespace present {

std::uint32_t FrameRing::SizeAt(std::size_t at) const {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | buffer_[at + static_cast<std::size_t>(i)];
  return v;
}

void FrameRing::Clear() {
  write_ = oldest_ = end_ = 0;
  wrapped_ = false;
  count_ = 0;
  fresh_ = false;
}

void FrameRing::DropOldest() {
  oldest_ += SizeAt(oldest_);
  --count_;
  if (wrapped_ && oldest_ == end_) {
    // The tail is empty: the data now runs from the start to the writer.
    wrapped_ = false;
    oldest_ = 0;
  }
  if (count_ == 0) Clear();
}

bool FrameRing::Write(std::span<const std::uint8_t> record) {
  const std::size_t n = record.size();
  if (n < 8 || n > buffer_.size()) return false;
  std::uint32_t size = 0;
  for (int i = 3; i >= 0; --i) size = (size << 8) | record[static_cast<std::size_t>(i)];
  if (size != n) return false;
  const std::size_t need = Needed(n);
  for (;;) {
    if (count_ == 0) {
      Clear();
      break;
    }
    if (!wrapped_) {
      if (buffer_.size() - write_ >= need) break;
      // Less than the reserve before the buffer's end: the data stops here, the writer wraps.
      end_ = write_;
      write_ = 0;
      wrapped_ = true;
    }
    // Reached only when wrapped, where oldest_ is never below write_, so the subtraction cannot
    // underflow. A drop may end the wrap, and the loop then measures the room up to the buffer's
    // end again.
    if (oldest_ - write_ >= need) break;
    DropOldest();
  }
  std::memcpy(buffer_.data() + write_, record.data(), n);
  write_ += n;
  ++count_;
  fresh_ = true;
  return true;
}

std::optional<std::size_t> FrameRing::Newest() const {
  if (count_ == 0) return std::nullopt;
  return write_ - SizeAt(write_ - 4);
}

std::optional<std::size_t> FrameRing::Oldest() const {
  if (count_ == 0) return std::nullopt;
  return oldest_;
}

std::optional<std::size_t> FrameRing::Older(std::size_t at) const {
  if (count_ == 0 || at == oldest_) return std::nullopt;
  // Nothing precedes offset 0; when wrapped, the older neighbour is the last tail record, which
  // ends at end_.
  if (at == 0) {
    if (!wrapped_) return std::nullopt;
    return end_ - SizeAt(end_ - 4);
  }
  return at - SizeAt(at - 4);
}

std::optional<std::size_t> FrameRing::Newer(std::size_t at) const {
  if (count_ == 0) return std::nullopt;
  std::size_t next = at + SizeAt(at);
  if (next == write_) return std::nullopt;
  if (wrapped_ && next == end_) next = 0;
  if (next == write_) return std::nullopt;
  return next;
}

std::span<const std::uint8_t> FrameRing::At(std::size_t at) const {
  return std::span<const std::uint8_t>(buffer_).subspan(at, SizeAt(at));
}

}  // namespace present
