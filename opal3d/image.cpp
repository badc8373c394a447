/*
 * Keeps 8-bit and 32-bit pictures in main memory and copies, converts, halves and keys them. A
 * picture starts without pixels until AllocateBytes makes its buffer and records the size that the
 * pixel loops rely on. Both Blit versions pass their rectangle through Clip first, after which the
 * row loops need no bounds checks. ConvertFrom reads through the virtual GetPixel, so palette
 * indices become colours on the way, while Downsample leaves the arithmetic to a filter object.
 */
#include "opal3d/image.h"

#include <cstring>
#include <new>
#include <vector>

namespace opal3d {

const tBoxDownsampleFilter DownsampleFilter;

// The size is taken over while pixels stays null, so Allocate must run before the copy can hold a
// picture. alphaUsed is not copied; ConvertFrom sets it itself.
tImage::tImage(int bits, const tImage& a) : bitsPerPixel(bits) {
  SetName(a.GetName());
  SetUid(a.GetUid());
  alphaDepth = a.alphaDepth;
  colourKey = a.colourKey;
  keyEnabled = a.keyEnabled;
  width = a.width;
  height = a.height;
}

// The old buffer goes first, so a refused size or a failed allocation leaves a 0 x 0 image, not
// the previous picture.
bool tImage::AllocateBytes(int w, int h) {
  pixels.reset();
  pixelBytes = 0;
  if (w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide) {
    width = height = 0;
    return false;
  }
  size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(bitsPerPixel / 8);
  pixels.reset(new (std::nothrow) uint8_t[bytes]);
  if (!pixels) {
    width = height = 0;
    return false;
  }
  pixelBytes = bytes;
  width = w;
  height = h;
  return true;
}

void tImage::FlipVertical() {
  if (!pixels || height < 2) return;
  size_t row = RowBytes();
  std::vector<uint8_t> temp(row);
  for (int i = 0; i < height / 2; ++i) {
    uint8_t* a = pixels.get() + static_cast<size_t>(i) * row;
    uint8_t* b = pixels.get() + static_cast<size_t>(height - 1 - i) * row;
    std::memcpy(temp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, temp.data(), row);
  }
}

namespace {

// Clips the rectangle against the destination and the source. False when empty.
bool Clip(const tImage& dst, const tImage& src, int& sx, int& sy, int& w, int& h, int& dx, int& dy) {
  // Cutting one side moves the other side's origin too, so the remaining pixels keep their places:
  // sx = -3, w = 10, dx = 5 becomes sx = 0, w = 7, dx = 8.
  if (w < 1 || h < 1) return false;
  // Source rectangle inside the source image.
  if (sx < 0) {
    dx -= sx;
    w += sx;
    sx = 0;
  }
  if (sy < 0) {
    dy -= sy;
    h += sy;
    sy = 0;
  }
  // The sum is formed in 64 bits because sx + w can pass the int range. A start beyond the source
  // makes w zero or negative, which the final test turns into false.
  if (static_cast<int64_t>(sx) + w > src.GetWidth()) w = src.GetWidth() - sx;
  if (static_cast<int64_t>(sy) + h > src.GetHeight()) h = src.GetHeight() - sy;
  // Destination.
  if (dx < 0) {
    sx -= dx;
    w += dx;
    dx = 0;
  }
  if (dy < 0) {
    sy -= dy;
    h += dy;
    dy = 0;
  }
  if (static_cast<int64_t>(dx) + w > dst.GetWidth()) w = dst.GetWidth() - dx;
  if (static_cast<int64_t>(dy) + h > dst.GetHeight()) h = dst.GetHeight() - dy;
  return w >= 1 && h >= 1 && dst.GetPixels() && src.GetPixels();
}

}  // namespace

// ---- tPalettizedImage ----

uint32_t tPalettizedImage::GetPixel(int x, int y) const {
  if (!pixels || x < 0 || y < 0 || x >= width || y >= height) return 0;
  return palette[pixels[static_cast<size_t>(y) * width + x]];
}

// Stores the low byte of value as a palette index, whereas GetPixel returns a colour, so writing
// back a value that was read does not restore the pixel.
void tPalettizedImage::SetPixel(int x, int y, uint32_t value) {
  if (!pixels || x < 0 || y < 0 || x >= width || y >= height) return;
  pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(value);
}

void tPalettizedImage::Fill(uint32_t value) {
  if (pixels) std::memset(pixels.get(), static_cast<uint8_t>(value), pixelBytes);
}

void tPalettizedImage::SetPalette(const uint32_t* colours) { std::memcpy(palette, colours, sizeof palette); }

void tPalettizedImage::Blit(const tImage& source, int sx, int sy, int w, int h, int dx, int dy) {
  if (source.GetBitsPerPixel() != 8) return;  // indices are copied as they are
  if (!Clip(*this, source, sx, sy, w, h, dx, dy)) return;
  const uint8_t* src = source.GetPixels();
  // The key is a palette index here, while the true-colour Blit matches it against red, green and
  // blue.
  const uint8_t key = static_cast<uint8_t>(source.colourKey);
  const int sw = source.GetWidth();
  for (int j = 0; j < h; ++j) {
    const uint8_t* s = src + static_cast<size_t>(sy + j) * sw + sx;
    uint8_t* d = pixels.get() + static_cast<size_t>(dy + j) * width + dx;
    if (!source.keyEnabled) {
      std::memcpy(d, s, static_cast<size_t>(w));
      continue;
    }
    for (int i = 0; i < w; ++i)
      if (s[i] != key) d[i] = s[i];
  }
}

// ---- tTrueColourImage ----

uint32_t tTrueColourImage::GetPixel(int x, int y) const {
  if (!pixels || x < 0 || y < 0 || x >= width || y >= height) return 0;
  return GetPixels32()[static_cast<size_t>(y) * width + x];
}

void tTrueColourImage::SetPixel(int x, int y, uint32_t value) {
  if (!pixels || x < 0 || y < 0 || x >= width || y >= height) return;
  GetPixels32()[static_cast<size_t>(y) * width + x] = value;
}

// Counts by pixelBytes, so the whole buffer is filled even after Downsample has shrunk the
// picture; without a buffer the count is 0.
void tTrueColourImage::Fill(uint32_t value) {
  uint32_t* p = GetPixels32();
  for (size_t i = 0, n = pixelBytes / 4; i < n; ++i) p[i] = value;
}

void tTrueColourImage::Blit(const tImage& source, int sx, int sy, int w, int h, int dx, int dy) {
  // Set ahead of the clipping, so it changes even when no pixel is copied.
  alphaUsed = source.alphaUsed;
  if (!Clip(*this, source, sx, sy, w, h, dx, dy)) return;
  const uint32_t key = source.colourKey & 0xFFFFFF;
  const bool keyed = source.keyEnabled != 0;
  uint32_t* dst = GetPixels32();
  if (source.GetBitsPerPixel() == 32) {
    const auto* src = reinterpret_cast<const uint32_t*>(source.GetPixels());
    const int sw = source.GetWidth();
    for (int j = 0; j < h; ++j) {
      const uint32_t* s = src + static_cast<size_t>(sy + j) * sw + sx;
      uint32_t* d = dst + static_cast<size_t>(dy + j) * width + dx;
      if (!keyed) {
        std::memmove(d, s, static_cast<size_t>(w) * 4);
        continue;
      }
      for (int i = 0; i < w; ++i)
        if ((s[i] & 0xFFFFFF) != key) d[i] = s[i];
    }
    return;
  }
  for (int j = 0; j < h; ++j) {
    uint32_t* d = dst + static_cast<size_t>(dy + j) * width + dx;
    for (int i = 0; i < w; ++i) {
      uint32_t c = source.GetPixel(sx + i, sy + j);
      if (keyed && (c & 0xFFFFFF) == key) continue;
      d[i] = c;
    }
  }
}

void tBoxDownsampleFilter::Apply(const uint32_t* source, uint32_t* dest, int width, int height) const {
  const int w2 = width / 2, h2 = height / 2;
  for (int j = 0; j < h2; ++j) {
    for (int i = 0; i < w2; ++i) {
      const uint32_t* row0 = source + static_cast<size_t>(2 * j) * width + 2 * i;
      const uint32_t* row1 = row0 + width;
      const uint32_t a = row0[0], b = row0[1], c = row1[0], d = row1[1];
      uint32_t out = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        // The weights 5 + 1 + 1 + 1 make 8, so the shift by 3 keeps a channel within 255. With a =
        // 200 and the others 100, (1000 + 300) >> 3 = 162.
        uint32_t v = (5 * ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + ((c >> shift) & 0xFF) +
                      ((d >> shift) & 0xFF)) >> 3;
        out |= v << shift;
      }
      // When source and dest are one buffer, this index never passes that of row0[0], so no pixel
      // is overwritten before it is read.
      dest[static_cast<size_t>(j) * w2 + i] = out;
    }
  }
}

void tTrueColourImage::Downsample(const tTrueColourImage& source, const tDownsampleFilter* filter) {
  const int w = source.width, h = source.height;
  if (!source.pixels || !pixels) return;
  // This buffer must hold the half-size picture.
  if (static_cast<size_t>(w / 2) * static_cast<size_t>(h / 2) * 4 > pixelBytes) return;
  (filter ? filter : &DownsampleFilter)->Apply(source.GetPixels32(), GetPixels32(), w, h);
  // pixelBytes keeps the full buffer size, so repeated halving in place still passes the check
  // above.
  width = w / 2;
  height = h / 2;
}

// Key-coloured pixels keep their colour and get alpha 0: with key 0xFF00FF, 0xFFFF00FF becomes
// 0x00FF00FF.
void tTrueColourImage::KeyToAlpha() {
  alphaUsed = 1;
  uint32_t* p = GetPixels32();
  const uint32_t key = colourKey & 0xFFFFFF;
  for (size_t i = 0, n = static_cast<size_t>(width) * height; p && i < n; ++i)
    if ((p[i] & 0xFFFFFF) == key) p[i] = key;
}

void tTrueColourImage::AlphaThreshold(int threshold) {
  uint32_t* p = GetPixels32();
  for (size_t i = 0, n = static_cast<size_t>(width) * height; p && i < n; ++i) {
    uint32_t alpha = p[i] >> 24;
    // Pixels up to the threshold turn black but keep their alpha; above it, near-black ones become
    // opaque 0xFF080808 and so stay distinct from black. With threshold 127, 0x40FFFFFF becomes
    // 0x40000000 and 0xC0030507 becomes 0xFF080808.
    if (static_cast<int>(alpha) <= threshold) {
      p[i] = alpha << 24;
    } else if (((p[i] >> 16) & 0xFF) < 8 && ((p[i] >> 8) & 0xFF) < 8 && (p[i] & 0xFF) < 8) {
      p[i] = 0xFF080808;
    }
  }
}

tTrueColourImage* tTrueColourImage::ConvertFrom(const tImage& source) {
  // The caller owns the result, which is not null even when the allocation fails; it then has no
  // pixels.
  auto* image = new tTrueColourImage(source);
  image->alphaUsed = source.alphaUsed;
  if (!image->Allocate(source.GetWidth(), source.GetHeight()) || !source.GetPixels()) return image;
  // Every pixel is copied, key-coloured ones too; the key flag carries over.
  uint32_t* d = image->GetPixels32();
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x) *d++ = source.GetPixel(x, y);
  return image;
}

}  // namespace opal3d
