/*
 * Keeps each buffer short by folding new rectangles into stored ones where that costs little extra
 * repainting. A present calls Next until it returns false and then Swap, which discards anything
 * still in the current buffer. A full buffer has a count of 1, so Next yields the whole display
 * once and ignores the stored rectangles.
 */
#include "render/dirty_rect_list.h"

#include <algorithm>

namespace render {

namespace {

bool Within(std::int32_t v, std::int32_t low, std::int32_t high) { return v >= low && v <= high; }

bool Inside(const DirtyRect& inner, const DirtyRect& outer) {
  return Within(inner.left, outer.left, outer.right) && Within(inner.right, outer.left, outer.right) &&
         Within(inner.top, outer.top, outer.bottom) && Within(inner.bottom, outer.top, outer.bottom);
}

// One of r's y values within e's rows and one of its x values within e's columns.
bool Overlaps(const DirtyRect& r, const DirtyRect& e) {
  return (Within(r.top, e.top, e.bottom) || Within(r.bottom, e.top, e.bottom)) &&
         (Within(r.left, e.left, e.right) || Within(r.right, e.left, e.right));
}

DirtyRect Bounds(const DirtyRect& a, const DirtyRect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Inclusive pixels, in 64 bits so no rectangle a caller can make overflows.
std::int64_t Area(const DirtyRect& r) {
  return (static_cast<std::int64_t>(r.right) - r.left + 1) * (static_cast<std::int64_t>(r.bottom) - r.top + 1);
}

}  // namespace

void DirtyRectList::AddToBuffer(Buffer& b, const DirtyRect& r) {
  if (b.full) return;
  // This test comes before any merging: with 16 stored, the next rectangle makes the buffer full
  // even if it lies inside one of them.
  if (b.count >= kCapacity) {
    b.full = true;
    b.count = 1;
    return;
  }
  for (std::uint32_t i = 0; i < b.count; ++i)
    if (Inside(r, b.rects[i])) return;
  for (std::uint32_t i = 0; i < b.count; ++i) {
    if (Inside(b.rects[i], r)) {
      b.rects[i] = r;
      return;
    }
  }
  // Only the first match grows, and the result is not compared with the other entries, so stored
  // rectangles may overlap.
  for (std::uint32_t i = 0; i < b.count; ++i) {
    if (Overlaps(r, b.rects[i])) {
      b.rects[i] = Bounds(r, b.rects[i]);
      return;
    }
  }
  // Merging pays when the merged box wastes less than the two areas again.
  for (std::uint32_t i = 0; i < b.count; ++i) {
    // Two 10 x 10 boxes in one row have a limit of 2 * (100 + 100) = 400. With left edges at 0 and
    // 20 the merged box covers 300 and they join; at 0 and 40 it covers 500 and they stay apart.
    const DirtyRect merged = Bounds(r, b.rects[i]);
    if (Area(merged) < 2 * (Area(b.rects[i]) + Area(r))) {
      b.rects[i] = merged;
      return;
    }
  }
  b.rects[b.count++] = r;
}

void DirtyRectList::AddRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  const DirtyRect r{left, top, right, bottom};
  AddToBuffer(buffers_[0], r);
  AddToBuffer(buffers_[1], r);
}

void DirtyRectList::MarkAll() {
  for (Buffer& b : buffers_) {
    b.full = true;
    b.count = 1;
  }
}

bool DirtyRectList::Next(std::int32_t width, std::int32_t height, DirtyRect* out) {
  Buffer& b = buffers_[current_];
  if (b.count == 0) return false;
  const DirtyRect screen{0, 0, width - 1, height - 1};
  if (b.full) {
    *out = screen;
  } else {
    // A rectangle wholly off the display comes out with right below left or bottom below top, and
    // the call still returns true.
    const DirtyRect& r = b.rects[b.count - 1];
    *out = {std::max(r.left, screen.left), std::max(r.top, screen.top), std::min(r.right, screen.right),
            std::min(r.bottom, screen.bottom)};
  }
  --b.count;
  return true;
}

void DirtyRectList::Swap() {
  Buffer& b = buffers_[current_];
  b.full = false;
  b.count = 0;
  std::swap(current_, other_);
}

}  // namespace render
