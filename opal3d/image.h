#pragma once
// Images in main memory: 8-bit palettized and 32-bit true-colour pictures.
// A pixel and a palette entry are one u32 0xAARRGGBB (bytes B, G, R, A in memory;
// alpha 255 opaque). Rows have no padding and row 0 is the BOTTOM of the picture.
// Sides run from 1 to 8192; sizes are computed in size_t.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "opal3d/names.h"

namespace opal3d {

constexpr int kMaxImageSide = 8192;

class tImage : public tNamedEntity {
 public:
  ~tImage() override = default;

  // Sets the size and allocates (contents undefined). Sides outside 1..8192 leave
  // the image without pixels and return false.
  virtual bool Allocate(int width, int height) = 0;
  // Coordinates outside the image read 0 and ignore writes.
  virtual uint32_t GetPixel(int x, int y) const = 0;
  virtual void SetPixel(int x, int y, uint32_t value) = 0;
  virtual void Fill(uint32_t value) = 0;
  // Copies a rectangle of source to (dx, dy), clipped against both images.
  virtual void Blit(const tImage& source, int sx, int sy, int width, int height, int dx, int dy) = 0;

  void Draw(const tImage& source, int x, int y) { Blit(source, 0, 0, source.width, source.height, x, y); }
  void FlipVertical();
  void SetSize(int w, int h) {
    width = w;
    height = h;
  }
  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  int GetBitsPerPixel() const { return bitsPerPixel; }
  uint8_t* GetPixels() { return pixels.get(); }
  const uint8_t* GetPixels() const { return pixels.get(); }
  size_t RowBytes() const { return static_cast<size_t>(width) * (bitsPerPixel / 8); }

  uint32_t colourKey = 0;
  int keyEnabled = 0;
  int alphaDepth = 8;
  int alphaUsed = 0;

 protected:
  explicit tImage(int bits) : bitsPerPixel(bits) {}
  // Copies name, uid, alpha depth, key, key flag and size; no pixels.
  tImage(int bits, const tImage& attributes);
  bool AllocateBytes(int w, int h);

  int width = 0;
  int height = 0;
  int bitsPerPixel;
  std::unique_ptr<uint8_t[]> pixels;
  size_t pixelBytes = 0;
};

class tPalettizedImage : public tImage {
 public:
  tPalettizedImage() : tImage(8) {}
  bool Allocate(int width, int height) override { return AllocateBytes(width, height); }
  uint32_t GetPixel(int x, int y) const override;
  void SetPixel(int x, int y, uint32_t value) override;
  void Fill(uint32_t value) override;
  void Blit(const tImage& source, int sx, int sy, int width, int height, int dx, int dy) override;

  void SetPaletteEntry(int index, uint32_t colour) { palette[index & 0xFF] = colour; }
  void SetPalette(const uint32_t* colours);
  uint32_t GetPaletteEntry(int index) const { return palette[index & 0xFF]; }
  const uint32_t* GetPalette() const { return palette; }

 private:
  uint32_t palette[256] = {};
};

// The downsampling filter used for mip levels and size reduction: halves a 32-bit
// picture of w x h into (w/2) x (h/2). Source and destination may be one buffer.
class tDownsampleFilter {
 public:
  virtual ~tDownsampleFilter() = default;
  virtual void Apply(const uint32_t* source, uint32_t* dest, int width, int height) const = 0;
};

// The default: each channel (5a + b + c + d) >> 3 over a 2 x 2 block whose
// lower-left pixel is a; an odd last column or row is dropped.
class tBoxDownsampleFilter : public tDownsampleFilter {
 public:
  void Apply(const uint32_t* source, uint32_t* dest, int width, int height) const override;
};
extern const tBoxDownsampleFilter DownsampleFilter;

class tTrueColourImage : public tImage {
 public:
  tTrueColourImage() : tImage(32) {}
  bool Allocate(int width, int height) override { return AllocateBytes(width, height); }
  uint32_t GetPixel(int x, int y) const override;
  void SetPixel(int x, int y, uint32_t value) override;
  void Fill(uint32_t value) override;
  void Blit(const tImage& source, int sx, int sy, int width, int height, int dx, int dy) override;

  // Halves source into this image (which may be source itself; its buffer must hold
  // the result). Null filter: DownsampleFilter.
  void Downsample(const tTrueColourImage& source, const tDownsampleFilter* filter);
  void KeyToAlpha();
  void AlphaThreshold(int threshold);
  uint32_t* GetPixels32() { return reinterpret_cast<uint32_t*>(pixels.get()); }
  const uint32_t* GetPixels32() const { return reinterpret_cast<const uint32_t*>(pixels.get()); }

  // A 32-bit copy of an image of either kind (key-coloured pixels included).
  static tTrueColourImage* ConvertFrom(const tImage& source);

 private:
  explicit tTrueColourImage(const tImage& attributes) : tImage(32, attributes) {}
};

}  // namespace opal3d
