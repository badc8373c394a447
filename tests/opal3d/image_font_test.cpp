// Image fonts: cells copied into images, tints, the loader and its pass-through.
#include <gtest/gtest.h>

#include "opal3d/bitmap_font.h"
#include "opal3d/image_font.h"
#include "screen2d_fixture.h"

using namespace opal3d;

class ImageFont : public Screen2DTest {};

namespace {

// An 8-bit picture whose every pixel holds its (bottom-up) row.
tPalettizedImage* RowPicture(int w, int h) {
  // The picture is handed to a tImageFont as a raw pointer, and no test deletes it.
  auto* p = new tPalettizedImage;
  p->Allocate(w, h);
  // Indices are 8 bits, so a height up to 255 keeps every row number distinct and below 255, the
  // value the targets are filled with to mark untouched pixels.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p->SetPixel(x, y, uint32_t(y));
  return p;
}

// Reads the stored index rather than the palette colour. It is meaningful only for 8-bit images
// and does not check its coordinates.
uint8_t Index(const tImage& image, int x, int y) {
  return image.GetPixels()[static_cast<size_t>(y) * image.GetWidth() + x];
}

}  // namespace

TEST_F(ImageFont, CellsComeFromTheTopAndLandAtTheTop) {
  tGlyphCell glyphs[256] = {};
  // Column, row from the top, and width. The font keeps the row as picture height minus that
  // value, here 128 - 0.
  glyphs['A'] = {0, 0, 4};
  tImageFont font(RowPicture(64, 128), glyphs, 16, nullptr, 640, 480);
  EXPECT_EQ(font.GetGlyph('A').y, 128);  // kept from the bottom
  tPalettizedImage target;
  target.Allocate(32, 64);
  target.Fill(255);
  font.DrawString(&target, 0, 0, "A");
  // Picture rows 112..127 (its top 16) go to target rows 48..63 (its top).
  for (int k = 0; k < 16; ++k) {
    // Rows keep their direction: target row 48 gets picture row 112 and row 63 gets 127. Column 3
    // is the last of the 4-wide cell.
    EXPECT_EQ(Index(target, 0, 48 + k), 112 + k);
    EXPECT_EQ(Index(target, 3, 48 + k), 112 + k);
    EXPECT_EQ(Index(target, 4, 48 + k), 255) << "past the cell's width";
  }
  // The row just below the 16-high cell stays untouched.
  EXPECT_EQ(Index(target, 0, 47), 255);
}

TEST_F(ImageFont, WidthsAndCentring) {
  tGlyphCell glyphs[256] = {};
  glyphs['a'] = {0, 0, 31};
  glyphs['b'] = {0, 0, 7};
  tImageFont font(RowPicture(64, 64), glyphs, 8, nullptr, 640, 480);
  EXPECT_EQ(font.GetStringWidth(""), 0);
  // Plain sum of the cell widths with no spacing: 31 + 7 + 7 + 31.
  EXPECT_EQ(font.GetStringWidth("abba"), 76);
  tPalettizedImage target;
  target.Allocate(200, 20);
  target.Fill(255);
  // Half of 31 rounds down to 15, so the cell covers columns 85 to 115. The checks look at both
  // edges and their outer neighbours, in the target's top row.
  font.DrawStringCentred(&target, 100, 0, "a");  // 31 wide: starts at 100 - 15
  EXPECT_EQ(Index(target, 84, 19), 255);
  EXPECT_NE(Index(target, 85, 19), 255);
  EXPECT_NE(Index(target, 115, 19), 255);
  EXPECT_EQ(Index(target, 116, 19), 255);
}

TEST_F(ImageFont, TintMultipliesTheSavedPalette) {
  tPalettizedImage* picture = RowPicture(8, 8);
  picture->SetPaletteEntry(1, 0xFF4080FF);
  tImageFont font(picture, nullptr, 8, nullptr, 0, 0);
  font.SetColour(0xFFFFFFFF);  // the initial colour: nothing changes
  EXPECT_EQ(picture->GetPaletteEntry(1), 0xFF4080FFu);
  // Each channel is multiplied by the tint and shifted down by 8: 0x40 * 0x80 >> 8 is 0x20, and
  // 0xFF becomes 0x7F.
  font.SetColour(0x00808080);
  EXPECT_EQ(picture->GetPaletteEntry(1), 0xFF20407Fu);  // opaque whatever the colour's alpha
  // White is not neutral once the colour has changed: 0x40 * 255 >> 8 is 0x3F. Starting from the
  // tinted 0x20 instead would give 0x1F.
  font.SetColour(0xFFFFFFFF);                           // from the saved palette: x * 255 >> 8
  EXPECT_EQ(picture->GetPaletteEntry(1), 0xFF3F7FFEu);
  // A marker written behind the font's back. Had the repeated colour been applied again, the saved
  // palette would have overwritten it with 0xFF3F7FFE.
  picture->SetPaletteEntry(1, 0xFF010203);
  font.SetColour(0xFFFFFFFF);  // the same colour again: nothing
  EXPECT_EQ(picture->GetPaletteEntry(1), 0xFF010203u);

  auto* truecolour = new tTrueColourImage;
  truecolour->Allocate(2, 2);
  truecolour->Fill(0xFF4080FF);
  tImageFont flat(truecolour, nullptr, 2, nullptr, 0, 0);
  // Black would blank the picture if it applied, but a true-colour image has no palette to tint.
  flat.SetColour(0xFF000000);
  EXPECT_EQ(truecolour->GetPixel(1, 1), 0xFF4080FFu);
}

TEST_F(ImageFont, GlyphsPointingPastThePictureReadNothingOutside) {
  tGlyphCell glyphs[256] = {};
  // Only columns 60 to 63 exist, so 4 of the 40 can be drawn.
  glyphs['x'] = {60, 0, 40};                  // runs off the right edge
  glyphs['y'] = {0, -100, 8};                 // above the top
  // Column plus width is 4000000000, beyond a signed 32-bit integer, so clipping must not depend
  // on that sum fitting.
  glyphs['z'] = {2000000000, 5, 2000000000};  // far away, absurdly wide
  glyphs['w'] = {-50, 200, 70};               // left of and below the picture
  tImageFont font(RowPicture(64, 64), glyphs, 16, nullptr, 0, 0);
  tPalettizedImage target;
  target.Allocate(128, 32);
  target.Fill(255);
  // Two 'z' widths push the drawing position past the 32-bit range as well, and the four in the
  // centred string do the same to its total width.
  font.DrawString(&target, 0, 0, "xyzwxyz");
  font.DrawStringCentred(&target, 10, -5, "zzzz");
  // The target's top row shows the picture's top row, number 63.
  EXPECT_EQ(Index(target, 0, 31), 63) << "the visible part of 'x' is drawn";
  EXPECT_EQ(Index(target, 4, 31), 255) << "past the picture's edge nothing is drawn";
}

namespace {

std::vector<uint8_t> FontFile(const char* name, const o3d::ImageRecord& picture) {
  return ArtFile([&](o3d::ChunkWriter& w) {
    o3d::FontRecord font;
    font.name = name;
    font.lineHeight = 8;
    font.picture = picture;
    // The picture holds 64 cells of 8 x 8, so the cells repeat every 64 codes. Code 9 is column 8,
    // row 8.
    for (int c = 0; c < 256; ++c) font.glyphs[c] = {uint32_t(c % 8) * 8, uint32_t(c / 8 % 8) * 8, 8};
    o3d::WriteFontChunk(w, font);
  });
}

}  // namespace

TEST_F(ImageFont, PassThroughPutsOneChunkIntoBothSections) {
  for (int pass : {0, 1}) {
    SCOPED_TRACE(pass);
    tImageFontLoader images;
    images.passThrough = pass;
    tFontLoader fonts;
    // The order matters: the image font loader sees the chunk first and decides whether the font
    // loader after it gets it too. The null ends the list.
    tInventoryLoader* list[] = {&images, &fonts, nullptr};
    ASSERT_EQ(LoadExact(FontFile("jersey_font", Picture("jersey_font", 64, 64)), list), 0u);
    auto* imageFont = static_cast<tImageFont*>(g_Inventory.Find(images.Section(), NameToUid("jersey_font")));
    ASSERT_NE(imageFont, nullptr);
    EXPECT_EQ(imageFont->GetPicture()->GetBitsPerPixel(), 8);
    EXPECT_EQ(imageFont->GetGlyphHeight(), 8);
    EXPECT_EQ(imageFont->GetValue2(), 640u);
    // The file gives row 8 from the top, and the font keeps it from the bottom as 56.
    EXPECT_EQ(imageFont->GetGlyph(9).y, 64 - 8);
    auto* bitmapFont = static_cast<tBitmapFont*>(g_Inventory.Find(fonts.Section(), NameToUid("jersey_font")));
    EXPECT_EQ(bitmapFont != nullptr, pass == 1);
    // Empties both sections so that a font from the first round cannot satisfy the lookups of the
    // second.
    g_Inventory.ClearSection(images.Section());
    g_Inventory.ClearSection(fonts.Section());
  }
}

TEST_F(ImageFont, LoaderRefusesMalformedChunks) {
  tImageFontLoader images;
  tInventoryLoader* list[] = {&images, nullptr};
  // No picture.
  auto bare = ArtFile([](o3d::ChunkWriter& w) {
    // The chunk holds a name, four numbers and a second string, and ends where the picture chunk
    // would follow.
    w.BeginChunk(0x3060);
    w.String("f");
    for (int i = 0; i < 4; ++i) w.U32(8);
    w.String("");
    w.EndChunk();
  });
  EXPECT_EQ(LoadExact(bare, list), 2u);
  // A glyph table cut short.
  auto cut = ArtFile([](o3d::ChunkWriter& w) {
    w.BeginChunk(0x3060);
    w.String("f");
    for (int i = 0; i < 4; ++i) w.U32(8);
    w.String("");
    // A sound picture is included, so the short table is what gets this file refused.
    o3d::WriteImageChunk(w, 0x3010, Picture("f", 8, 8));
    w.BeginChunk(0x3061);
    // 100 values do not make even one for each of the 256 glyphs.
    for (int i = 0; i < 100; ++i) w.U32(1);
    // Closes the glyph table first and then the font chunk around it, so the nesting is sound and
    // only the table's length is wrong.
    w.EndChunk();
    w.EndChunk();
  });
  EXPECT_EQ(LoadExact(cut, list), 2u);
}
