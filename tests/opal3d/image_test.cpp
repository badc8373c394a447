/*
 * Checks the pixel operations of tTrueColourImage and tPalettizedImage against hand-worked values.
 * Coordinates gives each pixel its own position as colour, so a value read back after a blit, flip
 * or downsample tells which source pixel it came from. Allocate comes before filling, setting or
 * drawing, and a colour key is set on the source image, not on the destination.
 */
#include "opal3d/image.h"

#include <gtest/gtest.h>

#include <memory>

using namespace opal3d;

namespace {

// A w x h 32-bit image whose pixel (x, y) is 0xFF000000 | y << 8 | x.
std::unique_ptr<tTrueColourImage> Coordinates(int w, int h) {
  // The full alpha keeps even pixel (0, 0) different from 0, the value the blit cases read as
  // untouched.
  auto image = std::make_unique<tTrueColourImage>();
  image->Allocate(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image->SetPixel(x, y, 0xFF000000u | uint32_t(y) << 8 | uint32_t(x));
  return image;
}

}  // namespace

// Clipping must move both corners together. With dx = -3 the first 3 source columns fall away, so
// column 3 lands at 0 and column 9 at 6; with sx = -2 and w = 4, source column 0 lands at
// destination column 2.
TEST(Image, BlitClipsAgainstBothImages) {
  struct Case {
    const char* what;
    int sx, sy, w, h, dx, dy;
    int probeX, probeY;  // a destination pixel
    uint32_t expect;     // 0 = untouched
  } cases[] = {
      {"left edge: source columns 3.. land at 0..", 0, 0, 10, 10, -3, 0, 0, 0, 0xFF000003},
      {"left edge: the last copied column", 0, 0, 10, 10, -3, 0, 6, 0, 0xFF000009},
      {"left edge: nothing past it", 0, 0, 10, 10, -3, 0, 7, 0, 0},
      {"bottom edge: source rows 2.. land at 0..", 0, 0, 10, 10, 0, -2, 0, 0, 0xFF000200},
      {"source rectangle beyond the source's right", 8, 0, 10, 1, 0, 0, 1, 0, 0xFF000009},
      {"...is cut at the source's edge", 8, 0, 10, 1, 0, 0, 2, 0, 0},
      {"negative source corner moves the destination", -2, 0, 4, 1, 0, 0, 2, 0, 0xFF000000},
      {"negative source corner copies nothing before", -2, 0, 4, 1, 0, 0, 1, 0, 0},
      {"zero width copies nothing", 0, 0, 0, 5, 0, 0, 0, 0, 0},
      {"negative height copies nothing", 0, 0, 5, -5, 0, 0, 0, 0, 0},
      {"clipped to nothing at the right", 0, 0, 5, 5, 16, 0, 15, 0, 0},
  };
  auto source = Coordinates(10, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tTrueColourImage dest;
    dest.Allocate(16, 16);
    dest.Fill(0);
    dest.Blit(*source, c.sx, c.sy, c.w, c.h, c.dx, c.dy);
    EXPECT_EQ(dest.GetPixel(c.probeX, c.probeY), c.expect);
  }
}

TEST(Image, KeyedSourceLeavesDestinationUnderKeyPixels) {
  tTrueColourImage source, dest;
  source.Allocate(2, 1);
  source.SetPixel(0, 0, 0x00FF00FF);  // magenta, any alpha
  source.SetPixel(1, 0, 0x12345678);
  source.colourKey = 0x00FF00FF;
  source.keyEnabled = 1;
  dest.Allocate(2, 1);
  dest.Fill(0xFFABCDEF);
  dest.Draw(source, 0, 0);
  EXPECT_EQ(dest.GetPixel(0, 0), 0xFFABCDEFu);
  EXPECT_EQ(dest.GetPixel(1, 0), 0x12345678u);
  // The key matches on the low 24 bits: 0x00FF00FF and 0xFFFF00FF are both skipped, while the
  // other pixel arrives unblended, with its alpha 0x12.
  source.SetPixel(0, 0, 0xFFFF00FF);
  dest.Draw(source, 0, 0);
  EXPECT_EQ(dest.GetPixel(0, 0), 0xFFABCDEFu);
}

TEST(Image, PalettizedFillBlitAndPixelBounds) {
  tPalettizedImage p;
  p.Allocate(4, 4);
  p.Fill(7);
  p.SetPaletteEntry(7, 0xFF112233);
  EXPECT_EQ(p.GetPixel(3, 3), 0xFF112233u);
  EXPECT_EQ(p.GetPixel(4, 0), 0u);  // outside reads 0
  p.SetPixel(-1, 0, 9);             // ignored
  // The loop below also shows that neither write was clamped or wrapped onto a real pixel.
  p.SetPixel(0, 4, 9);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(p.GetPixels()[y * 4 + x], 7);
  tPalettizedImage src;
  src.Allocate(2, 1);
  src.SetPixel(0, 0, 3);
  src.SetPixel(1, 0, 5);
  // In a palettized source the key is an index, not a colour, so index 5 is skipped and p keeps
  // its 7 there.
  src.colourKey = 5;
  src.keyEnabled = 1;
  p.Draw(src, 1, 1);
  EXPECT_EQ(p.GetPixels()[1 * 4 + 1], 3);
  EXPECT_EQ(p.GetPixels()[1 * 4 + 2], 7);
}

TEST(Image, SidesOutsideTheLimitsAllocateNothing) {
  tTrueColourImage t;
  for (auto [w, h] : {std::pair{0, 4}, std::pair{4, 0}, std::pair{8193, 1}, std::pair{-1, 1}}) {
    EXPECT_FALSE(t.Allocate(w, h));
    EXPECT_EQ(t.GetPixels(), nullptr);
  }
  EXPECT_TRUE(t.Allocate(8192, 1));
}

TEST(Image, DownsampleFilterWeighsTheFirstPixelFiveEighths) {
  const uint32_t block[4] = {0x00000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};  // a, b / c, d
  uint32_t out = 0;
  DownsampleFilter.Apply(block, &out, 2, 2);
  // Per channel (5 * 0 + 3 * 255) >> 3 = 765 >> 3 = 95 = 0x5F; the fraction is cut.
  EXPECT_EQ(out, 0x5F5F5F5Fu);
  auto odd = Coordinates(5, 3);
  // The image is its own source here, so writing the result must not spoil blocks still to be
  // read. Halving drops the odd last column and row: 5 x 3 gives 2 x 1.
  odd->Downsample(*odd, nullptr);
  EXPECT_EQ(odd->GetWidth(), 2);
  EXPECT_EQ(odd->GetHeight(), 1);
  // Pixel (1, 0) comes from the block at (2, 0): a = x 2, others x 3 / 2 / 3, row 1.
  EXPECT_EQ(odd->GetPixel(1, 0) & 0xFF, (5u * 2 + 3 + 2 + 3) >> 3);
}

TEST(Image, AlphaThresholdAndKeyToAlpha) {
  // At or below the threshold only alpha stays; above it a colour below 8 in every
  // channel is lifted to near black, and 8 in any one channel is not.
  const uint32_t in[] = {0x80FFFFFF, 0x81070707, 0x81080000, 0x81000800, 0x81000008, 0x81000007, 0x7F123456};
  const uint32_t out[] = {0x80000000, 0xFF080808, 0x81080000, 0x81000800, 0x81000008, 0xFF080808, 0x7F000000};
  tTrueColourImage t;
  t.Allocate(7, 1);
  for (int x = 0; x < 7; ++x) t.SetPixel(x, 0, in[x]);
  // 128 is 0x80, so 0x80FFFFFF is still at the threshold and 0x81070707 is above it. A lifted
  // pixel also gets alpha 0xFF, while the brighter ones keep 0x81.
  t.AlphaThreshold(128);
  for (int x = 0; x < 7; ++x) EXPECT_EQ(t.GetPixel(x, 0), out[x]) << std::hex << in[x];
  tTrueColourImage k;
  k.Allocate(2, 1);
  k.SetPixel(0, 0, 0xFF000000);
  k.SetPixel(1, 0, 0xFF000001);
  k.KeyToAlpha();
  EXPECT_EQ(k.GetPixel(0, 0), 0x00000000u);
  EXPECT_EQ(k.GetPixel(1, 0), 0xFF000001u);
  EXPECT_EQ(k.alphaUsed, 1);
}

TEST(Image, FlipVerticalSwapsOuterRows) {
  auto one = Coordinates(2, 1);
  one->FlipVertical();
  EXPECT_EQ(one->GetPixel(1, 0), 0xFF000001u);
  auto three = Coordinates(2, 3);
  three->FlipVertical();
  EXPECT_EQ(three->GetPixel(1, 0), 0xFF000201u);
  EXPECT_EQ(three->GetPixel(1, 1), 0xFF000101u);
  EXPECT_EQ(three->GetPixel(1, 2), 0xFF000001u);
}

TEST(Image, ConvertFromPalettizedCopiesKeyPixelsAndKeepsTheKey) {
  tPalettizedImage p;
  p.SetName("pal");
  p.Allocate(2, 1);
  p.SetPixel(0, 0, 0);
  p.SetPixel(1, 0, 1);
  p.SetPaletteEntry(0, 0xFF000000);
  p.SetPaletteEntry(1, 0xFF00FF00);
  p.keyEnabled = 1;
  // The unique_ptr takes ownership of the new image. A keyed draw would skip key pixels;
  // conversion copies them and passes keyEnabled on, which leaves the skipping to later draws.
  std::unique_ptr<tTrueColourImage> t(tTrueColourImage::ConvertFrom(p));
  EXPECT_EQ(t->GetPixel(0, 0), 0xFF000000u);
  EXPECT_EQ(t->GetPixel(1, 0), 0xFF00FF00u);
  EXPECT_EQ(t->keyEnabled, 1);
  EXPECT_EQ(t->GetUid(), p.GetUid());
  EXPECT_STREQ(t->GetName(), "pal");
}
