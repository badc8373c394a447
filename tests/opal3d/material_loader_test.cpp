/*
 * Builds art files in memory with the o3d writers, loads them through the real chunk loaders and
 * checks the materials and images that end up in the inventory. Material tests go through
 * LoadMaterial with the default loaders; image tests pass their own null-terminated loader list to
 * choose depth and target section. Loaded objects belong to the inventory, and Find returns the
 * first of a name, so a test that loads one name twice clears the section in between.
 */
#include <cfenv>
#include <gtest/gtest.h>

#include "art_fixture.h"

using namespace opal3d;

namespace {

class MaterialLoader : public ArtTest {
 protected:
  tMaterial* LoadMaterial(const o3d::MaterialRecord& m, bool withKeyedTexture = false) {
    auto bytes = ArtFile([&](o3d::ChunkWriter& w) {
      if (withKeyedTexture) {
        auto r = Picture("keyed", 2, 2);
        r.flags = 1;
        // Goes in ahead of the material, so that INVTEX already holds the texture when the
        // material naming it is read.
        o3d::WriteImageChunk(w, 0x3010, r);
      }
      o3d::WriteMaterialChunk(w, m);
    });
    EXPECT_EQ(LoadExact(bytes, DefaultLoaderList()), 0u);
    return Find<tMaterial>(INVMAT, m.name.c_str());
  }
  static uint32_t Colour(tMaterial* m) {
    uint32_t c = 0;
    return *m->GetShader()->GetColour(&c);
  }
  static std::pair<uint32_t, uint32_t> Blend(tMaterial* m) {
    uint32_t s, d;
    m->GetShader()->GetBlendFactors(&s, &d);
    return {s, d};
  }
};

}  // namespace

// File codes start at 1 and shader codes at 0, so 8 becomes 7. Codes outside 1 to 11, such as 0
// and 12, fall back to shader code 1.
TEST(BlendFactors, FileCodesMapToShaderCodes) {
  struct Case {
    uint32_t file, shader;
  } cases[] = {{1, 0}, {2, 1}, {3, 2}, {7, 6}, {8, 7}, {11, 10}, {0, 1}, {12, 1}};
  for (const Case& c : cases) EXPECT_EQ(BlendFactorFromFile(c.file), c.shader) << c.file;
}

TEST_F(MaterialLoader, TransparencyTwentyFiveGivesAlpha191InEitherRoundingMode) {
  for (int mode : {FE_TONEAREST, FE_TOWARDZERO}) {
    std::fesetround(mode);
    // Both passes load a material called "glass"; without this, Find would return the one from the
    // first pass and the second rounding mode would go untested.
    g_Inventory.ClearSection(INVMAT);
    o3d::MaterialRecord m{"glass"};
    m.colour = 0x102030;
    m.transparency = 25.0f;
    tMaterial* mat = LoadMaterial(m);
    ASSERT_NE(mat, nullptr);
    // 75 per cent of 255 is 191.25, which is 191 = 0xBF whether rounded or cut.
    EXPECT_EQ(Colour(mat), 0xBF102030u);
  }
  std::fesetround(FE_TONEAREST);
}

TEST_F(MaterialLoader, InvisibleOnKeyedTextureBecomesOpaqueCutOut) {
  o3d::MaterialRecord m{"cutout"};
  m.texture = "keyed";
  m.transparency = 100.0f;
  m.blend = std::make_pair(6u, 7u);
  tMaterial* mat = LoadMaterial(m, true);
  ASSERT_NE(mat, nullptr);
  // Full transparency would hide the surface, so with a keyed texture the material is made opaque
  // instead: the pair {6, 7} from the file gives way to {1, 0} and the alpha becomes 0xFF.
  EXPECT_EQ(Blend(mat), (std::pair<uint32_t, uint32_t>{1, 0}));
  EXPECT_EQ(mat->GetShader()->GetShaderOption(4), 1u);
  EXPECT_EQ(Colour(mat), 0xFFFFFFFFu);
  EXPECT_EQ(mat->GetTexture(), Find<tTexture>(INVTEX, "keyed"));
}

TEST_F(MaterialLoader, BlendPairsFlagsAndTextureFallback) {
  // In the last case 0x05 sets both mode bits and mode 1 results, as 0x04 gives without 0x01 in
  // the copy test, so 0x04 wins over 0x01. Bit 0x10 turns the switch on and 0x08 sets option 2.
  struct Case {
    const char* name;
    uint32_t flags;
    std::pair<uint32_t, uint32_t> blend;  // shader codes written
    uint32_t mode, switchOn, option2;
  } cases[] = {
      {"add", 0, {1, 1}, 0, 0, 0},
      {"alpha", 0x01, {6, 7}, 3, 0, 0},
      {"both", 0x05 | 0x10 | 0x08, {1, 0}, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    o3d::MaterialRecord m{c.name, c.flags};
    m.blend = c.blend;
    tMaterial* mat = LoadMaterial(m);
    ASSERT_NE(mat, nullptr);
    EXPECT_EQ(Blend(mat), c.blend);
    EXPECT_EQ(mat->GetShader()->GetShaderMode(), c.mode);
    EXPECT_EQ(mat->GetShader()->GetShaderSwitch(), c.switchOn);
    EXPECT_EQ(mat->GetShader()->GetShaderOption(2), c.option2);
    EXPECT_EQ(mat->GetTexture(), nullptr);  // no textures loaded
  }
  // An unknown texture name takes slot 0 once there is one.
  o3d::MaterialRecord m{"fallback"};
  m.texture = "missing";
  // The keyed texture is loaded only now, because the null-texture checks in the loop need INVTEX
  // to be empty.
  tMaterial* mat = LoadMaterial(m, true);
  EXPECT_EQ(mat->GetTexture(), Find<tTexture>(INVTEX, "keyed"));
}

TEST_F(MaterialLoader, CopyTakesEverythingButTheName) {
  o3d::MaterialRecord m{"orig", 0x10 | 0x04};
  m.colour = 0x445566;
  m.blend = std::make_pair(6u, 7u);
  m.texture = "keyed";
  tMaterial* orig = LoadMaterial(m, true);
  // Set by hand after loading, so the copy is shown to carry options beyond those the file flags
  // gave. The texture is shared between the two materials, not duplicated.
  orig->GetShader()->SetShaderOption(1u << 20, 1);
  tMaterial copy(*orig);
  EXPECT_STREQ(copy.GetName(), "");
  EXPECT_EQ(copy.GetTexture(), orig->GetTexture());
  EXPECT_EQ(Colour(&copy), 0xFF445566u);
  EXPECT_EQ(Blend(&copy), (std::pair<uint32_t, uint32_t>{6, 7}));
  EXPECT_EQ(copy.GetShader()->GetShaderMode(), 1u);
  EXPECT_EQ(copy.GetShader()->GetShaderSwitch(), 1u);
  EXPECT_EQ(copy.GetShader()->GetShaderOption(1u << 20), 1u);
}

TEST_F(MaterialLoader, ImageChunksFlagsAndAlphaPlanes) {
  tImageLoader loader32;
  tImageLoader loader8;
  loader8.bits = 8;
  auto keyed = Picture("k", 2, 1);
  keyed.flags = 1;
  auto onebit = Picture("o", 2, 1);
  onebit.flags = 2;
  auto withAlpha = Picture("a", 2, 1);
  withAlpha.alpha = {0, 128};
  auto bytes = ArtFile([&](o3d::ChunkWriter& w) {
    for (auto* r : {&keyed, &onebit, &withAlpha}) o3d::WriteImageChunk(w, 0x3040, *r);
  });
  tInventoryLoader* list32[] = {&loader32, nullptr};
  ASSERT_EQ(LoadExact(bytes, list32), 0u);
  auto* k = Find<tImage>(INVIMG, "k");
  EXPECT_EQ(k->keyEnabled, 1);
  EXPECT_EQ(k->colourKey, 0u);
  EXPECT_EQ(Find<tImage>(INVIMG, "o")->alphaDepth, 1);
  auto* a = Find<tImage>(INVIMG, "a");
  EXPECT_EQ(a->alphaUsed, 1);
  EXPECT_EQ(a->GetPixel(0, 0), 0x00FF0000u);
  EXPECT_EQ(a->GetPixel(1, 0), 0x8000FF00u);
  // The same names are loaded again at 8 bits, and Find would otherwise return the 32-bit images.
  // The pointers k and a are dead from here on.
  g_Inventory.ClearSection(INVIMG);
  tInventoryLoader* list8[] = {&loader8, nullptr};
  ASSERT_EQ(LoadExact(bytes, list8), 0u);
  auto* p = Find<tImage>(INVIMG, "a");
  EXPECT_EQ(p->GetBitsPerPixel(), 8);
  // An 8-bit image has no alpha byte, so a fully transparent pixel is marked by its index; alpha
  // 128 leaves index 1 as it was.
  EXPECT_EQ(p->GetPixels()[0], 255);  // alpha 0 takes index 255
  EXPECT_EQ(p->GetPixels()[1], 1);
}

TEST_F(MaterialLoader, AlphaBeforePixelsIsOverwritten) {
  tImageLoader loader;
  auto bytes = ArtFile([&](o3d::ChunkWriter& w) {
    w.BeginChunk(0x3040);
    w.String("order");
    w.U32(0), w.U16(1), w.U16(1), w.U16(0);
    // Written by hand because WriteImageChunk offers no choice of order. Each EndChunk closes the
    // innermost open chunk, and the last one closes the image. The pixel chunk writes whole pixels
    // with alpha 0xFF, so the alpha 0 that came earlier is lost.
    w.BeginChunk(0x3011), w.U8(1), w.U8(2), w.U8(3), w.EndChunk();
    w.BeginChunk(0x3013), w.U8(0), w.EndChunk();
    w.BeginChunk(0x3012), w.U8(0), w.EndChunk();
    w.EndChunk();
  });
  tInventoryLoader* list[] = {&loader, nullptr};
  ASSERT_EQ(LoadExact(bytes, list), 0u);
  EXPECT_EQ(Find<tImage>(INVIMG, "order")->GetPixel(0, 0), 0xFF010203u);
}

TEST_F(MaterialLoader, SubChunksApplyInTheirOrder) {
  // A 1 x 1 image's palette (P, colour 01 02 03), pixel (X) and alpha (A, 0x40) chunks
  // in several orders; a second palette (Q, 09 09 09) or pixel chunk comes later.
  struct Case {
    const char* order;
    uint32_t pixel;
  };
  // A pixel chunk turns indices into colours with the palette of that moment. A palette that
  // follows therefore recolours nothing (PXQ), a second pixel chunk uses the new palette (PXQX),
  // and it also resets the alpha (PXAX).
  for (const Case& c : {Case{"PAX", 0xFF010203u}, Case{"PXA", 0x40010203u}, Case{"PXAQ", 0x40010203u},
                        Case{"PXQ", 0xFF010203u}, Case{"PXAX", 0xFF010203u}, Case{"PXQX", 0xFF090909u}}) {
    SCOPED_TRACE(c.order);
    tImageLoader loader;
    auto bytes = ArtFile([&](o3d::ChunkWriter& w) {
      w.BeginChunk(0x3040);
      w.String("order");
      w.U32(0), w.U16(1), w.U16(1), w.U16(0);
      // Each letter opens exactly one chunk, which the shared EndChunk closes; a letter other than
      // P, Q, X or A would close the image chunk instead.
      for (const char* k = c.order; *k; ++k) {
        const uint8_t shade = *k == 'Q' ? 9 : 0;
        if (*k == 'P' || *k == 'Q') w.BeginChunk(0x3011), w.U8(shade ? 9 : 1), w.U8(shade ? 9 : 2), w.U8(shade ? 9 : 3);
        if (*k == 'X') w.BeginChunk(0x3012), w.U8(0);
        if (*k == 'A') w.BeginChunk(0x3013), w.U8(0x40);
        w.EndChunk();
      }
      w.EndChunk();
    });
    tInventoryLoader* list[] = {&loader, nullptr};
    ASSERT_EQ(LoadExact(bytes, list), 0u);
    EXPECT_EQ(Find<tImage>(INVIMG, "order")->GetPixel(0, 0), c.pixel);
    g_Inventory.ClearSection(INVIMG);
  }
}

TEST_F(MaterialLoader, WriterRecordsRoundTripThroughTheLoaders) {
  auto record = o3d::Quantise("round", 1, 3, 2, {0xFF112233, 0x00000000, 0x80445566, 0xFF112233, 0xFF778899, 0xFF000000});
  o3d::MaterialRecord m{"mat", 0x10};
  m.colour = 0xABCDEF;
  m.texture = "round";
  m.blend = std::make_pair(6u, 7u);
  auto bytes = ArtFile([&](o3d::ChunkWriter& w) {
    o3d::WriteImageChunk(w, 0x3040, record);
    o3d::WriteMaterialChunk(w, m);
  });
  tImageLoader images;
  // Only the image loader is listed, so the material chunk has to be passed over without failing
  // the load.
  tInventoryLoader* list[] = {&images, nullptr};
  ASSERT_EQ(LoadExact(bytes, list), 0u);
  auto* img = Find<tImage>(INVIMG, "round");
  ASSERT_NE(img, nullptr);
  const uint32_t expect[] = {0xFF112233, 0x00000000, 0x80445566, 0xFF112233, 0xFF778899, 0xFF000000};
  for (int i = 0; i < 6; ++i) {
    uint32_t p = img->GetPixel(i % 3, i / 3);
    // For a transparent pixel only the alpha has to survive, since its colour is never seen.
    // Opaque black, the last pixel, must come back whole although the key is enabled.
    if ((expect[i] >> 24) == 0) EXPECT_EQ(p >> 24, 0u);
    else EXPECT_EQ(p, expect[i]) << i;
  }
  EXPECT_EQ(img->keyEnabled, 1);
}
