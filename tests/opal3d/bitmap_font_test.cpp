// Bitmap fonts and font text against the recording driver: pages, repacking,
// drawing, the quad-colour escape, and fonts that cannot be built.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "opal3d/bitmap_font.h"
#include "opal3d/render_state.h"
#include "platform/log.h"
#include "screen2d_fixture.h"

using namespace opal3d;

// BitmapFontOnKind and BitmapFontSmallPages derive from this and change only the device script.
class BitmapFont : public Screen2DTest {};
class FontText : public Screen2DTest {};

namespace {

// A 32-bit picture whose every pixel names its place (top-down row in the low byte).
tTrueColourImage* Numbered(int w, int h) {
  // The caller owns the picture and must delete it.
  auto* image = new tTrueColourImage;
  image->Allocate(w, h);
  // SetPixel counts y from the bottom, so the row stored is h - 1 - y: in a picture 100 high, y =
  // 99 is stored as row 0. The column sits twelve bits up, so columns and rows below 4096 neither
  // overlap nor reach the alpha byte, and no two pixels are equal.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image->SetPixel(x, y, 0xFF000000u | uint32_t(x) << 12 | uint32_t(h - 1 - y));
  return image;
}

// A table of 16 x 16 cells of the given size; characters 128 and up repeat 0..127.
void Grid(tGlyphCell* glyphs, int cellWidth, int lineHeight) {
  for (int c = 0; c < 256; ++c) {
    const int k = c % 128;
    // Widths are one less than the cell, which leaves a column unused between neighbours. With
    // cells of 18 x 12, 'A' (65) is column 1, row 4: x = 18, y = 48, width 17.
    glyphs[c] = {(k % 16) * cellWidth, (k / 16) * lineHeight, cellWidth - 1};
  }
}

uint32_t Texel(tTexture* texture, int x, int row) {
  OddiTexture* d = texture->GetDriverTexture();
  const auto* memory = static_cast<const uint8_t*>(d->Lock(0));
  const OddiLockInfo* info = nullptr;
  d->GetLockInfo(&info);
  uint32_t v = 0;
  // Rows lie info->pitch bytes apart, which may be more than width * 4, so the step between rows
  // must come from the lock info.
  std::memcpy(&v, memory + static_cast<size_t>(row) * info->pitch + static_cast<size_t>(x) * 4, 4);
  d->Unlock(0);
  return v;
}

}  // namespace

TEST_F(BitmapFont, WidthsAndHeight) {
  tGlyphCell glyphs[256] = {};
  glyphs['a'] = {0, 0, 7};
  glyphs['b'] = {8, 0, 9};
  std::unique_ptr<tImage> picture(Numbered(64, 16));
  tBitmapFont font(picture.get(), glyphs, 16, nullptr, 320, 240, nullptr);
  // Widths simply add up, 7 + 9 = 16, with no gap between characters. The 320 x 240 design size
  // has no effect until scaling is switched on below, where 640 / 320 = 2 doubles both measures.
  SetScreenScaling(0);
  EXPECT_EQ(font.GetStringWidth(""), 0);
  EXPECT_EQ(font.GetStringWidth("ab"), 16);
  EXPECT_EQ(font.GetHeight(), 16);
  SetScreenScaling(1);  // 320 x 240 on 640 x 480
  EXPECT_EQ(font.GetStringWidth("ab"), 32);
  EXPECT_EQ(font.GetHeight(), 32);
}

TEST_F(BitmapFont, APowerOfTwoPictureIsOnePageWithItsTable) {
  tGlyphCell glyphs[256];
  Grid(glyphs, 16, 8);
  std::unique_ptr<tImage> picture(Numbered(256, 128));
  tBitmapFont font(picture.get(), glyphs, 8, nullptr, 640, 480, nullptr);
  ASSERT_EQ(font.GetPageCount(), 1);
  // Both sides are already powers of two, so nothing is repacked and the cells keep their picture
  // coordinates.
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(font.GetGlyph(c).x, glyphs[c].x);
    EXPECT_EQ(font.GetGlyph(c).y, glyphs[c].y);
    EXPECT_EQ(font.GetGlyph(c).page, 0);
  }
  EXPECT_EQ(font.GetPageTexture(0)->GetDriverTexture()->GetWidth(), 256u);
  // The texture's first row is the picture's top.
  EXPECT_EQ(Texel(font.GetPageTexture(0), 5, 0), 0xFF000000u | 5u << 12 | 0u);
}

TEST_F(BitmapFont, RepackingKeepsEveryGlyphsPixelsAndSharesCopies) {
  tGlyphCell glyphs[256];
  Grid(glyphs, 18, 12);  // 16 x 8 cells of 17 x 12 in a 300 x 100 picture
  std::unique_ptr<tImage> picture(Numbered(300, 100));
  // A twin of the picture to compare with, so that nothing done to the font's own picture can hide
  // a wrong copy.
  std::unique_ptr<tImage> original(Numbered(300, 100));
  tBitmapFont font(picture.get(), glyphs, 12, nullptr, 640, 480, nullptr);
  ASSERT_TRUE(font.IsBuilt()) << font.BuildError();
  ASSERT_GE(font.GetPageCount(), 1);
  for (int c = 0; c < 256; ++c) {
    const tFontGlyph& g = font.GetGlyph(c);
    ASSERT_LT(g.page, font.GetPageCount());
    ASSERT_EQ(g.width, glyphs[c].width);
    if (c >= 128) {
      // The same rectangle as c - 128: one packed copy.
      EXPECT_EQ(g.x, font.GetGlyph(c - 128).x);
      EXPECT_EQ(g.y, font.GetGlyph(c - 128).y);
      EXPECT_EQ(g.page, font.GetGlyph(c - 128).page);
      continue;
    }
    tTexture* page = font.GetPageTexture(g.page);
    // GetPixel counts rows from the bottom and the table from the top, hence 100 - 1 - row: 'A'
    // starts at (18, 48), so its first pixel is GetPixel(18, 51). As each pixel is unique, a copy
    // shifted by one fails.
    for (int k = 0; k < 12; ++k)
      for (int i = 0; i < g.width; ++i)
        ASSERT_EQ(Texel(page, g.x + i, g.y + k), original->GetPixel(glyphs[c].x + i, 100 - 1 - (glyphs[c].y + k)))
            << "character " << c << " at " << i << "," << k;
  }
}

TEST_F(BitmapFont, TablesPointingPastThePictureAreClipped) {
  tGlyphCell glyphs[256] = {};
  // 'a' would end at 310 x 107 in a picture of 300 x 100, so only 10 columns and 5 rows of it
  // exist. 'b' and 'c' lie wholly outside, before the origin and far beyond the far corner.
  glyphs['a'] = {290, 95, 20};
  glyphs['b'] = {-30, -40, 10};
  glyphs['c'] = {100000, 100000, 5};
  std::unique_ptr<tImage> picture(Numbered(300, 100));
  tBitmapFont font(picture.get(), glyphs, 12, nullptr, 640, 480, nullptr);
  ASSERT_TRUE(font.IsBuilt()) << font.BuildError();
  font.DrawString("abc");
  // Three characters of four corners each: a clipped or empty cell still gets its quad.
  EXPECT_EQ(rec().Count("Context.ScreenCorner"), 12);
}

TEST_F(BitmapFont, QuadsFollowPenSlantAndAlignment) {
  tGlyphCell glyphs[256] = {};
  glyphs['a'] = {0, 0, 10};
  glyphs['b'] = {16, 0, 6};
  glyphs[' '] = {0, 0, 0};  // no width: no quad
  std::unique_ptr<tImage> picture(Numbered(64, 16));
  tBitmapFont font(picture.get(), glyphs, 16, nullptr, 640, 480, nullptr);
  font.SetSlant(3);
  font.DrawString("a b");
  auto corners = Corners();
  ASSERT_EQ(corners.size(), 8u);
  // Each quad has four corners, 0 and 1 along the top, 2 and 3 along the bottom from right to
  // left. Slant moves the top edge right by 3 and leaves the bottom on the pen position.
  for (int q = 0; q < 2; ++q) {
    EXPECT_FLOAT_EQ(corners[q * 4 + 0].x - corners[q * 4 + 3].x, 3);
    EXPECT_FLOAT_EQ(corners[q * 4 + 1].x - corners[q * 4 + 2].x, 3);
  }
  EXPECT_FLOAT_EQ(corners[7].x, 10);  // 'b' starts after 'a' and the empty space
  EXPECT_FLOAT_EQ(corners[7].y, 16);
  // The left edge is sampled a twentieth of a texel inside the glyph's column 16 on a page 64
  // wide.
  EXPECT_NEAR(corners[4].u, 16.0f / 64 + 0.05f / 64, 1e-6);

  font.SetSlant(0);
  rec().ClearLog();
  font.DrawStringAligned("ab", 3);  // 16 wide, 16 high: from (-8, -8)
  corners = Corners();
  ASSERT_EQ(corners.size(), 8u);
  EXPECT_FLOAT_EQ(corners[0].x, -8);
  EXPECT_FLOAT_EQ(corners[0].y, -8);
  rec().ClearLog();
  font.DrawStringAligned("ab", 0);
  corners = Corners();
  EXPECT_FLOAT_EQ(corners[0].x, 0);
  EXPECT_FLOAT_EQ(corners[0].y, 0);
  // Every matrix pushed while drawing must have been popped again.
  EXPECT_EQ(GetScreenMatrixStack()->Index(), 0u);
}

namespace {

// Keeps escapes and draws in the order they were recorded, so a test can see that the escapes
// enclose the draw.
std::vector<std::string> EscapeLines() {
  std::vector<std::string> out;
  for (const std::string& line : oddirec::Instance().Lines())
    if (line.rfind("Context.Escape", 0) == 0 || line.rfind("Context.DrawScreenQuads", 0) == 0) out.push_back(line);
  return out;
}

}  // namespace

// The device kind is fixed when the device is made.
class BitmapFontOnKind : public BitmapFont, public ::testing::WithParamInterface<uint32_t> {
 protected:
  void Script(oddirec::Script& s) override { s.kind = GetParam(); }
};

TEST_P(BitmapFontOnKind, QuadColourEscapeOnlyOnSoftwareDevices) {
  tGlyphCell glyphs[256] = {};
  glyphs['a'] = {0, 0, 10};
  std::unique_ptr<tImage> picture(Numbered(64, 16));
  tBitmapFont font(picture.get(), glyphs, 16, nullptr, 640, 480, nullptr);
  font.SetColour(0xFF102030);
  // Clearing after SetColour leaves only what DrawString itself sends to the driver.
  rec().ClearLog();
  font.DrawString("aa");
  const auto lines = EscapeLines();
  if (GetParam() == kOddiKindSoftware || GetParam() == kOddiKindSoftware2) {
    ASSERT_EQ(lines.size(), 3u) << "the escape, one draw for the page, the escape";
    EXPECT_EQ(lines.front(), "Context.Escape 1009 " + std::to_string(0xFF102030u));
    EXPECT_EQ(lines.back(), "Context.Escape 1009 " + std::to_string(0xFFFFFFFFu));
  } else {
    EXPECT_EQ(lines.size(), 1u) << "no escape";
  }
  // The corners carry the colour on every device kind, with or without the escape.
  for (const Corner& c : Corners()) EXPECT_EQ(c.colour, 0xFF102030u);
}

INSTANTIATE_TEST_SUITE_P(BitmapFontKinds, BitmapFontOnKind,
                         ::testing::Values(kOddiKindSoftware, kOddiKindSoftware2, kOddiKindOpenGL, kOddiKindOther));

class BitmapFontSmallPages : public BitmapFont {
 protected:
  void Script(oddirec::Script& s) override { s.maxTextureSize = 64; }
};

TEST_F(BitmapFontSmallPages, OneRunOfDrawsPerPage) {
  tGlyphCell glyphs[256];
  Grid(glyphs, 18, 12);
  std::unique_ptr<tImage> picture(Numbered(300, 100));
  tBitmapFont font(picture.get(), glyphs, 12, nullptr, 640, 480, nullptr);
  ASSERT_TRUE(font.IsBuilt()) << font.BuildError();
  ASSERT_GT(font.GetPageCount(), 2);
  std::string text;
  // Steps of 3 from 127 end at 1, so the text never contains character 0, which would cut it short
  // in c_str().
  for (int c = 127; c >= 0; c -= 3) text += static_cast<char>(c);
  font.DrawString(text.c_str());
  std::vector<std::string> shaders;
  for (const std::string& line : rec().LinesStarting("Context.DrawScreenQuads ")) {
    // The prefix with its space is 24 characters long, so the search from 24 finds the end of the
    // first argument and the key is the call name plus that argument.
    std::string shader = line.substr(0, line.find(' ', 24));
    if (shaders.empty() || shaders.back() != shader) shaders.push_back(shader);
  }
  // Only pages that the text touches count. Going back to an earlier shader would add another
  // entry to shaders and make it longer than the number of used pages.
  std::vector<bool> used(static_cast<size_t>(font.GetPageCount()), false);
  for (char c : text) used[static_cast<size_t>(font.GetGlyph(static_cast<uint8_t>(c)).page)] = true;
  EXPECT_EQ(shaders.size(), static_cast<size_t>(std::count(used.begin(), used.end(), true)));
}

TEST_F(FontText, DrawsInItsColourAndLeavesTheFontsColour) {
  tGlyphCell glyphs[256] = {};
  glyphs['a'] = {0, 0, 10};
  std::unique_ptr<tImage> picture(Numbered(64, 16));
  tBitmapFont font(picture.get(), glyphs, 16, nullptr, 640, 480, nullptr);
  font.SetColour(0xFF00FF00);
  tFontText text(&font, 4);
  text.SetText("aaaaaaaa");
  EXPECT_STREQ(text.GetBuffer(), "aaaa") << "at most the capacity, then the terminator";
  EXPECT_EQ(text.GetWidth(), 40);
  EXPECT_EQ(text.GetHeight(), 16);
  text.SetColour(0xFFFF0000);
  text.Draw();
  // Draw uses the text's own colour for the quads, yet the font must come out with the colour it
  // had before.
  EXPECT_EQ(font.GetColour(), 0xFF00FF00u);
  const auto corners = Corners();
  ASSERT_EQ(corners.size(), 16u);
  for (const Corner& c : corners) EXPECT_EQ(c.colour, 0xFFFF0000u);
}

namespace {

std::vector<uint8_t> FontFile(int lineHeight, int pictureWidth, int pictureHeight,
                              const std::function<void(o3d::FontRecord&)>& edit, bool picture = true,
                              bool table = true) {
  return ArtFile([&](o3d::ChunkWriter& w) {
    o3d::FontRecord font;
    font.name = "BAD.FON";
    font.lineHeight = uint32_t(lineHeight);
    font.picture = Picture("BAD.FON", pictureWidth, pictureHeight);
    // By default the 256 cells form a 16 x 16 grid of 4 x 4, which exactly fills 64 x 64. The edit
    // runs after this, so it can override single cells.
    for (int c = 0; c < 256; ++c) font.glyphs[c] = {uint32_t(c % 16) * 4, uint32_t(c / 16) * 4, 3};
    edit(font);
    w.BeginChunk(0x3060);
    w.String(font.name);
    w.U32(font.lineHeight);
    w.U32(640);
    w.U32(480);
    w.U32(0);
    w.String("");
    if (picture) o3d::WriteImageChunk(w, 0x3010, font.picture);
    if (table) {
      w.BeginChunk(0x3061);
      for (const auto& g : font.glyphs) {
        w.U32(g.x);
        w.U32(g.y);
        w.U32(g.width);
      }
      w.EndChunk();
    }
    w.EndChunk();
  });
}

}  // namespace

TEST_F(BitmapFontSmallPages, UnbuildableFontsAreRefusedWithOneWarning) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  const Case cases[] = {
      {"no picture", FontFile(
                         4, 64, 64, [](o3d::FontRecord&) {}, false, true)},
      {"no glyph table", FontFile(
                             4, 64, 64, [](o3d::FontRecord&) {}, true, false)},
      {"line height at the largest side", FontFile(64, 100, 64, [](o3d::FontRecord&) {})},
      {"a glyph as wide as the largest side", FontFile(4, 100, 64, [](o3d::FontRecord& f) { f.glyphs[7].width = 64; })},
      {"a negative width", FontFile(4, 100, 64, [](o3d::FontRecord& f) { f.glyphs[7].width = 0xFFFFFFFF; })},
      {"more than 32 pages", FontFile(40, 100, 64,
                                      [](o3d::FontRecord& f) {
                                        // A 64-pixel page has room for one row of height 40 and
                                        // for two glyphs of width 30 in it (1 + 30 + 1 + 30 = 62).
                                        // Each x is different, so no copies are shared and 256
                                        // glyphs need 128 pages.
                                        for (int c = 0; c < 256; ++c) f.glyphs[c] = {uint32_t(c), 0, 30};
                                      })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken before the load, so any driver object that a refused font leaves alive shows up as a
    // difference.
    const int live = rec().liveObjects;
    platform::LogCapture log;
    tFontLoader fonts;
    tInventoryLoader* list[] = {&fonts, nullptr};
    EXPECT_EQ(LoadExact(c.file, list), 2u);
    EXPECT_EQ(log.CountContaining("Opal3D warning: Font 'BAD.FON' cannot be built"), 1) << log.Text();
    EXPECT_EQ(rec().liveObjects, live) << "no page or texture left behind";
    EXPECT_EQ(g_Inventory.Find(fonts.Section(), NameToUid("BAD.FON")), nullptr);
  }
}

TEST_F(BitmapFontSmallPages, RepackedFontsFromFilesLoad) {
  // 100 x 64 is no power of two: the glyphs go into 64 x 64 pages.
  tFontLoader fonts;
  tInventoryLoader* list[] = {&fonts, nullptr};
  // A cell far outside the picture does not stop a font from loading; the refusals above concern
  // size and missing parts, not position.
  ASSERT_EQ(LoadExact(FontFile(4, 100, 64, [](o3d::FontRecord& f) { f.glyphs[9] = {1000, 1000, 3}; }), list), 0u);
  auto* font = static_cast<tBitmapFont*>(g_Inventory.Find(fonts.Section(), NameToUid("BAD.FON")));
  ASSERT_NE(font, nullptr);
  EXPECT_GE(font->GetPageCount(), 1);
  EXPECT_EQ(font->GetDesignWidth(), 640);
}

// Repacked glyphs keep one clear pixel from the page's top, from each other along a row
// and between rows; a row that would overflow the page's width starts a new one.
TEST(BitmapFontPacking, GlyphsSitOnePixelApart) {
  tGlyphCell glyphs[256]{};  // every other character shares the empty cell at 0, 0
  glyphs['A'] = {0, 0, 5};
  glyphs['B'] = {5, 0, 3};
  glyphs['C'] = {8, 0, 6};
  tFontPacking packing;
  std::string error;
  ASSERT_TRUE(PackFontGlyphs(glyphs, 4, 64, &packing, &error)) << error;
  ASSERT_EQ(packing.pages.size(), 1u);
  EXPECT_EQ(packing.pages[0].width, 16);
  EXPECT_EQ(packing.pages[0].height, 16);
  struct Case {
    char c;
    int x, y;
  } cases[] = {{'\0', 1, 1}, {'A', 2, 1}, {'B', 8, 1}, {'C', 1, 6}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.c);
    const tFontGlyph& g = packing.glyphs[static_cast<unsigned char>(k.c)];
    EXPECT_EQ(g.x, k.x);
    EXPECT_EQ(g.y, k.y);
    EXPECT_EQ(g.page, 0);
  }
}
