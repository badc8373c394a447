#pragma once
// Canvas2D: the retained 2D draw target of menus, overlays and captions. Callers keep
// entries in it (a text, a filled quad, an image or a triangle under a 32-bit key) and
// move, re-layer, clip or remove them by key; the target owns what draws them and
// repaints only what changed. Positions and sizes are fractions of the display (x from
// 0 at the left to 1 at the right, y from 0 at the top to 1 at the bottom); colours are
// ARGB words, alpha in the top byte. Fonts and images are named by their inventory ids.
// Images load under a tag: the screen number + 50 for a screen's own images, 255 for
// the images shared by every screen.
//
// Two targets exist: the screen image store that draws (ScreenImageStore) and the
// game's recorder that carries each call to the window thread (RecordingRenderer2D).
#include <cmath>
#include <cstdint>

namespace render {

// A text longer than this is cut to it: what a text entry holds and what is measured.
inline constexpr std::uint32_t kMaxCanvasText = 1023;

class Canvas2D {
 public:
  virtual ~Canvas2D() = default;
  virtual void LoadImage(const char* name, std::uint32_t tag) = 0;
  virtual void ReleaseImages(std::uint32_t tag) = 0;
  virtual void DrawText(float x, float y, const char* text, std::uint32_t font_id, std::uint32_t colour,
                        std::uint32_t key) = 0;
  // Corner colours: top-left, top-right, bottom-right, bottom-left.
  virtual void DrawQuad(float x, float y, float width, float height, const std::uint32_t* colours,
                        std::uint32_t key) = 0;
  virtual void DrawImage(float x, float y, float width, float height, std::uint32_t image_id,
                         const std::uint32_t* colours, std::uint32_t key) = 0;
  // Three points of three floats (x, y as fractions; the third is not used), three colours.
  virtual void DrawTriangle(const float* points, const std::uint32_t* colours, std::uint32_t key) = 0;
  virtual void Clear() = 0;
  virtual void Remove(std::uint32_t key) = 0;
  virtual void Move(std::uint32_t key, float x, float y) = 0;
  // Larger depths are drawn first (further away).
  virtual void SetDepth(std::uint32_t key, float depth) = 0;
  // The vertical edge comes first: top, left, bottom, right.
  virtual void SetClip(std::uint32_t key, float top, float left, float bottom, float right) = 0;
  virtual void GetTextSize(const char* text, std::uint32_t font_id, float* width, float* height) = 0;
  virtual void GetImageSize(std::uint32_t image_id, float* width, float* height) = 0;
  // 1: repaint only dirty rectangles; 0: repaint everything at every present.
  virtual void SetUseDirtyRects(std::uint8_t on) = 0;
  // Left, top, right and bottom edges.
  virtual void MarkDirty(float x0, float y0, float x1, float y1) = 0;
  // Sprites loaded while it is set take their colour key (alpha test).
  virtual void SetLoadOption(std::uint8_t on) = 0;
};

// fraction x size, clamped to +-2^20 with NaN counting as 0, so no float from a caller
// can overflow a pixel.
inline double ClampedPixelProduct(float fraction, std::uint32_t size) {
  double v = static_cast<double>(fraction) * static_cast<double>(size);
  if (std::isnan(v)) return 0.0;
  constexpr double kLimit = 1048576.0;
  return v > kLimit ? kLimit : (v < -kLimit ? -kLimit : v);
}

// A display fraction as a pixel, rounded half up.
inline std::int32_t FractionToPixel(float fraction, std::uint32_t size) {
  return static_cast<std::int32_t>(std::floor(ClampedPixelProduct(fraction, size) + 0.5));
}

// A display fraction as a pixel, truncated (clip edges).
inline std::int32_t FractionToPixelTruncated(float fraction, std::uint32_t size) {
  return static_cast<std::int32_t>(std::trunc(ClampedPixelProduct(fraction, size)));
}

}  // namespace render
