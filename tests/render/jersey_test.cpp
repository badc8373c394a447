// Texture regions and jersey backs: cutting a template into images and textures
// (halving, bottom-up rows, the skates' colour key), the lenient region reader, the
// colour-key downsample, faces, and the back with a player's name and number.
#include "render/jersey.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <memory>
#include <string>

#include "opal3d/image.h"
#include "opal3d/image_font.h"
#include "opal3d/inventory.h"
#include "opal3d/texture.h"
#include "platform/log.h"
#include "render/manifest.h"
#include "render/player_visuals.h"
#include "store_fixture.h"
#include "support/reference_frame.h"
#include "support/rig_fixture.h"

namespace render_test {
namespace {

using render::TextureRegionList;

// A template whose stored row r (row 0 the bottom) is filled with 0xFF0000rr.
std::unique_ptr<opal3d::tTrueColourImage> RowTemplate(int w, int h) {
  auto image = std::make_unique<opal3d::tTrueColourImage>();
  EXPECT_TRUE(image->Allocate(w, h));
  // A pixel names the stored row it came from, so a cut can be checked by reading one value: row
  // 224 holds 0xFF0000E0. The row fits in the low byte while the template is at most 256 high.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image->SetPixel(x, y, 0xFF000000u | static_cast<uint32_t>(y));
  return image;
}

opal3d::tImage* FindImage(const char* name) {
  return static_cast<opal3d::tImage*>(opal3d::g_Inventory.Find(opal3d::INVIMG, opal3d::NameToUid(name)));
}
opal3d::tTexture* FindTexture(const char* name) {
  return static_cast<opal3d::tTexture*>(opal3d::g_Inventory.Find(opal3d::INVTEX, opal3d::NameToUid(name)));
}

// Compose puts its results into the shared inventory and creates driver textures, so these tests
// need the engine that the base fixture starts.
class TextureRegion : public RecorderEngineTest {};

// A region is halved when the template's longer side is at least 256 and the flag for the region's
// own kind is set. The region's size plays no part: 64 x 32 becomes 32 x 16 on a 256 x 64 template
// and stays as it is on one of 255 x 128.
TEST_F(TextureRegion, ComposeCutsHalvesAndNamesRegions) {
  struct Case {
    const char* name;
    int w, h;  // template
    uint8_t halveTextures, halveImages;
    int regionKind;
    int expectW, expectH;  // the stored picture or texture
  } cases[] = {
      {"texture halved on a 512x256 template", 512, 256, 1, 0, 1, 32, 16},
      {"texture kept on a 128x128 template", 128, 128, 1, 0, 1, 64, 32},
      {"texture kept without the flag", 512, 256, 0, 0, 1, 64, 32},
      {"image halved by its own flag", 512, 256, 1, 1, 0, 32, 16},
      {"image kept by the texture flag", 512, 256, 1, 0, 0, 64, 32},
      {"texture halved with the longer side exactly 256", 256, 64, 1, 0, 1, 32, 16},
      {"texture kept with the longer side 255", 255, 128, 1, 0, 1, 64, 32},
      {"a tall template counts its height", 64, 256, 1, 0, 1, 32, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rec().ClearLog();
    TextureRegionList list;
    list.halveTextures = c.halveTextures;
    list.halveImages = c.halveImages;
    list.SetPrefix("home_");
    // Kind 1 makes a texture and kind 0 an image, stored under the prefix followed by the region's
    // name, here home_part.
    list.Add(static_cast<uint32_t>(c.regionKind), "part", 0, 0, 64, 32);
    list.Compose(*RowTemplate(c.w, c.h));
    if (c.regionKind == 1) {
      opal3d::tTexture* t = FindTexture("home_part");
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->GetDriverTexture()->GetWidth(), static_cast<uint32_t>(c.expectW));
      EXPECT_EQ(t->GetDriverTexture()->GetHeight(), static_cast<uint32_t>(c.expectH));
      EXPECT_EQ(FindImage("home_part"), nullptr);
    } else {
      opal3d::tImage* i = FindImage("home_part");
      ASSERT_NE(i, nullptr);
      EXPECT_EQ(i->GetWidth(), c.expectW);
      EXPECT_EQ(i->GetHeight(), c.expectH);
      EXPECT_EQ(FindTexture("home_part"), nullptr);
    }
    // The name is the same in every case, so a result left behind would be found by the next one
    // and hide a missing cut.
    opal3d::g_Inventory.ClearSection(opal3d::INVIMG);
    opal3d::g_Inventory.ClearSection(opal3d::INVTEX);
  }
}

// The skates' key is the whole opaque magenta word: magenta with another alpha, or a
// colour one step off, keeps its pixel.
TEST(ColourKeyToAlpha, OnlyOpaqueMagentaBecomesClear) {
  // The near misses differ from the key by alpha alone or by one step in blue, red or green. A
  // match becomes 0, so its colour is cleared together with the alpha.
  const uint32_t in[] = {0xFFFF00FF, 0x00FF00FF, 0x80FF00FF, 0xFFFF00FE, 0xFFFE00FF, 0xFFFF01FF, 0xFF000000};
  const uint32_t out[] = {0, 0x00FF00FF, 0x80FF00FF, 0xFFFF00FE, 0xFFFE00FF, 0xFFFF01FF, 0xFF000000};
  opal3d::tTrueColourImage image;
  ASSERT_TRUE(image.Allocate(7, 1));
  for (int x = 0; x < 7; ++x) image.SetPixel(x, 0, in[x]);
  render::ColourKeyToAlpha key;
  key.Apply(&image);
  EXPECT_EQ(image.alphaUsed, 1);
  for (int x = 0; x < 7; ++x) EXPECT_EQ(image.GetPixel(x, 0), out[x]) << std::hex << in[x];
}

TEST_F(TextureRegion, RowsComeFromTheTopOfTheStoredPictureInBottomUpMode) {
  TextureRegionList list;
  // Regions count rows from the top, but row 0 of a template is its bottom, so the first stored
  // row is height - y - h: 256 - 0 - 32 = 224 here and 256 - 200 - 56 = 0 for the next region. The
  // cut is stored bottom first as well, so its row 0 is its lowest.
  list.Add(0, "top", 0, 0, 8, 32);
  list.Add(0, "low", 0, 200, 8, 56);
  list.Compose(*RowTemplate(8, 256));
  opal3d::tImage* top = FindImage("top");
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->GetPixel(0, 0), 0xFF0000E0u);   // stored row 224
  EXPECT_EQ(top->GetPixel(7, 31), 0xFF0000FFu);  // stored row 255
  opal3d::tImage* low = FindImage("low");
  ASSERT_NE(low, nullptr);
  EXPECT_EQ(low->GetPixel(0, 0), 0xFF000000u);
  EXPECT_EQ(low->GetPixel(0, 55), 0xFF000037u);
  // Top-down mode reads the rows as counted.
  TextureRegionList down;
  down.mode = 0;
  down.SetPrefix("down_");
  down.Add(0, "top", 0, 0, 8, 32);
  down.Compose(*RowTemplate(8, 256));
  ASSERT_NE(FindImage("down_top"), nullptr);
  EXPECT_EQ(FindImage("down_top")->GetPixel(0, 0), 0xFF000000u);
}

// Input is rejected in two stages. The reader wants six well-formed fields and stops for good at
// the first record without them, so good records after it are lost. Compose checks the kind and
// the rectangle and skips just that region. The case's regions field counts what was read, and
// made lists what was composed.
TEST_F(TextureRegion, TheLenientReaderStopsAtTheFirstBadRecordAndComposeSkipsBadRegions) {
  const std::string name63(63, 'n'), name64(64, 'n');
  struct Case {
    const char* name;
    std::string text;
    size_t regions;
    std::vector<std::string> made;  // images composed over a 256 x 256 template
  } cases[] = {
      {"good records", "0 a 0 0 16 16\n0 b 16 0 16 16\n", 2, {"a", "b"}},
      {"negative x is read and skipped", "0 a -1 0 16 16\n0 b 0 0 16 16", 2, {"b"}},
      {"zero width and negative height skipped", "0 a 0 0 0 16\n0 b 0 0 16 -4\n0 c 0 0 4 4", 3, {"c"}},
      {"outside the template skipped", "0 a 250 0 16 16\n0 b 0 250 16 16\n0 c 240 240 16 16", 3, {"c"}},
      {"a 63-character name is kept", "0 " + name63 + " 0 0 4 4", 1, {name63}},
      {"a 64-character name ends the reading", "0 a 0 0 4 4\n0 " + name64 + " 0 0 4 4\n0 b 0 0 4 4", 1, {"a"}},
      {"a non-numeric field ends the reading", "0 a 0 0 4 4\n0 b 0 x 4 4\n0 c 0 0 4 4", 1, {"a"}},
      {"a number with trailing letters ends it", "0 a 0 0 4 4\n0 b 0 0 4px 4", 1, {"a"}},
      {"a record cut short is dropped", "0 a 0 0 4 4\n0 b 0 0", 1, {"a"}},
      {"other kinds make nothing", "7 a 0 0 4 4\n-1 b 0 0 4 4", 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextureRegionList list;
    list.LoadText(c.text);
    EXPECT_EQ(list.regions().size(), c.regions);
    list.Compose(*RowTemplate(256, 256));
    const opal3d::tIndexList* images = opal3d::g_Inventory.GetSection(opal3d::INVIMG);
    // The count and the lookups together prove that exactly the listed images were made. For the
    // rectangles, 250 + 16 = 266 goes past the side of 256 and is skipped, while 240 + 16 = 256
    // just fits.
    EXPECT_EQ(images->Count(), static_cast<int>(c.made.size()));
    for (const std::string& n : c.made) EXPECT_NE(FindImage(n.c_str()), nullptr) << n;
    opal3d::g_Inventory.ClearSection(opal3d::INVIMG);
  }
  // More than 256 records: the first 256 are kept.
  std::string many;
  for (int i = 0; i < 300; ++i) many += "0 r" + std::to_string(i) + " 0 0 4 4\n";
  TextureRegionList list;
  list.LoadText(many);
  EXPECT_EQ(list.regions().size(), TextureRegionList::kMaxRegions);
  EXPECT_STREQ(list.regions().back().name, "r255");
}

TEST_F(TextureRegion, ATextureRegionThatIsNotAPowerOfTwoIsSkippedWithOneLine) {
  platform::LogCapture log;
  TextureRegionList list;
  // 48 is not a power of two, so odd must be refused before the driver sees it, which leaves one
  // Texture.Create, for even. The 128 x 128 template is below the halving limit, so the sizes are
  // checked as written.
  list.LoadText("1 odd 0 0 48 32\n1 even 0 0 64 32\n0 picture 0 0 48 32\n");
  list.Compose(*RowTemplate(128, 128));
  EXPECT_EQ(FindTexture("odd"), nullptr);
  EXPECT_NE(FindTexture("even"), nullptr);
  EXPECT_NE(FindImage("picture"), nullptr);  // images never reach the driver
  EXPECT_EQ(log.CountContaining("GCHPRO:  "), 1);
  EXPECT_EQ(rec().Count("Texture.Create "), 1);
}

// The lower-left pixel has weight 4, the upper-right 2 and the other two 1. A key pixel drops out
// with its weight, so the sum is divided by what remains: 8 with nothing keyed, 4 with a keyed.
// When nothing remains the result is 0, and magenta does not bleed into the smaller picture.
TEST_F(TextureRegion, TheColourKeyDownsampleIgnoresKeyPixels) {
  constexpr uint32_t K = 0xFFFF00FF;
  struct Case {
    const char* name;
    uint32_t a, b, c, d;  // lower-left, lower-right, upper-left, upper-right
    uint32_t expect;
  } cases[] = {
      {"all key", K, K, K, K, 0x00000000},
      {"only d opaque", K, K, K, 0xFF123456, 0xFF123456},
      {"weights 4 1 1 2", 0xFF000080, 0xFF000000, 0xFF000000, 0xFF000040, 0xFF000050},  // (512+128)/8
      {"a keyed: b 1 c 1 d 2", K, 0xFF000010, 0xFF000020, 0xFF000040, 0xFF00002C},      // (16+32+128)/4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t source[4] = {c.a, c.b, c.c, c.d};
    // Starts as a value that no case expects, so an Apply that writes nothing fails.
    uint32_t out = 0xDEADBEEF;
    render::kColourKeyDownsample.Apply(source, &out, 2, 2);
    EXPECT_EQ(out, c.expect);
  }
}

TEST_F(TextureRegion, TheSkatesLoseTheirKeyOnlyWhileSkaterTemplatesCompose) {
  support::ScratchDir dir;
  support::ScopedDataRoot root(dir.str());
  WriteRigFixture(dir.path());
  auto manifest = OpenRigManifest();
  render::PlayerVisuals visuals;
  visuals.Load(manifest.get());
  // The handler is detached once the skater templates are composed.
  bool skates = false;
  // The regions stay in the list after Load, so a handler left on one would act on later composes
  // too. The skates flag makes sure the loop met the region that matters.
  for (const auto& r : visuals.skaterRegions.regions()) {
    EXPECT_EQ(r.handler, nullptr) << r.name;
    skates = skates || std::string(r.name) == "skates";
  }
  EXPECT_TRUE(skates);
  // Composed again with the handler: only the skates texture is made with alpha.
  rec().ClearLog();
  render::ColourKeyToAlpha key;
  TextureRegionList list;
  list.LoadText("1 skates 0 0 4 4\n1 other 0 0 4 4\n");
  list.SetHandler("skates", &key);
  auto tpl = std::make_unique<opal3d::tTrueColourImage>();
  ASSERT_TRUE(tpl->Allocate(8, 8));
  // The whole template is in the key colour, so both textures are cut from equal pixels and the
  // handler alone makes them differ. The list was given a pointer to key, which has to outlive
  // Compose.
  tpl->Fill(0xFFFF00FF);
  list.Compose(*tpl);
  const auto created = rec().LinesStarting("Texture.Create 4 4 ");
  ASSERT_EQ(created.size(), 2u);
  EXPECT_EQ(created[0].back(), '1');  // keyed
  EXPECT_EQ(created[1].back(), '0');  // opaque
}

// A player's own face wins whatever the choice is, and the generic faces serve ids without one.
// The masks keep the low bits: 42 + 4096 becomes 42 again, and choice 6 becomes 2. Load is not
// needed first.
TEST_F(TextureRegion, FacesComeFromThePlayerOrTheMaskedGenericChoice) {
  support::ScratchDir dir;
  support::ScopedDataRoot root(dir.str());
  WriteRigFixture(dir.path());
  render::PlayerVisuals visuals;
  struct Case {
    const char* name;
    uint32_t id, face;
    uint32_t expect;  // 0: none
  } cases[] = {
      {"player 42's own face", 42, 2, RigColours::kFace42},
      {"the id is masked to 12 bits", 42 + 4096, 1, RigColours::kFace42},
      {"generic face 2", 43, 2, RigColours::kGenericFace},
      {"the choice is masked to 0-3", 43, 6, RigColours::kGenericFace},
      {"no generic face 1", 43, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<opal3d::tImage> face(visuals.LoadFaceImage(c.id, c.face));
    if (!c.expect) {
      EXPECT_EQ(face, nullptr);
      continue;
    }
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->GetBitsPerPixel(), 32);
    EXPECT_EQ(face->GetPixel(5, 5), c.expect);
  }
}

// The file is deleted after the first read, so the second picture can come from the kept copy
// alone. The id is masked before the lookup, which is why 42 + 4096 finds what 42 left there.
TEST_F(TextureRegion, AFaceIsReadOnceUntilTheNextLoadOrUnload) {
  support::ScratchDir dir;
  support::ScopedDataRoot root(dir.str());
  WriteRigFixture(dir.path());
  render::PlayerVisuals visuals;
  std::unique_ptr<opal3d::tImage> first(visuals.LoadFaceImage(42, 2));
  ASSERT_NE(first, nullptr);
  // The caller owns its copy: painting it leaves the kept face alone.
  first->SetPixel(5, 5, 0xFF000000);
  std::filesystem::remove(dir.path() / "art/players/faces/f_0042n.tga");
  std::unique_ptr<opal3d::tImage> again(visuals.LoadFaceImage(42 + 4096, 2));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetPixel(5, 5), RigColours::kFace42);
  // A face not found is kept as not found too; another choice is read.
  EXPECT_EQ(std::unique_ptr<opal3d::tImage>(visuals.LoadFaceImage(43, 1)), nullptr);
  // Generic face 1 appears after the failed request. Player 43 still gets nothing, because the
  // miss was kept, while player 44 has no kept result and reads the new file.
  std::filesystem::copy_file(dir.path() / "art/players/faces/generic2n.tga",
                             dir.path() / "art/players/faces/generic1n.tga");
  EXPECT_EQ(std::unique_ptr<opal3d::tImage>(visuals.LoadFaceImage(43, 1)), nullptr);
  std::unique_ptr<opal3d::tImage> other(visuals.LoadFaceImage(44, 1));
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->GetPixel(5, 5), RigColours::kGenericFace);
  // After Unload the files are read again.
  visuals.Unload();
  // Player 42's file is gone, so once Unload has dropped the kept faces the request falls through
  // to generic face 2.
  std::unique_ptr<opal3d::tImage> generic(visuals.LoadFaceImage(42, 2));
  ASSERT_NE(generic, nullptr);
  EXPECT_EQ(generic->GetPixel(5, 5), RigColours::kGenericFace);
}

// ---- the jersey back ----

class JerseyBackImage : public RecorderEngineTest {
 protected:
  void SetUp() override {
    RecorderEngineTest::SetUp();
    WriteRigFixture(dir_.path());
    manifest_ = OpenRigManifest();
    visuals_ = std::make_unique<render::PlayerVisuals>();
    visuals_->Load(manifest_.get());
  }
  void TearDown() override {
    // Released in the reverse order of SetUp: the visuals were loaded from the manifest and hold
    // engine objects, so both go before the base class ends the engine.
    visuals_.reset();
    manifest_.reset();
    RecorderEngineTest::TearDown();
  }
  // A pixel of a back counted from its top.
  static uint32_t At(const opal3d::tImage& image, int x, int y) { return image.GetPixel(x, image.GetHeight() - 1 - y); }
  // Rungs of the digit whose cell starts at column x: black bars across its middle.
  static int Rungs(const opal3d::tImage& image, int x) {
    // Digit d of the fixture's picture has d + 1 rungs, 8 rows apart, so counting them reads the
    // digit: 7 gives 8 and 0 gives 1. The samples run down the middle of the 66-wide cell, one row
    // inside a rung.
    int rungs = 0;
    for (int k = 0; k < 10; ++k) rungs += At(image, x + 33, 70 + 16 + 8 * k + 1) == 0xFF000000u;
    return rungs;
  }
  // Declared ahead of root_, whose initialiser calls dir_.str(); members are built in the order of
  // declaration.
  support::ScratchDir dir_;
  support::ScopedDataRoot root_{dir_.str()};
  std::unique_ptr<render::Manifest> manifest_;
  std::unique_ptr<render::PlayerVisuals> visuals_;
};

// The number is centred on column 145 with cells 66 wide: one digit starts at 145 - 33 = 112, two
// start at 145 - 66 = 79 and at 145. The side's picture is the source for further backs, so ink
// left on it would show under the next number.
TEST_F(JerseyBackImage, NumbersAndNamesArePaintedOnACopyOfTheSidesBack) {
  struct Case {
    const char* name;
    uint32_t side, number;
    std::vector<int> cells;  // left columns of the digit cells, counted from the back's left
    std::vector<int> rungs;
    uint32_t body, digit;
  } cases[] = {
      {"7 prints one digit", 0, 7, {112}, {8}, RigColours::kHomeBody, RigColours::kHomeDigit},
      {"100 prints 00", 0, 100, {79, 145}, {1, 1}, RigColours::kHomeBody, RigColours::kHomeDigit},
      {"42 on the away side", 1, 42, {79, 145}, {5, 3}, RigColours::kAwayBody, RigColours::kAwayDigit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<opal3d::tImage> back(visuals_->RenderJerseyBack(c.side, "abc", c.number));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetWidth(), 256);
    EXPECT_EQ(At(*back, 2, 2), c.body);
    for (size_t i = 0; i < c.cells.size(); ++i) {
      EXPECT_EQ(At(*back, c.cells[i] + 14, 70 + 14), c.digit) << i;  // inside the digit's frame
      EXPECT_EQ(Rungs(*back, c.cells[i]), c.rungs[i]) << i;
    }
    // Left of the number the back shows through the keyed magenta.
    EXPECT_EQ(At(*back, c.cells[0] - 2, 100), c.body);
  }
  // The side's back itself is untouched.
  EXPECT_EQ(At(*visuals_->backImages[0], 112 + 14, 84), RigColours::kHomeBody);
}

TEST_F(JerseyBackImage, BacksMatchTheirReferences) {
  for (uint32_t number : {7u, 100u}) {
    SCOPED_TRACE(number);
    std::unique_ptr<opal3d::tImage> back(visuals_->RenderJerseyBack(0, "abc", number));
    ASSERT_NE(back, nullptr);
    test_support::RgbImage picture(back->GetWidth(), back->GetHeight());
    // At counts rows from the top while the image stores them bottom first, so the picture to
    // compare comes out upright. Its alpha byte is dropped.
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) {
        const uint32_t c = At(*back, x, y);
        uint8_t* p = picture.At(x, y);
        p[0] = static_cast<uint8_t>(c >> 16);
        p[1] = static_cast<uint8_t>(c >> 8);
        p[2] = static_cast<uint8_t>(c);
      }
    CheckReference("jersey_back_abc_" + std::to_string(number), picture, 0, 0);
  }
}

TEST_F(JerseyBackImage, TheNameIsUpperCaseCentredAndNeverInTheKeyColour) {
  // "ABC" is 24 pixels wide centred on 145: "A" (a block) from 133, "B" from 141.
  struct Case {
    const char* name;
    uint32_t colour, ink;
  } cases[] = {
      {"black is drawn as near black", 0xFF000000, 0xFF070707},
      {"a colour tints the white glyphs", 0xFFFF0000, 0xFFFE0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The colour is read when the back is painted, so a change after Load takes effect. Tinting
    // costs one step here: red 0xFF comes out as 0xFE.
    visuals_->nameColours[0] = c.colour;
    std::unique_ptr<opal3d::tImage> back(visuals_->RenderJerseyBack(0, "abc", 7));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(At(*back, 133 + 3, 25 + 5), c.ink);              // inside "A"
    EXPECT_EQ(At(*back, 133, 25 + 5), RigColours::kHomeBody);  // "A"'s keyed edge
    EXPECT_EQ(At(*back, 141 + 1, 25 + 5), c.ink);              // "B"'s left bar
  }
}

TEST_F(JerseyBackImage, NoBackWithoutAPictureOrAnyFont) {
  // The picture is taken away for one call and then put back, so that teardown finds the visuals
  // as Load left them.
  opal3d::tImage* saved = visuals_->backImages[1];
  visuals_->backImages[1] = nullptr;
  EXPECT_EQ(visuals_->RenderJerseyBack(1, "abc", 7), nullptr);
  visuals_->backImages[1] = saved;
  // One font is enough.
  std::unique_ptr<opal3d::tImageFont> numbers = std::move(visuals_->numberFonts[0]);
  std::unique_ptr<opal3d::tImage> nameOnly(visuals_->RenderJerseyBack(0, "abc", 7));
  EXPECT_NE(nameOnly, nullptr);
  opal3d::tImageFont* name = visuals_->nameFont;
  // The number font is already moved out, so now both fonts are missing and the result is null,
  // which a caller has to expect.
  visuals_->nameFont = nullptr;
  EXPECT_EQ(visuals_->RenderJerseyBack(0, "abc", 7), nullptr);
  visuals_->nameFont = name;
  visuals_->numberFonts[0] = std::move(numbers);
}

}  // namespace
}  // namespace render_test
