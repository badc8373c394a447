// The RGB565 packing, the gamma table, the scaled surface copy and the surface
// format record, shared by every driver so their frames agree.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/common.h"

namespace oddicommon {
namespace {

// 8-bit channel values already quantised to 5 and 6 bits the way the pixel
// pipeline's last step does it, for each ordered-dither bias (rows 0..15) and
// for no dither (row 16).
struct QuantTable {
  uint16_t red[17][256], green[17][256];  // red serves blue too: both are 5 bits
  QuantTable() {
    for (int row = 0; row < 17; ++row) {
      const float bias = row < 16 ? (float(row) + 0.5f) / 16.0f : 0.5f;
      for (int i = 0; i < 256; ++i) {
        const float v = std::clamp(float(i) * (1.0f / 255.0f), 0.0f, 1.0f);
        red[row][i] = uint16_t(std::min(31u, uint32_t(v * 31.0f + bias)));
        green[row][i] = uint16_t(std::min(63u, uint32_t(v * 63.0f + bias)));
      }
    }
  }
};
const QuantTable kQuant;

OddiRect Whole(uint32_t w, uint32_t h) { return OddiRect{0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)}; }

}  // namespace

uint16_t Quantise(uint32_t argb, int row) {
  return uint16_t(kQuant.red[row][(argb >> 16) & 0xFF] << 11 | kQuant.green[row][(argb >> 8) & 0xFF] << 5 |
                  kQuant.red[row][argb & 0xFF]);
}

void BuildGammaTable(const float* rgb, GammaTable* out, float* clamped) {
  for (int ch = 0; ch < 3; ++ch) {
    float g = rgb ? rgb[ch] : 1.0f;
    if (!(g >= 0.3f)) g = 0.3f;  // NaN too
    if (g > 3.0f) g = 3.0f;
    if (clamped) clamped[ch] = g;
    for (int i = 0; i < 256; ++i) {
      double v = std::pow(i / 255.0, 1.0 / g) * 255.0 + 0.5;
      (*out)[ch][i] = static_cast<uint8_t>(std::min(255.0, std::floor(v)));
    }
  }
}

bool StretchCopy565(const uint16_t* src, uint32_t srcWidth, uint32_t srcHeight, const OddiRect* srcRect, uint16_t* dst,
                    uint32_t dstWidth, uint32_t dstHeight, const OddiRect* dstRect) {
  OddiRect sr = srcRect ? *srcRect : Whole(srcWidth, srcHeight);
  OddiRect dr = dstRect ? *dstRect : Whole(dstWidth, dstHeight);
  if (sr.right <= sr.left || sr.bottom <= sr.top || dr.right <= dr.left || dr.bottom <= dr.top) return false;
  // Clip the source to its surface, moving the destination edges in proportion.
  const double sx = double(dr.right - dr.left) / (sr.right - sr.left);
  const double sy = double(dr.bottom - dr.top) / (sr.bottom - sr.top);
  const int32_t sw = int32_t(srcWidth), sh = int32_t(srcHeight);
  double dl = dr.left, dt = dr.top, drr = dr.right, db = dr.bottom;
  if (sr.left < 0) dl -= sr.left * sx, sr.left = 0;
  if (sr.top < 0) dt -= sr.top * sy, sr.top = 0;
  if (sr.right > sw) drr -= (sr.right - sw) * sx, sr.right = sw;
  if (sr.bottom > sh) db -= (sr.bottom - sh) * sy, sr.bottom = sh;
  if (sr.right <= sr.left || sr.bottom <= sr.top) return false;
  // Destination pixels whose centres fall in the clipped destination, within the surface.
  const int x0 = std::max(0, static_cast<int>(std::ceil(dl - 0.5)));
  const int y0 = std::max(0, static_cast<int>(std::ceil(dt - 0.5)));
  const int x1 = std::min(int(dstWidth), static_cast<int>(std::ceil(drr - 0.5)));
  const int y1 = std::min(int(dstHeight), static_cast<int>(std::ceil(db - 0.5)));
  if (x1 <= x0 || y1 <= y0) return false;
  // Every row takes the same source columns: worked out once.
  std::vector<int32_t> columns(size_t(x1 - x0));
  for (int x = x0; x < x1; ++x) {
    const int sxi = sr.left + static_cast<int>(std::floor((x + 0.5 - dl) / sx));
    columns[size_t(x - x0)] = std::clamp(sxi, sr.left, sr.right - 1);
  }
  for (int y = y0; y < y1; ++y) {
    int syi = sr.top + static_cast<int>(std::floor((y + 0.5 - dt) / sy));
    syi = std::clamp(syi, sr.top, sr.bottom - 1);
    const uint16_t* in = src + size_t(syi) * srcWidth;
    uint16_t* out = dst + size_t(y) * dstWidth + x0;
    for (size_t i = 0; i < columns.size(); ++i) out[i] = in[columns[i]];
  }
  return true;
}

OddiSurfaceDesc Rgb565Desc(uint32_t width, uint32_t height) {
  return OddiSurfaceDesc{width,      height,   16, width * 2, kOddiFormatRGB565, {0xF800, 0x07E0, 0x001F},
                         {11, 5, 0}, {3, 2, 3}};
}

}  // namespace oddicommon
