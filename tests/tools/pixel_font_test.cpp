// Pixel fonts: the readable font file, the jumbotron's number and letter pictures
// built from it (loaded by the engine's image reader and painted by its image font),
// the `pixel` font source, and loose .tga/.png outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "core/data_files.h"
#include "o3d/art_project.h"
#include "o3d/pixel_font.h"
#include "o3d/recipe.h"
#include "o3dtool/recorder_engine.h"
#include "opal3d/image.h"
#include "opal3d/image_file.h"
#include "opal3d/image_font.h"
#include "opal3d/inventory.h"
#include "opal3d/names.h"
#include "platform/log.h"
#include "support/read_text.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Follows pixel fonts from their text form to finished pixels. DefaultFont parses the shipped
// font, BuildPicture turns a recipe into a picture file, and the engine's own reader and image
// font then load and paint it, to be compared with glyphs painted directly from the parsed font.
// Other tests feed short faulty sources to the parsers, load a compiled font into the engine, and
// build a small art project in a scratch folder. Tests that read files through the engine must
// first point its data root at their folder.
const fs::path kArt = fs::path(GLACIER_TEST_SOURCE_DIR) / "../../data/art";

using support::ReadText;

// The parse is checked with EXPECT because ASSERT cannot be used in a function that returns a
// value. After a failed parse the test is marked failed and still gets the font as it stands.
o3d::PixelFont DefaultFont() {
  o3d::PixelFont font;
  std::string error;
  EXPECT_TRUE(o3d::ParsePixelFont(ReadText(kArt / "fonts/pixel7.txt"), "pixel7.txt", &font, &error)) << error;
  return font;
}

// Builds a loose-picture recipe of the art folder into path.
void BuildPicture(const std::string& recipe, const std::map<std::string, std::string>& defines, const fs::path& path) {
  o3d::RecipeOptions options;
  options.root = kArt.string();
  options.defines = defines;
  o3d::LoosePicture picture;
  // A recipe may hold a picture statement only when this pointer is set; the first case of
  // PictureRecipesAreRefusedWithTheirPlace shows the refusal without it.
  options.picture = &picture;
  std::vector<uint8_t> bytes;
  std::string error;
  // A failed ASSERT leaves this helper alone, not the test that called it, so the caller goes on
  // to its own checks.
  ASSERT_TRUE(o3d::BuildRecipeFile((kArt / recipe).string(), options, &bytes, &error)) << error;
  ASSERT_TRUE(o3d::WriteLoosePicture(path.string(), picture, &error)) << error;
}

// The engine's file layer reads under the test's own folder, put back afterwards.
class DataRootScope {
 public:
  explicit DataRootScope(const std::string& dir)
      : startup_(core::DataFileLocator::StartupDir()), root_(core::DataFileLocator::DataRoot()) {
    // The initializer list has already saved both old values by now; recording the new folder any
    // earlier would lose them.
    core::DataFileLocator::RecordStartup(dir, "");
  }
  // Without this, later tests in the same process would look for their data under a scratch
  // folder.
  ~DataRootScope() { core::DataFileLocator::RecordStartup(startup_, root_); }

 private:
  std::string startup_, root_;
};

}  // namespace

TEST(PixelFont, DefaultFontCoversLettersDigitsAndPunctuation) {
  const o3d::PixelFont font = DefaultFont();
  // Other tests build on the seven rows: the scoreboard glyphs fill 7 x 4 = 28 of 32 pixels, and
  // the led font's line height is (7 + 1) x 3.
  EXPECT_EQ(font.rows, 7);
  for (const char* set : {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123456789", " .,:;!?-'/()+#&"})
    for (const char* c = set; *c; ++c) EXPECT_TRUE(font.Has(static_cast<uint8_t>(*c))) << *c;
  EXPECT_LT(font.glyphs['I'].width, font.glyphs['W'].width);  // proportional
}

TEST(PixelFont, MalformedFontsNameTheirPlace) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"glyph A 1\n#\n", "f:1:1: expected 'rows N'"},
      {"rows 2\nglyph A 2\n#.\n", "f:3:1: glyph 'A' needs 2 rows"},
      {"rows 1\nglyph A 2\n#x\n", "f:3:2: a row holds only '#' and '.'"},
      {"rows 1\nglyph A 2\n#\n", "f:3:1: row of 1 dots, glyph 'A' is 2 wide"},
      {"rows 1\nglyph AB 1\n#\n", "f:2:7: bad character 'AB'"},
      {"rows 1\nglyph A 0\n", "f:2:9: bad width '0'"},
      {"rows 1\nglyph A 1\n#\nglyph A 1\n#\n", "f:4:7: glyph 'A' twice"},
      {"rows 1\n; comment\nwhat\n", "f:3:1: expected 'glyph CHARACTER WIDTH'"},
  };
  for (const auto& c : cases) {
    o3d::PixelFont font;
    std::string error;
    EXPECT_FALSE(o3d::ParsePixelFont(c.text, "f", &font, &error)) << c.text;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

// The scoreboard makes its number font over number.tga (glyphs 32 high, digit d at
// x 16 d, width 16; ':' at 176, width 8) and paints texts cell after cell.
TEST(PixelFont, JumbotronPicturesLoadAndPaintTheirScaledGlyphs) {
  support::ScratchDir scratch;
  const fs::path jumbo = scratch / "art/stadium/jumbo";
  fs::create_directories(jumbo);
  // One recipe gives both number pictures; the ink define alone makes them white or yellow.
  BuildPicture("stadium/jumbo/number.recipe", {{"ink", "0xFFFFFF"}}, jumbo / "number.tga");
  BuildPicture("stadium/jumbo/number.recipe", {{"ink", "0xFFFF00"}}, jumbo / "numberY.tga");
  BuildPicture("stadium/jumbo/alpha.recipe", {}, jumbo / "alpha.tga");
  // Declared after scratch, so it is destroyed first and the old root is back before the scratch
  // folder object goes.
  DataRootScope root(scratch.str());
  opal3d::tImageFileFactory factory;
  std::unique_ptr<opal3d::tImage> number(factory.LoadImage("art/stadium/jumbo/number.tga"));
  std::unique_ptr<opal3d::tImage> yellow(factory.LoadImage("art/stadium/jumbo/numberY.tga"));
  std::unique_ptr<opal3d::tImage> alpha(factory.LoadImage("art/stadium/jumbo/alpha.tga"));
  ASSERT_NE(number, nullptr);
  ASSERT_NE(yellow, nullptr);
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(number->GetWidth(), 200);
  EXPECT_EQ(number->GetHeight(), 32);
  EXPECT_EQ(yellow->GetWidth(), 200);
  EXPECT_EQ(alpha->GetHeight(), 7);
  EXPECT_EQ(alpha->GetWidth(), 188);
  bool yellowInk = false;
  // The define gives no alpha, yet the ink must come out opaque, hence the 0xFF in the top byte.
  // One such pixel anywhere is enough.
  for (int x = 0; x < 200; ++x)
    for (int y = 0; y < 32; ++y) yellowInk = yellowInk || yellow->GetPixel(x, y) == 0xFFFFFF00u;
  EXPECT_TRUE(yellowInk);

  // release leaves number null, so its size checks have to come before this line.
  opal3d::tImageFont font(number.release(), nullptr, 32, nullptr, 640, 480);
  for (int d = 0; d <= 9; ++d) font.SetGlyph('0' + d, 16 * d, 0, 16);
  font.SetGlyph(':', 176, 0, 8);
  opal3d::tTrueColourImage canvas;
  // The text is 4 x 16 + 8 = 72 wide, which leaves 24 columns to show whether painting stops at
  // its end.
  ASSERT_TRUE(canvas.Allocate(96, 32));
  // Neither black nor white, so a pixel that the font fails to paint inside a cell differs from
  // both the ground and the ink.
  canvas.Fill(0xFF123456);
  font.DrawString(&canvas, 0, 0, "12:34");

  const o3d::PixelFont pixels = DefaultFont();
  // Three pixels across and four down for each dot, with no gap. Seven rows make 28 pixels, which
  // leaves the 2 above and 2 below that the call to PaintPixelGlyph assumes.
  const o3d::PixelScale scale{3, 4, 0};
  int pen = 0;
  for (char c : std::string("12:34")) {
    const int cell = c == ':' ? 8 : 16;
    // The glyph scaled, centred in its cell, on black: what the cell must hold.
    std::vector<uint32_t> expected(static_cast<size_t>(cell) * 32, 0xFF000000);
    // The offset divides whole numbers: a glyph 5 dots wide takes 15 pixels of a 16 cell, starts
    // at (16 - 15) / 2 = 0 and leaves its spare column on the right.
    const int glyphWidth = pixels.glyphs[static_cast<uint8_t>(c)].width * 3;
    o3d::PaintPixelGlyph(pixels, static_cast<uint8_t>(c), scale, 0xFFFFFFFF, (cell - glyphWidth) / 2, 2, cell, 32,
                         &expected);
    // The two buffers count rows in opposite directions: row 0 of expected is y 31 on the canvas.
    for (int row = 0; row < 32; ++row)
      for (int x = 0; x < cell; ++x)
        ASSERT_EQ(canvas.GetPixel(pen + x, 31 - row), expected[static_cast<size_t>(row) * cell + x])
            << c << " at " << x << "," << row;
    pen += cell;
  }
  EXPECT_EQ(canvas.GetPixel(pen, 0), 0xFF123456u);  // past the text the canvas keeps its pixels
}

TEST(PixelFont, FontSourceMakesAFontOfScaledCells) {
  o3d::RecipeOptions options;
  options.directory = kArt.string();
  std::vector<uint8_t> bytes;
  std::string error;
  // The byte list takes in the digits 0x30 to 0x39 and 'A' (0x41). 'B' is left out, which is why
  // its width is expected to be 0 below.
  ASSERT_TRUE(o3d::BuildRecipe("font led pixel fonts/pixel7.txt 2 3 gap 1 bitmap bytes 0x30-0x39 0x41 design 320 240\n",
                               options, &bytes, &error))
      << error;
  platform::SetLogQuiet(true);
  o3dtool::StartEngineOnRecorder();
  {
    // The inner block destroys the loaders before ShutdownEngine runs.
    o3dtool::ArtLoaders art;
    opal3d::tInventoryLoader* list[] = {&art.font, &art.null, nullptr};
    ASSERT_EQ(opal3d::LoadArtFile(list, bytes.data(), static_cast<uint32_t>(bytes.size()), 0), 0u);
    auto* font = static_cast<opal3d::tBitmapFont*>(opal3d::g_Inventory.Find(art.font.Section(), opal3d::NameToUid("led")));
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->IsBuilt()) << font->BuildError();
    EXPECT_EQ(font->GetLineHeight(), 24);  // (7 rows + 1) x 3
    EXPECT_EQ(font->GetGlyph('0').width, 12);  // (5 dots + 1) x 2
    EXPECT_EQ(font->GetGlyph('A').width, 12);
    EXPECT_EQ(font->GetGlyph('B').width, 0);
    EXPECT_EQ(font->GetDesignWidth(), 320);
  }
  opal3d::ShutdownEngine();
  platform::SetLogQuiet(false);
}

TEST(PixelFont, PictureRecipesAreRefusedWithTheirPlace) {
  support::ScratchDir scratch;
  // The cases resolve paths inside the scratch folder, and a path that climbs out of it is
  // refused, so the font is copied in. Its real sizes matter: the messages quote 7 rows and a 'W'
  // 7 dots wide.
  fs::copy_file(kArt / "fonts/pixel7.txt", scratch / "p.txt");
  const struct {
    std::string text;
    bool loose;
    const char* error;
  } cases[] = {
      {"picture solid 4 4 0xFF\n", false, "r:1:1: a picture makes a loose .tga or .png output"},
      {"material m\n", true, "r:1:1: the recipe of a loose picture holds one picture statement"},
      {"picture solid 1 1 0\npicture solid 1 1 0\n", true, "r:2:1: one picture per loose output"},
      {"picture bits 16 solid 1 1 0\n", true, "r:1:14: bits are 8 or 32"},
      {"picture glyphs p.txt 20 7 { W 0 4 }\n", true, "r:1:29: glyph 'W' is 7 wide, its cell 4"},
      {"picture glyphs p.txt 20 7 { A 18 5 }\n", true, "r:1:29: cell of 'A' runs past the picture"},
      {"picture glyphs p.txt 20 7 { a 0 5 }\n", true, "r:1:29: the pixel font has no glyph 'a'"},
      {"picture glyphs p.txt 20 6 { A 0 5 }\n", true, "r:1:27: glyphs of 7 rows do not fit the height"},
      {"picture glyphs p.txt 20 7 scale 2 2 gap 2 { A 0 5 }\n", true, "r:1:41: the gap must be below both scales"},
      {"picture glyphs ../p.txt 20 7 { A 0 5 }\n", true, "r:1:16: path '../p.txt' leaves the project's folder"},
      {"font f pixel p.txt 1 1 bitmap bytes 0x41\nfont g pixel missing.txt 1 1 bitmap\n", false,
       "r:2:14: cannot read 'missing.txt'"},
  };
  for (const auto& c : cases) {
    o3d::RecipeOptions options;
    options.name = "r";
    options.directory = scratch.str();
    options.root = scratch.str();
    o3d::LoosePicture picture;
    if (c.loose) options.picture = &picture;
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(o3d::BuildRecipe(c.text, options, &bytes, &error)) << c.text;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << "\n" << error;
  }
}

TEST(ArtProject, LoosePicturesAreWrittenAsTgaAndPngOfTheSamePixels) {
  support::ScratchDir scratch;
  // Each temporary stream closes its file at the end of its statement, so the text is on disk
  // before the build reads it.
  std::ofstream(scratch / "art.project") << "output art/a.tga c.recipe\noutput art/b.png c.recipe\n"
                                            "output art/c8.tga c8.recipe\noutput art/c8.png c8.recipe\n"
                                            "output art/g.png g.recipe\n";
  // An ofstream does not create folders, so this has to come before f.txt is written.
  fs::create_directories(scratch / "fonts");
  std::ofstream(scratch / "fonts/f.txt") << "rows 1\nglyph A 1\n#\n";
  std::ofstream(scratch / "g.recipe") << "picture glyphs fonts/f.txt 3 1 { A 1 1 }\n";
  std::ofstream(scratch / "c.recipe") << "picture checker 6 4 2 0x80FF0000 0x0000FF\n";
  // With 300 rows and at most 256 palette entries, some rows have to share a colour.
  std::ofstream(scratch / "c8.recipe") << "picture bits 8 gradient 3 300 0x000000 0xFFFFFF\n";
  std::vector<std::string> sources;
  std::string error;
  ASSERT_TRUE(o3d::BuildArtProject((scratch / "art.project").string(), (scratch / "out").string(), &sources, &error))
      << error;
  for (const char* name : {"a.tga", "b.png"}) {
    int w = 0, h = 0;
    std::vector<uint32_t> argb;
    ASSERT_TRUE(o3d::ReadPictureFile((scratch / "out/art" / name).string(), &w, &h, &argb, &error)) << error;
    ASSERT_EQ(w, 6);
    ASSERT_EQ(h, 4);
    // The squares are 2 pixels wide and high, so index 2 is the first pixel of the second colour.
    // Four rows hold two bands of squares, so a picture read upside down would start with the
    // wrong colour. The alpha 0x80 has to survive in both formats.
    EXPECT_EQ(argb[0], 0x80FF0000u) << name;
    EXPECT_EQ(argb[2], 0xFF0000FFu) << name;
  }
  // 8 bits: 300 rows of grey through a palette of at most 256 colours, close to the source.
  for (const char* name : {"c8.tga", "c8.png"}) {
    int w = 0, h = 0;
    std::vector<uint32_t> argb;
    ASSERT_TRUE(o3d::ReadPictureFile((scratch / "out/art" / name).string(), &w, &h, &argb, &error)) << error;
    ASSERT_EQ(h, 300);
    EXPECT_EQ(argb[0], 0xFF000000u) << name;
    // Index 299 * 3 is the first pixel of the last row, where the source reaches 255. The low byte
    // serves as the grey level, and the limit of 250 allows for rounding to the palette.
    const int top = static_cast<int>(argb[299 * 3] & 0xFF);
    EXPECT_GE(top, 250) << name;
  }
  int w = 0, h = 0;
  std::vector<uint32_t> glyphs;
  ASSERT_TRUE(o3d::ReadPictureFile((scratch / "out/art/g.png").string(), &w, &h, &glyphs, &error)) << error;
  // The one-dot glyph sits at x 1 of a 3 x 1 picture. The recipe names no colours, so this also
  // fixes the defaults: white ink on opaque black.
  EXPECT_EQ(glyphs, (std::vector<uint32_t>{0xFF000000, 0xFFFFFFFF, 0xFF000000}));
  // The pixel font is a source of the build, as the recipes are.
  EXPECT_NE(std::find(sources.begin(), sources.end(), (scratch / "fonts/f.txt").string()), sources.end());
  // A finished build must leave no temporary file beside its output.
  EXPECT_FALSE(fs::exists(scratch / "out/art/a.tga.tmp"));
}
