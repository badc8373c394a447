// The software context's frame work: clears, debug text and handing screen
// polygons to the rasteriser.
#include "software/context.h"

#include <cstring>

namespace oddisw {
namespace {

// Fills n values in blocks of 16 copied whole, which compile to vector stores.
template <typename T>
void FillRun(T* out, size_t n, T value) {
  T block[16];
  std::fill(block, block + 16, value);
  size_t i = 0;
  for (; i + 16 <= n; i += 16) std::memcpy(out + i, block, sizeof block);
  for (; i < n; ++i) out[i] = value;
}

}  // namespace

void Context::BeginScene() {
  if (!(states() & kOddiStateClears)) return;
  int l, t, r, b;
  ViewportPixels(&l, &t, &r, &b);
  Surface& s = display_->back();
  const uint16_t p = NearestRgb565(clearColour());  // rounded as every colour reaching the frame
  for (int y = t; y < b; ++y) {
    const size_t at = size_t(y) * s.width() + size_t(l), n = size_t(r - l);
    FillRun(s.pixels() + at, n, p);
    FillRun(display_->depth().data() + at, n, 1.0f);
  }
}

void Context::DrawScreenPolygon(const DrawSetup& setup, const ScreenVertex* v, int n) {
  if (setup.fill == kOddiFillPoint) {
    for (int i = 0; i < n; ++i) RasterPoint(*display_, setup, v[i]);
    return;
  }
  if (setup.fill == kOddiFillWire) {
    for (int i = 0; i < n; ++i) RasterLine(*display_, setup, v[i], v[(i + 1) % n]);
    return;
  }
  for (int i = 1; i + 1 < n; ++i) RasterTriangle(*display_, setup, v[0], v[i], v[i + 1]);
}

void Context::DrawText(const char* text, int32_t x, int32_t y, uint32_t argb) {
  if (!text) return;
  Surface& s = display_->back();
  // Each channel rounded to nearest, with no dither.
  const uint16_t p = uint16_t(uint32_t(((argb >> 16) & 0xFF) / 255.0f * 31.0f + 0.5f) << 11 |
                              uint32_t(((argb >> 8) & 0xFF) / 255.0f * 63.0f + 0.5f) << 5 |
                              uint32_t((argb & 0xFF) / 255.0f * 31.0f + 0.5f));
  oddicommon::ForEachTextPixel(text, x, y, s.width(), s.height(),
                               [&](int64_t px, int64_t py) { s.pixels()[py * s.width() + px] = p; });
}

}  // namespace oddisw
