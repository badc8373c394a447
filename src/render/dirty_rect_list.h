#pragma once
// DirtyRectList: the parts of the display the screen image store must repaint, kept
// in two buffers so that a page-flipped display is repaired in both pages. Every
// rectangle goes into both buffers; a present drains the current one and then swaps,
// so the other buffer (which holds the same change) is drawn at the next present.
// Rectangles are pixels, inclusive: left, top, right, bottom. A buffer that overflows
// becomes "full": the whole display.
#include <cstdint>

namespace render {

struct DirtyRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const DirtyRect&) const = default;
};

class DirtyRectList {
 public:
  static constexpr std::uint32_t kCapacity = 16;

  struct Buffer {
    bool full = true;
    std::uint32_t count = 1;
    DirtyRect rects[kCapacity];
  };

  // Both buffers start full: the first two presents repaint everything.
  DirtyRectList() = default;

  void AddRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
  // Both buffers full.
  void MarkAll();
  // The next rectangle of the current buffer, last added first, clipped to a display
  // of width x height; the whole display when the buffer is full. False when drained.
  bool Next(std::int32_t width, std::int32_t height, DirtyRect* out);
  // Empties the current buffer and makes the other one current.
  void Swap();

  const Buffer& current() const { return buffers_[current_]; }
  const Buffer& other() const { return buffers_[other_]; }

 private:
  static void AddToBuffer(Buffer& buffer, const DirtyRect& r);

  std::uint32_t current_ = 0;
  std::uint32_t other_ = 1;
  Buffer buffers_[2];
};

}  // namespace render
