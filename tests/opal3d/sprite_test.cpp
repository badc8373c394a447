// Sprites against the recording driver: tiles, edge extension, scaling, blending,
// depth and the colour-key option.
#include <gtest/gtest.h>

#include <cstring>

#include "opal3d/render_state.h"
#include "opal3d/sprite.h"
#include "screen2d_fixture.h"

using namespace opal3d;

namespace {

// A 32-bit picture whose every pixel names its place.
std::unique_ptr<tTrueColourImage> Numbered(int w, int h) {
  // Alpha is opaque, x starts at bit 8 and y at bit 0: pixel (29, 19) is 0xFF001D13.
  auto image = std::make_unique<tTrueColourImage>();
  image->Allocate(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image->SetPixel(x, y, 0xFF000000u | uint32_t(x) << 8 | uint32_t(y));
  return image;
}

// Texel (x, row) of a 32-bit driver texture; row 0 is the first row in memory.
uint32_t Texel(tTexture* texture, int x, int row) {
  // Rows are stepped by the pitch the driver reports, which is in bytes and need not equal width *
  // 4. Valid only for 32-bit textures, as each texel is taken as four bytes.
  OddiTexture* d = texture->GetDriverTexture();
  const auto* memory = static_cast<const uint8_t*>(d->Lock(0));
  const OddiLockInfo* info = nullptr;
  d->GetLockInfo(&info);
  uint32_t v = 0;
  std::memcpy(&v, memory + static_cast<size_t>(row) * info->pitch + static_cast<size_t>(x) * 4, 4);
  d->Unlock(0);
  return v;
}

}  // namespace

class Sprite : public Screen2DTest {};

// Each side is cut into power-of-two pieces, largest first and none above 256: 640 = 256 + 256 +
// 128 and 480 = 256 + 128 + 64 + 32. That gives 3 columns by 4 rows, or 12 tiles.
TEST_F(Sprite, A640By480PictureMakesTwelveTilesWithTheirQuads) {
  auto image = Numbered(640, 480);
  tSprite sprite(*image, nullptr, 640, 480, nullptr);
  ASSERT_EQ(sprite.GetTileCount(), 12);
  struct Span {
    int at, covered, side;
  };
  const Span columns[] = {{0, 256, 256}, {256, 256, 256}, {512, 128, 128}};
  const Span rows[] = {{0, 256, 256}, {256, 128, 128}, {384, 64, 64}, {448, 32, 32}};
  // Tiles are numbered down a whole column of spans before the next column starts, so the outer
  // loop must be the columns: tile 4 is the first one at x = 256.
  int tile = 0;
  for (const Span& c : columns) {
    for (const Span& r : rows) {
      SCOPED_TRACE(tile);
      OddiTexture* d = sprite.GetTileTexture(tile)->GetDriverTexture();
      EXPECT_EQ(d->GetWidth(), uint32_t(c.side));
      EXPECT_EQ(d->GetHeight(), uint32_t(r.side));
      const tScreenQuad& q = sprite.GetQuad(tile);
      // Image rows count from the bottom; screen rows from the top.
      EXPECT_FLOAT_EQ(q.position[0].x, float(c.at));
      // Corner 0 is the upper left and corner 2 the lower right. The first row span covers image
      // rows 0 to 255 and lands at screen y 224 to 480; the last, at 448 with 32 rows, lands at 0
      // to 32.
      EXPECT_FLOAT_EQ(q.position[0].y, float(480 - (r.at + r.covered)));
      EXPECT_FLOAT_EQ(q.position[2].x, float(c.at + c.covered));
      EXPECT_FLOAT_EQ(q.position[2].y, float(480 - r.at));
      EXPECT_FLOAT_EQ(q.uv[0].y, 0.05f / float(r.side));  // software device: 0.05 texel
      EXPECT_FLOAT_EQ(q.uv[2].x, 1.0f + 0.05f / float(c.side));
      ++tile;
    }
  }
}

TEST_F(Sprite, PaddingRepeatsTheLastRowAndColumn) {
  // 30 x 20 goes into one 32 x 32 texture; the source is 32-bit, then 8-bit.
  auto truecolour = Numbered(30, 20);
  tPalettizedImage paletted;
  paletted.Allocate(30, 20);
  uint32_t palette[256];
  for (int i = 0; i < 256; ++i) palette[i] = 0xFF000000u | uint32_t(i) * 0x010203u;
  paletted.SetPalette(palette);
  // Neighbouring pixels get different palette indices, so a texel copied from the wrong place
  // shows up. The mask keeps the index in range: pixel (29, 19) gives 261, which becomes 5.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) paletted.SetPixel(x, y, uint32_t(x * 7 + y * 3 + 1) & 0xFF);
  for (const tImage* source : {static_cast<const tImage*>(truecolour.get()), static_cast<const tImage*>(&paletted)}) {
    SCOPED_TRACE(source->GetBitsPerPixel());
    tSprite sprite(*source, nullptr, 640, 480, nullptr);
    ASSERT_EQ(sprite.GetTileCount(), 1);
    tTexture* t = sprite.GetTileTexture(0);
    ASSERT_EQ(t->GetDriverTexture()->GetWidth(), 32u);
    ASSERT_EQ(t->GetDriverTexture()->GetHeight(), 32u);
    // The tile is flipped before it becomes a texture: texel row 31 - j holds image row j.
    for (int j = 0; j < 20; ++j) {
      // Image row 0 sits in texel row 31 and image row 19 in texel row 12. For the palettized
      // source GetPixel yields the colour, not the index, so one comparison serves both.
      for (int x = 0; x < 30; ++x) ASSERT_EQ(Texel(t, x, 31 - j), source->GetPixel(x, j)) << x << "," << j;
      // Columns 0 to 29 hold the picture; column 30 repeats column 29.
      EXPECT_EQ(Texel(t, 30, 31 - j), source->GetPixel(29, j)) << "column extension, row " << j;
    }
    // Texel row 11 comes right after the last picture row, 12, and repeats it.
    for (int x = 0; x < 30; ++x) EXPECT_EQ(Texel(t, x, 11), source->GetPixel(x, 19)) << "row extension " << x;
    EXPECT_EQ(Texel(t, 30, 11), source->GetPixel(29, 19)) << "corner";
    // The extension is one texel wide, so column 31 and texel row 10 keep the opaque black fill.
    EXPECT_EQ(Texel(t, 31, 31), 0xFF000000u) << "beyond the extension: the fill";
    EXPECT_EQ(Texel(t, 0, 10), 0xFF000000u);
  }
}

TEST_F(Sprite, ScalingMultipliesSizesAndCorners) {
  auto image = Numbered(64, 32);
  // The design size sets the factor: 640 / 320 and 480 / 240 are both 2, so 64 x 32 becomes 128 x
  // 64.
  tSprite sprite(*image, nullptr, 320, 240, nullptr);  // on a 640 x 480 screen: twice the size
  EXPECT_EQ(sprite.GetDesignWidth(), 320);
  EXPECT_EQ(sprite.GetWidth(), 128);
  EXPECT_EQ(sprite.GetHeight(), 64);
  sprite.Draw();
  // Turning scaling off changes a sprite that already exists, so the factor is applied when sizes
  // are asked for and not fixed at construction.
  SetScreenScaling(0);
  EXPECT_EQ(sprite.GetWidth(), 64);
  EXPECT_EQ(sprite.GetHeight(), 32);
  GetScreenMatrixStack()->Translate(10, 20, 0);
  sprite.Draw();
  // Four corners are recorded per quad: 0 to 3 from the scaled draw and 4 to 7 from the unscaled,
  // translated one. The second runs from (10, 20) to (10 + 64, 20 + 32) = (74, 52).
  const auto corners = Corners();
  ASSERT_EQ(corners.size(), 8u);
  EXPECT_FLOAT_EQ(corners[2].x, 128);
  EXPECT_FLOAT_EQ(corners[2].y, 64);
  EXPECT_FLOAT_EQ(corners[4].x, 10);
  EXPECT_FLOAT_EQ(corners[4].y, 20);
  EXPECT_FLOAT_EQ(corners[6].x, 74);
  EXPECT_FLOAT_EQ(corners[6].y, 52);
  // One texture set and one quad per tile.
  EXPECT_EQ(rec().Count("Context.DrawScreenQuads"), 2);
  EXPECT_EQ(rec().Count("Shader.SetTexture"), 2);
}

TEST_F(Sprite, DepthIsClampedIntoThePlanes) {
  auto image = Numbered(8, 8);
  tSprite sprite(*image, nullptr, 640, 480, nullptr);
  OddiRenderContext* rc = GetRenderContext();
  SetScreenDepth(rc->GetFarPlane() * 10);
  sprite.Draw();
  // Draw writes the clamped value back to the shared screen depth, so later drawing sees it too.
  EXPECT_FLOAT_EQ(GetScreenDepth(), rc->GetFarPlane());
  SetScreenDepth(rc->GetNearPlane() - 1);
  sprite.Draw();
  EXPECT_FLOAT_EQ(GetScreenDepth(), rc->GetNearPlane());
  const auto corners = Corners();
  ASSERT_EQ(corners.size(), 8u);
  EXPECT_FLOAT_EQ(corners[0].z, rc->GetFarPlane());
  EXPECT_FLOAT_EQ(corners[4].z, rc->GetNearPlane());
}

TEST_F(Sprite, ClippedTilesAreSkipped) {
  auto image = Numbered(640, 480);
  tSprite sprite(*image, nullptr, 640, 480, nullptr);
  // The first column spans x 0 to 256 and has four tiles. The other eight start at 256 or further
  // right and must not reach the driver.
  SetClipRect2D(0, 0, 250, 479);  // within the first column of tiles
  sprite.Draw();
  EXPECT_EQ(rec().Count("Context.DrawScreenQuads"), 4);
}

namespace {

o3d::ImageRecord Opaque(const char* name, int w, int h) { return Picture(name, w, h); }

// Gives every pixel alpha 128, which is neither clear nor opaque.
o3d::ImageRecord Translucent(const char* name, int w, int h) {
  o3d::ImageRecord r = Picture(name, w, h);
  r.alpha.assign(static_cast<size_t>(w) * h, 128);
  return r;
}

// The sprite names its material either way; withMaterial decides whether the file also holds one
// of that name. The material chunk goes first, so it is already loaded when the sprite is read.
std::vector<uint8_t> SpriteFile(const o3d::ImageRecord& picture, const char* material, bool withMaterial) {
  return ArtFile([&](o3d::ChunkWriter& w) {
    if (withMaterial) {
      o3d::MaterialRecord m(material);
      m.blend = std::make_pair(1u, 1u);
      o3d::WriteMaterialChunk(w, m);
    }
    o3d::WriteSpriteChunk(w, o3d::SpriteRecord{"logo", 640, 480, material, picture});
  });
}

}  // namespace

TEST_F(Sprite, LoaderBlendsAlphaPicturesWithoutAMaterial) {
  struct Case {
    const char* what;
    bool alpha, material;
    uint32_t source, dest;
  };
  // Alpha blending, factors 6 and 7, is chosen only when the picture has alpha and the file brings
  // no material. A material from the file keeps its own 1 and 1, and an opaque picture without one
  // gets 1 and 0.
  for (const Case& c : {Case{"alpha, no material", true, false, 6, 7}, Case{"alpha, material", true, true, 1, 1},
                        Case{"opaque, no material", false, false, 1, 0}}) {
    SCOPED_TRACE(c.what);
    tMaterialLoader materials;
    tSpriteLoader sprites;
    tInventoryLoader* list[] = {&materials, &sprites, nullptr};
    auto file = SpriteFile(c.alpha ? Translucent("logo", 40, 20) : Opaque("logo", 40, 20), "glass", c.material);
    ASSERT_EQ(LoadExact(file, list), 0u);
    auto* sprite = static_cast<tSprite*>(g_Inventory.Find(sprites.Section(), NameToUid("logo")));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetWidth(), 40);
    // Starting from 99 makes the checks fail if GetBlendFactors writes nothing.
    uint32_t s = 99, d = 99;
    sprite->GetMaterial()->GetShader()->GetBlendFactors(&s, &d);
    EXPECT_EQ(s, c.source);
    EXPECT_EQ(d, c.dest);
    // Each case reuses the same names. A "glass" left over from the second case would be found by
    // the third, which has to run without one.
    g_Inventory.ClearSection(sprites.Section());
    g_Inventory.ClearSection(INVMAT);
  }
}

TEST_F(Sprite, ColourKeyOptionKeysOpaquePicturesAndTheMaterial) {
  tMaterialLoader materials;
  tSpriteLoader sprites;
  // Has to be set before the load, as the key is applied while the textures are made.
  sprites.colourKey = 1;
  tInventoryLoader* list[] = {&materials, &sprites, nullptr};
  ASSERT_EQ(LoadExact(SpriteFile(Opaque("logo", 40, 20), "glass", true), list), 0u);
  auto* sprite = static_cast<tSprite*>(g_Inventory.Find(sprites.Section(), NameToUid("logo")));
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->GetTileTexture(0)->GetDriverTexture()->GetAlphaMode(), kOddiAlphaKey);
  auto* material = Find<tMaterial>(INVMAT, "glass");
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->GetShader()->GetShaderOption(4), 1u);
  // The option has to show both on the material in the inventory and on the one the sprite draws
  // with.
  EXPECT_EQ(sprite->GetMaterial()->GetShader()->GetShaderOption(4), 1u);
}

TEST_F(Sprite, LoaderRefusesAChunkWithoutAPicture) {
  tSpriteLoader sprites;
  tInventoryLoader* list[] = {&sprites, nullptr};
  // The chunk ends after the material name, where the picture should begin.
  auto file = ArtFile([](o3d::ChunkWriter& w) {
    w.BeginChunk(0x3041);
    w.String("logo");
    w.U32(640);
    w.U32(480);
    w.String("");
    w.EndChunk();
  });
  EXPECT_EQ(LoadExact(file, list), 2u);
}
