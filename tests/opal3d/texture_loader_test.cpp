/*
 * Writes images to art chunks in memory, loads them through tTextureLoader onto a recording
 * driver, and checks which textures the driver was asked to create and which texels they received.
 * The recorder's script decides what the driver answers, such as its formats, size limit or
 * creation error, while the loader and its converter hold the options. Both must be set before the
 * load, since they are read during it. The recorder's log and the inventory outlive a single load,
 * so a test that loads several images under one name clears what the next case would trip over.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "art_fixture.h"
#include "platform/error_box.h"

using namespace opal3d;

namespace {

class TextureLoader : public ArtTest {
 protected:
  // Reads every "Texture.Create" line: width height bits levels alphaMode.
  std::vector<std::string> Creates() { return rec().LinesStarting("Texture.Create"); }
  // Takes the caller's loader so that its options apply to this load and its converter can be
  // inspected afterwards.
  uint32_t LoadOne(const o3d::ImageRecord& r, tTextureLoader& loader) {
    tInventoryLoader* list[] = {&loader, nullptr};
    return LoadExact(ArtFile([&](o3d::ChunkWriter& w) { o3d::WriteImageChunk(w, 0x3010, r); }), list);
  }
};

// Answers error boxes with OK and keeps their texts.
struct Boxes {
  // The handler captures this object's address, so the object must stay where it is until its
  // destructor puts the previous handler back.
  Boxes() {
    previous = platform::SetErrorBoxHandler([this](const std::string&, const std::string& text) {
      texts.push_back(text);
      return platform::ErrorBoxAnswer::kOk;
    });
  }
  ~Boxes() { platform::SetErrorBoxHandler(previous); }
  platform::ErrorBoxHandler previous;
  std::vector<std::string> texts;
};

}  // namespace

// The shorter side decides: 64 goes 32, 16, 8, 4, 2, 1, 0, which is 7 halvings, so 256 x 64 has 7
// levels although 256 alone would give 9.
TEST(MipLevels, CountsHalvingsUntilASideIsZero) {
  EXPECT_EQ(MipLevelCount(256, 256), 9u);
  EXPECT_EQ(MipLevelCount(256, 64), 7u);
  EXPECT_EQ(MipLevelCount(32, 32), 6u);
  EXPECT_EQ(MipLevelCount(64, 16), 5u);
}

// A reduction of 2 halves each side twice, 512 to 128, but only when the shorter side is at least
// 256. A size that is not a power of two passes through untouched even above the maximum, and a
// maximum that is not one is rounded down, 300 to 256.
TEST_F(TextureLoader, SizeReduction) {
  struct Case {
    int w, h, reduction, maximum;
    const char* create;
  } cases[] = {
      {512, 512, 0, 256, "Texture.Create 256 256 32 0 0"},
      {512, 512, 2, 1024, "Texture.Create 128 128 32 0 0"},
      {128, 512, 2, 1024, "Texture.Create 128 512 32 0 0"},  // shorter side below 256
      {300, 300, 0, 256, "Texture.Create 300 300 32 0 0"},   // not a power of two
      {512, 512, 0, 300, "Texture.Create 256 256 32 0 0"},   // maximum taken as 256
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.create);
    // Creates returns the whole log, so lines from the previous case would break the comparison.
    rec().ClearLog();
    rec().script.maxTextureSize = static_cast<uint32_t>(c.maximum);
    tTextureLoader loader;
    loader.reduction = c.reduction;
    EXPECT_EQ(LoadOne(Picture("big", c.w, c.h), loader), 0u);
    EXPECT_EQ(Creates(), std::vector<std::string>{c.create});
    // Every case loads the name "big" again, so the old texture has to go first.
    g_Inventory.ClearSection(INVTEX);
  }
}

TEST_F(TextureLoader, KeyedTextureIn1555HasAlphaBitClearOnBlack) {
  // Makes the driver choose 1555 for 32-bit images with a colour key; the creation line still says
  // 32 because it records the image's depth, not the driver's format.
  rec().script.format32[kOddiAlphaKey] = kOddiFormatARGB1555;
  tTextureLoader loader;
  auto r = Picture("keyed", 2, 1, {0x000000, 0xFFFFFF});
  r.flags = 1;  // colour key 0
  EXPECT_EQ(LoadOne(r, loader), 0u);
  EXPECT_EQ(Creates(), std::vector<std::string>{"Texture.Create 2 1 32 0 1"});
  auto* t = Find<tTexture>(INVTEX, "keyed");
  ASSERT_NE(t, nullptr);
  auto* texels = static_cast<const uint16_t*>(t->GetDriverTexture()->Lock(0));
  EXPECT_EQ(texels[0], 0x0000);  // black: the key, alpha bit clear
  EXPECT_EQ(texels[1], 0xFFFF);  // opaque white
}

TEST_F(TextureLoader, AlphaImagesOnSoftwareAndOtherDrivers) {
  struct Case {
    uint32_t kind;
    int alphaDepthFlag;  // chunk flag bit 1
    const char* create;
  } cases[] = {
      {kOddiKindSoftware, 0, "Texture.Create 2 1 32 0 1"},  // thresholded into a key
      {kOddiKindOpenGL, 0, "Texture.Create 2 1 32 0 2"},
      {kOddiKindOpenGL, 2, "Texture.Create 2 1 32 0 1"},  // one-bit alpha image
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.create);
    // The driver kind has to be in place before the device is initialised, so the fixture's driver
    // is taken down and built again for each case. Reset comes before the kind is set, or it would
    // wipe it. The last device stays up for the fixture's own teardown.
    TearDown();
    rec().Reset();
    rec().script.kind = c.kind;
    OddiDevice* device = nullptr;
    oddirec::Create(ODDI_VERSION, ODDI_SUBVERSION, &device);
    InitRenderDriverWith(device, params);
    InitInventory();
    tTextureLoader loader;
    auto r = Picture("alpha", 2, 1, {0xFF0000, 0x00FF00});
    r.flags = static_cast<uint32_t>(c.alphaDepthFlag);
    // One fully clear pixel and one mostly opaque pixel, so the picture has real alpha even where
    // it ends up as a key.
    r.alpha = {0, 200};
    EXPECT_EQ(LoadOne(r, loader), 0u);
    EXPECT_EQ(Creates(), std::vector<std::string>{c.create});
    // A load may lower the depth for its own image, but the converter is shared by later loads and
    // must come back to 8.
    EXPECT_EQ(loader.converter->alphaDepth, 8);  // restored after the texture
  }
}

TEST_F(TextureLoader, PalettizedTexturesGetIndicesAndAUsedPalette) {
  tTextureLoader loader;
  loader.converter->palettized = 1;
  loader.escape = 1;
  std::vector<uint32_t> palette(16);
  for (int i = 0; i < 16; ++i) palette[i] = 0x010101u * i;
  auto r = Picture("pal", 4, 4, palette, 4);
  // Pixel i uses palette entry i, so all 16 entries are in use and the palette sent has 16. Texel
  // 15 must then still read 15, an index and not a colour.
  for (int i = 0; i < 16; ++i) r.pixels[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(LoadOne(r, loader), 0u);
  EXPECT_EQ(Creates(), std::vector<std::string>{"Texture.Create 4 4 8 0 0"});
  EXPECT_EQ(rec().Count("Texture.SetPalette 16"), 1);
  EXPECT_EQ(rec().Count("Texture.SetPaletteOption 0"), 1);
  EXPECT_EQ(rec().Count("Context.EscapeWithPointer 100B"), 1);
  auto* t = Find<tTexture>(INVTEX, "pal");
  ASSERT_NE(t, nullptr);
  auto* texels = static_cast<const uint8_t*>(t->GetDriverTexture()->Lock(0));
  EXPECT_EQ(texels[15], 15);
}

TEST_F(TextureLoader, FormatNineForA32BitImageIsRefused) {
  Boxes boxes;
  // Entry 0 is the format for 32-bit images without alpha; a palette format there cannot take
  // true-colour texels.
  rec().script.format32[0] = kOddiFormatPalette8;
  tTextureLoader loader;
  // The load still reports success: the refusal reaches the user only through the error box.
  EXPECT_EQ(LoadOne(Picture("odd", 2, 2), loader), 0u);
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Pixel format for texture is not supported, odd"});
}

TEST_F(TextureLoader, CreationErrorsNameTheImage) {
  struct Case {
    uint32_t error;
    const char* text;
  } cases[] = {
      {kOddiTexNotPowerOfTwo, "Texture error: texture width and height are not powers of two, tex"},
      {kOddiTexTooLarge, "Texture error: texture width or height is too large, tex"},
      {77, "ODDI can't create texture: unknown error, tex"},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so the texts compared are from this load only.
    Boxes boxes;
    rec().script.textureError = c.error;
    tTextureLoader loader;
    EXPECT_EQ(LoadOne(Picture("tex", 2, 2), loader), 0u);  // handled, no texture
    EXPECT_EQ(boxes.texts, std::vector<std::string>{c.text});
    // A failed creation must not leave an entry under the image's name.
    EXPECT_EQ(g_Inventory.GetSection(INVTEX)->Count(), 0);
  }
}

TEST_F(TextureLoader, MipLevelsAreFilledFromHalvedImages) {
  tTextureLoader loader;
  loader.converter->mipMaps = 1;
  auto r = Picture("mip", 4, 2, {0x000000, 0xFFFFFF});
  EXPECT_EQ(LoadOne(r, loader), 0u);
  // The shorter side, 2, allows two levels: 4 x 2 and 2 x 1.
  EXPECT_EQ(Creates(), std::vector<std::string>{"Texture.Create 4 2 32 2 0"});
  auto* t = Find<tTexture>(INVTEX, "mip");
  ASSERT_NE(t, nullptr);
  auto* level1 = static_cast<const uint32_t*>(t->GetDriverTexture()->Lock(1));
  // Blocks of black, white / black, white: 5/8 black + 3/8... channel (0*5+255+0+255)>>3 = 63.
  EXPECT_EQ(level1[0], 0xFF3F3F3Fu);
}

TEST_F(TextureLoader, CollisionKeepsTheFirstAndWarns) {
  platform::LogCapture log;
  tTextureLoader loader;
  loader.collisionCheck = 1;
  LoadOne(Picture("twice", 2, 2), loader);
  // The second picture has another size, so the width of 2 checked below shows which of the two
  // was kept.
  LoadOne(Picture("twice", 4, 4), loader);
  EXPECT_EQ(g_Inventory.GetSection(INVTEX)->Count(), 1);
  EXPECT_EQ(Find<tTexture>(INVTEX, "twice")->GetDriverTexture()->GetWidth(), 2u);
  EXPECT_EQ(log.CountContaining("Opal3D warning: Texture collision: 'twice'\n"), 1);
}

TEST_F(TextureLoader, UpdateWithAnotherSizeOnlyWarns) {
  platform::LogCapture log;
  tTextureLoader loader;
  LoadOne(Picture("sized", 2, 2), loader);
  tTrueColourImage other;
  other.Allocate(4, 4);
  other.Fill(0xFFFFFFFF);
  auto* t = Find<tTexture>(INVTEX, "sized");
  tImageConverter converter;
  converter.UpdateTexture(&other, t);
  // A 4 x 4 image does not fit the 2 x 2 texture, so nothing is copied: the first texel must not
  // have turned white.
  EXPECT_EQ(log.CountContaining("Opal3D warning: tImageConverter::UpdateTexture() src size != dest size.\n"), 1);
  EXPECT_NE(static_cast<const uint32_t*>(t->GetDriverTexture()->Lock(0))[0], 0xFFFFFFFFu);
}
