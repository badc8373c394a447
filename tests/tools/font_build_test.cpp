// Fonts rendered at build time: o3dtool's font statement over the default recipes,
// checked by properties (the bytes depend on the FreeType build), and the
// statement's refusals.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "o3d/font_build.h"
#include "o3d/recipe.h"
#include "o3dtool/recorder_engine.h"
#include "opal3d/inventory.h"
#include "platform/log.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

// The callers treat 0 as success; anything else fails the test, mostly with the program's text
// from out in the message.
int RunTool(const std::string& args, std::string* out) {
  return support::RunProgram(std::string(GLACIER_O3DTOOL) + " " + args, out);
}

// A file that cannot be opened gives an empty vector, not an error, so callers first assert that
// the build which writes it returned 0.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A power of two has a single bit set, so clearing its lowest bit leaves nothing: 256 & 255 is 0,
// but 48 & 47 is 32. Zero would pass the bit test too, hence n > 0.
bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// Printable Windows-1252: everything from the space up but DEL and the five undefined bytes.
bool Printable(int c) {
  return c >= 0x20 && c != 0x7F && c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D;
}

struct DefaultFont {
  const char* recipe;
  const char* name;
  int lineHeight;
  // Chooses both the picture depth asked of the loader (32 bits, or 8 when false) and which set of
  // checks the loaded font gets.
  bool bitmap;
};

const DefaultFont kDefaults[] = {
    {"14sw_wp.recipe", "14SW_WP.FON", 14, true},
    {"14sw_bp.recipe", "14SW_BP.FON", 14, true},
    {"22fg_wp.recipe", "22FG_WP.FON", 22, true},
    {"jersey_font.recipe", "jersey_font", 28, false},
};

std::string RecipePath(const char* recipe) {
  return std::string(GLACIER_TEST_SOURCE_DIR) + "/../../data/art/fonts/" + recipe;
}

}  // namespace

TEST(FontBuild, DefaultFontsBuildAndLoadOnOnePage) {
  support::ScratchDir scratch;
  // The recorder's largest texture side is shared by this whole program: the tools'
  // own is put back however the test ends.
  struct RestoreRecorder {
    // A failed ASSERT returns from the test at once, skipping any code at its end, but destructors
    // still run.
    ~RestoreRecorder() { o3dtool::StartEngineOnRecorder(); }
  } restore;
  for (const DefaultFont& f : kDefaults) {
    SCOPED_TRACE(f.name);
    const std::string out = (scratch / (std::string(f.recipe) + ".o3d")).string();
    std::string text;
    ASSERT_EQ(RunTool("build " + RecipePath(f.recipe) + " -o " + out, &text), 0) << text;
    std::vector<uint8_t> bytes = ReadBytes(out);

    platform::SetLogQuiet(true);
    // The 512 given here is the largest texture side, the same limit the picture's width and
    // height are held to below.
    o3dtool::StartEngineOnRecorder(512);
    o3dtool::ArtLoaders art;
    // The depth has to be set before LoadArtFile runs the loaders.
    art.imageFont.imageBits = f.bitmap ? 32 : 8;
    opal3d::tInventoryLoader* list[] = {&art.material, &art.imageFont, &art.font, &art.null, nullptr};
    ASSERT_EQ(opal3d::LoadArtFile(list, bytes.data(), static_cast<uint32_t>(bytes.size()), 0), 0u);
    // The font and its picture share one name and so one uid; the section passed to Find tells
    // them apart.
    const uint32_t uid = opal3d::NameToUid(f.name);
    auto* font = static_cast<opal3d::tBitmapFont*>(opal3d::g_Inventory.Find(art.font.Section(), uid));
    auto* image = static_cast<opal3d::tImageFont*>(opal3d::g_Inventory.Find(art.imageFont.Section(), uid));
    ASSERT_NE(font, nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(font->GetLineHeight(), f.lineHeight);
    EXPECT_EQ(font->GetPageCount(), 1);
    const opal3d::tImage* picture = image->GetPicture();
    EXPECT_TRUE(IsPowerOfTwo(picture->GetWidth()) && picture->GetWidth() <= 512) << picture->GetWidth();
    EXPECT_TRUE(IsPowerOfTwo(picture->GetHeight()) && picture->GetHeight() <= 512) << picture->GetHeight();
    for (int c = 0; c < 256; ++c) {
      // Full coverage is asked of the bitmap fonts alone. The control-byte rule below holds for
      // every font, and the undefined bytes such as 0x81 are held to neither.
      if (f.bitmap && Printable(c)) {
        EXPECT_GT(font->GetGlyph(c).width, 0) << "byte " << c;
      }
      if (c < 0x20 || c == 0x7F) {
        EXPECT_EQ(font->GetGlyph(c).width, 0) << "control byte " << c;
      }
    }
    if (f.bitmap) {
      // The starting values differ from the expected 6 and 7, so a call that left them untouched
      // would fail.
      uint32_t material = 1, dest = 0;
      font->GetPage(0)->GetShader()->GetBlendFactors(&material, &dest);
      EXPECT_EQ(material, 6u);
      EXPECT_EQ(dest, 7u);
    } else {
      // The 8-bit picture has one byte per pixel, so the set gathers the palette indices in use.
      // Both 0 and 1 must occur: a blank picture gives {0} and fails.
      std::set<uint8_t> used(picture->GetPixels(),
                             picture->GetPixels() + size_t(picture->GetWidth()) * picture->GetHeight());
      EXPECT_EQ(used, (std::set<uint8_t>{0, 1}));
      const auto* paletted = static_cast<const opal3d::tPalettizedImage*>(picture);
      // The mask drops the entry's top byte, leaving only the three colour bytes to compare: index
      // 0 is black, index 1 white.
      EXPECT_EQ(paletted->GetPaletteEntry(0) & 0xFFFFFF, 0x000000u);
      EXPECT_EQ(paletted->GetPaletteEntry(1) & 0xFFFFFF, 0xFFFFFFu);
    }
    // Comes after the last use of font and picture, which belong to the loaded inventory, and
    // before the next round starts the engine again.
    opal3d::ShutdownEngine();
    platform::SetLogQuiet(false);
  }
}

TEST(FontBuild, TwoBuildsAreIdenticalAndDumpListsEveryGlyph) {
  support::ScratchDir scratch;
  const std::string a = (scratch / "a.o3d").string(), b = (scratch / "b.o3d").string();
  std::string text;
  ASSERT_EQ(RunTool("build " + RecipePath("14sw_bp.recipe") + " -o " + a, &text), 0) << text;
  ASSERT_EQ(RunTool("build " + RecipePath("14sw_bp.recipe") + " -o " + b, &text), 0) << text;
  // The two outputs have different names, so a file that recorded its own path would fail here as
  // well.
  EXPECT_EQ(ReadBytes(a), ReadBytes(b));
  ASSERT_EQ(RunTool("dump " + a, &text), 0);
  int glyphs = 0;
  // Each search resumes one character past the last hit. The total must be 256, one entry per byte
  // value, so glyphs of zero width are listed too.
  for (size_t at = text.find("glyph "); at != std::string::npos; at = text.find("glyph ", at + 1)) ++glyphs;
  EXPECT_EQ(glyphs, 256);
  EXPECT_NE(text.find("glyph  65 x "), std::string::npos);
  EXPECT_EQ(RunTool("check " + a, &text), 0) << text;
}

TEST(FontBuild, RecipeRefusals) {
  struct Case {
    const char* recipe;
    const char* message;
  };
  for (const Case& c : {
           Case{"font F DejaVuSans.ttf 14 outline", "unknown font kind"},
           Case{"font F ../dejavu/DejaVuSans.ttf 14 bitmap", "without a path"},
           Case{"font F /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf 14 bitmap", "without a path"},
           Case{"font F NoSuchFace.ttf 14 bitmap", "cannot read the face"},
           Case{"font F DejaVuSans.ttf 1 bitmap", "line height 1"},
           Case{"font F DejaVuSans.ttf 14 bitmap bytes 0x7F-0x20", "bad byte range"},
           Case{"font F DejaVuSans.ttf 14 bitmap bytes 0x20-0x100", "bad byte range"},
           Case{"font F DejaVuSans.ttf 14 bitmap shadow 2", "unknown font option"},
           // What the font loaders refuse where the largest texture side is 256, in their words.
           Case{"font F DejaVuSans.ttf 300 bitmap bytes 0x41-0x41",
                "Font 'F' cannot be built: line height 300 at or above the largest page side 256"},
           Case{"font F DejaVuSans.ttf 128 bitmap", "Font 'F' cannot be built: the glyphs need more than 32 pages"},
       }) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(o3d::BuildRecipe(c.recipe, ".", &out, &error)) << c.recipe;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.recipe << ": " << error;
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(error.rfind("<recipe>:1:", 0), 0u) << error;
  }
}

TEST(FontBuild, CellsAreLaidInByteOrderOnePixelApart) {
  std::array<int, 256> widths{};
  widths['A'] = 5;
  widths['B'] = 7;
  widths['C'] = 3;
  int w = 0, h = 0;
  std::array<o3d::GlyphRecord, 256> glyphs{};
  ASSERT_TRUE(o3d::LayoutGlyphCells(widths, 6, 8192, &w, &h, &glyphs));
  // Nothing of 128 pixels holds them; of the 256-pixel pictures 16 x 16 (A and B on the first line, C on
  // the second, one pixel below) is squarer than 32 x 8, which would hold one line.
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 16);
  // A takes columns 0 to 4 and B, after a gap of one, 6 to 12. C would need 14 to 16 but the last
  // column is 15, so it drops to row 6 + 1 = 7.
  EXPECT_EQ(glyphs['A'].x, 0u);
  EXPECT_EQ(glyphs['B'].x, 6u);
  EXPECT_EQ(glyphs['C'].x, 0u);
  EXPECT_EQ(glyphs['C'].y, 7u);
  EXPECT_EQ(glyphs['D'].width, 0u);
  // Wider than the largest side of 8192, so no picture can hold the glyph and the layout must
  // report failure.
  widths['D'] = 9000;
  EXPECT_FALSE(o3d::LayoutGlyphCells(widths, 6, 8192, &w, &h, &glyphs));
}
