// The screen image store on the recording driver: entries and their pixels, the
// sections an image id is looked up in, loading by resolution and as PNG pictures,
// the depth order and clips of a present, and what each change marks dirty.
#include "render/screen_image_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas_art.h"
#include "o3d/png_writer.h"
#include "opal3d/bitmap_font.h"
#include "opal3d/sprite.h"
#include "opal3d/texture.h"
#include "render/screen_quad.h"
#include "store_fixture.h"
#include "support/screen_corners.h"

namespace render_test {
namespace {

using render::DirtyRect;
using render::ScreenImageStore;

constexpr std::uint32_t kWhite[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};

// The base fixture supplies the recording driver, so tests can check logged driver calls as well
// as the store's entries. LoadImage is given bare file names, which the data member's root
// resolves.
class ImageStoreTest : public RecorderEngineTest {
 protected:
  // Loads the canvas art under the tag through a store.
  void LoadArt(ScreenImageStore& store, std::uint32_t tag = 60) {
    data.Write("art.o3d", CanvasArt());
    store.LoadImage("art.o3d", tag);
  }
  // Drains the current dirty buffer without drawing.
  static std::vector<DirtyRect> Dirty(ScreenImageStore& store) {
    std::vector<DirtyRect> out;
    DirtyRect r;
    while (store.dirty().Next(640, 480, &r)) out.push_back(r);
    return out;
  }
  // Presents until the starting full buffers are drawn.
  static void Settle(ScreenImageStore& store) {
    // Two calls, because more than one buffer starts out full. After a single one, a test that
    // expects small rectangles could still meet a full repaint.
    store.Present();
    store.Present();
  }

  ScopedDataRoot data;
};

// Both edges of a quad are rounded and the width is their difference, so neighbours share one
// rounded edge. At 640 the edges 213.33 and 426.67 become 213 and 427, which makes the second quad
// 214 wide; rounding its width by itself would leave a gap. At 800 they become 267 and 533, hence
// 266.
TEST_F(ImageStoreTest, QuadsSharingAnEdgeMeetAtEveryDisplaySize) {
  struct Case {
    std::uint32_t width, height;
    int first_width, second_x, second_width;
  } cases[] = {{640, 480, 213, 213, 214}, {800, 600, 267, 267, 266}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    Start(c.width, c.height);
    ScreenImageStore store(8);
    store.DrawQuad(0.0f, 0.0f, 1.0f / 3, 0.5f, kWhite, 1);
    store.DrawQuad(1.0f / 3, 0.0f, 1.0f / 3, 0.5f, kWhite, 2);
    EXPECT_EQ(store.slot(0)->x, 0);
    EXPECT_EQ(store.slot(0)->drawable->GetWidth(), c.first_width);
    EXPECT_EQ(store.slot(1)->x, c.second_x);
    EXPECT_EQ(store.slot(1)->drawable->GetWidth(), c.second_width);
  }
}

// The first section that knows the id decides what kind of entry is made, and an id found in none
// takes no slot. Both display widths expect the same numbers, because the quad's size and the
// sprite's scale do not follow the display.
TEST_F(ImageStoreTest, DrawImageFindsTextureThenSpriteThenImage) {
  for (std::uint32_t width : {640u, 800u}) {
    SCOPED_TRACE(width);
    Start(width, width * 3 / 4);
    ScreenImageStore store(8);
    LoadArt(store);
    const std::uint32_t colours[4] = {0x80FF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    store.DrawImage(0.1f, 0.1f, 0.5f, 0.5f, Uid("quad4"), colours, 1);
    store.DrawImage(0.1f, 0.1f, 0.05f, 0.1f, Uid("blob"), colours, 2);
    store.DrawImage(0.1f, 0.1f, 0.0f, 0.0f, Uid("pic"), colours, 3);
    store.DrawImage(0.1f, 0.1f, 0.5f, 0.5f, Uid("nothing"), colours, 4);
    ASSERT_EQ(store.used(), 3u);

    // A texture: an owned quad counted in 640 x 480 units whatever the display.
    const render::ScreenImageEntry& texture = *store.slot(0);
    EXPECT_TRUE(texture.owns_drawable);
    EXPECT_NE(dynamic_cast<render::ScreenQuad*>(texture.drawable), nullptr);
    EXPECT_EQ(texture.drawable->GetWidth(), 320);
    EXPECT_EQ(texture.drawable->GetHeight(), 240);
    // A sprite of the inventory: drawn, not owned, scaled from its unscaled 8 x 8 to 32 x 48.
    const render::ScreenImageEntry& sprite = *store.slot(1);
    EXPECT_FALSE(sprite.owns_drawable);
    // A sprite entry holds one colour, so it takes the first of the four corner colours.
    EXPECT_EQ(sprite.colour, 0x80FF0000u);
    EXPECT_FLOAT_EQ(sprite.scale_x, 4.0f);
    EXPECT_FLOAT_EQ(sprite.scale_y, 6.0f);
    // An image: a sprite made of it, owned; no wanted size keeps the scale.
    const render::ScreenImageEntry& image = *store.slot(2);
    EXPECT_TRUE(image.owns_drawable);
    EXPECT_NE(image.sprite, nullptr);
    EXPECT_FLOAT_EQ(image.scale_x, 1.0f);
  }
}

// Both entries point at the same inventory sprite, so the colour has to be kept in the entry and
// applied when that entry is drawn. If it lived in the sprite alone, the blue of the second call
// would show in both places.
TEST_F(ImageStoreTest, TwoEntriesOfOneSpriteKeepTheirColours) {
  ScreenImageStore store(8);
  LoadArt(store);
  const std::uint32_t red[4] = {0xFFFF0000, 0, 0, 0}, blue[4] = {0xFF0000FF, 0, 0, 0};
  store.DrawImage(0.0f, 0.0f, 0.0f, 0.0f, Uid("blob"), red, 1);
  store.DrawImage(0.5f, 0.5f, 0.0f, 0.0f, Uid("blob"), blue, 2);
  rec().ClearLog();
  store.Present();
  const std::vector<Corner> corners = Corners();
  ASSERT_EQ(corners.size(), 8u);
  EXPECT_EQ(corners[0].colour, 0xFFFF0000u);
  EXPECT_EQ(corners[0].x, 0.0f);
  EXPECT_EQ(corners[4].colour, 0xFF0000FFu);
  EXPECT_EQ(corners[4].x, 320.0f);
}

// Screen05.o3d itself is not written in either case, so finding quad4 proves that the name with
// the resolution was tried. An 800 x 600 display asks for the 1280 x 960 variant, not for one of
// its own size.
TEST_F(ImageStoreTest, LoadImageTriesTheResolutionVariantFirst) {
  struct Case {
    std::uint32_t width, height;
    const char* variant;
  } cases[] = {{800, 600, "Screen05_1280_960.o3d"}, {640, 480, "Screen05_640_480.o3d"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    Start(c.width, c.height);
    std::filesystem::remove_all(data.dir().path());
    std::filesystem::create_directories(data.dir().path());
    data.Write(c.variant, CanvasArt());
    ScreenImageStore store(8);
    store.LoadImage("Screen05.o3d", 55);
    auto* texture = static_cast<opal3d::tTexture*>(opal3d::g_Inventory.Find(opal3d::INVTEX, Uid("quad4")));
    ASSERT_NE(texture, nullptr);
    // The object carries the tag given to LoadImage, while the inventory's own loadTag must return
    // to 0, or later loads could pick up 55 as well.
    EXPECT_EQ(texture->GetLoadTag(), 55);
    EXPECT_EQ(opal3d::g_Inventory.loadTag, 0) << "the load tag is put back";
  }
}

// The ending is compared with its case, but the sprite's name is lower-cased. Both files hold the
// same valid PNG bytes, so the name alone makes the difference.
TEST_F(ImageStoreTest, OnlyALowerCasePngEndingMakesAPictureSprite) {
  std::vector<std::uint8_t> png;
  std::string error;
  ASSERT_TRUE(o3d::EncodePng(std::vector<std::uint32_t>(16 * 8, 0xFF336699), 16, 8, {}, &png, &error)) << error;
  data.Write("Title.png", png);
  data.Write("Other.PNG", png);
  ScreenImageStore store(8);
  store.LoadImage("Other.PNG", 60);
  store.LoadImage("Title.png", 60);
  const std::uint32_t sprites = opal3d::g_Inventory.FindSection("INVSPR");
  EXPECT_EQ(opal3d::g_Inventory.Find(sprites, Uid("other")), nullptr) << "an upper-case ending is an art file";
  auto* title = static_cast<opal3d::tSprite*>(opal3d::g_Inventory.Find(sprites, Uid("title")));
  ASSERT_NE(title, nullptr) << "named by the lower-cased base name";
  EXPECT_EQ(title->GetLoadTag(), 60);
  EXPECT_EQ(title->GetDesignWidth(), 640);
  EXPECT_EQ(title->GetMaterial()->GetShader()->GetShaderOption(4), 1u);
}

// The arguments run top, left, bottom, right: 0.1 x 480 = 48, 0.2 x 640 = 128, 0.3 x 480 = 144 and
// 0.4 x 640 = 256.
TEST_F(ImageStoreTest, SetClipTakesTheVerticalEdgeFirstAndTruncates) {
  ScreenImageStore store(8);
  store.DrawQuad(0.0f, 0.0f, 1.0f, 1.0f, kWhite, 7);
  store.SetClip(7, 0.1f, 0.2f, 0.3f, 0.4f);
  const render::ScreenImageEntry& e = *store.slot(0);
  EXPECT_TRUE(e.clipped);
  EXPECT_EQ(e.clip_top, 48);
  EXPECT_EQ(e.clip_left, 128);
  EXPECT_EQ(e.clip_bottom, 144);
  EXPECT_EQ(e.clip_right, 256);

  // Present draws it within the dirty rectangle and its own clip, and nothing outside.
  Settle(store);
  // The marked corner is 160 x 120 and reaches the driver widened to 162 x 122. That is nearer
  // than the entry's own right 256 and bottom 144, while the entry's left 128 and top 48 lie
  // inside it, so the clip takes two sides from each rectangle.
  store.MarkDirty(0.0f, 0.0f, 0.25f, 0.25f);
  rec().ClearLog();
  store.Present();
  EXPECT_EQ(rec().Count("Context.SetClipRect2D 128 48 162 122"), 1);
}

// Present sorts the slot table itself, so the order can be read back from the slots, and an index
// held across a Present may then name another entry. Keys 4 and 2 share depth 1; key 4 sits in
// slot 0 and key 2 in slot 1, so 4 comes first although it was added later.
TEST_F(ImageStoreTest, PresentDrawsByDepthLargestFirstKeepingSlotOrderOfEquals) {
  ScreenImageStore store(8);
  store.DrawQuad(0.0f, 0.0f, 0.1f, 0.1f, kWhite, 1);
  store.DrawQuad(0.0f, 0.0f, 0.1f, 0.1f, kWhite, 2);
  store.DrawQuad(0.0f, 0.0f, 0.1f, 0.1f, kWhite, 3);
  store.Remove(1);
  store.DrawQuad(0.0f, 0.0f, 0.1f, 0.1f, kWhite, 4);  // takes the freed slot 0
  store.SetDepth(3, 2.0f);
  store.SetDepth(2, 1.0f);
  store.SetDepth(4, 1.0f);
  store.Present();
  std::vector<std::uint32_t> keys;
  for (std::uint32_t i = 0; i < store.used(); ++i) keys.push_back(store.slot(i)->key);
  EXPECT_EQ(keys, (std::vector<std::uint32_t>{3, 4, 2}));
}

// Whatever 2D depth the scene left (a player's name label sets its own), the layer draws
// its texts and sprites at the near plane, in front of the scene, and gives the depth back.
TEST_F(ImageStoreTest, TheLayerDrawsInFrontOfTheSceneWhateverDepthItLeft) {
  ScreenImageStore store(8);
  LoadArt(store);
  Settle(store);
  store.DrawText(0.1f, 0.1f, "A A", Uid("tiny"), 0xFFFFFFFF, 1);
  store.DrawImage(0.5f, 0.5f, 0.0f, 0.0f, Uid("blob"), kWhite, 2);
  OddiRenderContext* rc = opal3d::GetRenderContext();
  ASSERT_NE(rc, nullptr);
  const float scene_depth = rc->GetFarPlane() * 0.5f;
  opal3d::SetScreenDepth(scene_depth);
  oddirec::Instance().ClearLog();
  store.Present();
  const std::vector<support::ScreenCorner> corners = support::RecordedScreenCorners();
  // At least two quads must have been recorded, or the loop below would pass without checking
  // anything.
  ASSERT_GE(corners.size(), 8u);
  for (const auto& c : corners) EXPECT_FLOAT_EQ(c.z, rc->GetNearPlane());
  EXPECT_EQ(opal3d::GetScreenDepth(), scene_depth);
  opal3d::ResetScreenState2D();
}

// A mark reaches one pixel past the entry and is cut off at the display's edge: 0.25 x 640 = 160
// ends at 161, and the left side stays at 0.
TEST_F(ImageStoreTest, ChangesMarkWhatTheyCover) {
  ScreenImageStore store(8);
  Settle(store);
  store.DrawQuad(0.0f, 0.0f, 0.25f, 0.25f, kWhite, 1);
  EXPECT_EQ(Dirty(store), (std::vector<DirtyRect>{{0, 0, 161, 121}}));
  store.dirty().Swap();
  store.dirty().Swap();

  // Move: the old and the new rectangle; SetDepth and SetClip: nothing.
  store.Move(1, 0.5f, 0.5f);
  // Neither call leaves a mark, so a new depth or clip shows once something else marks the area.
  store.SetDepth(1, 3.0f);
  store.SetClip(1, 0.0f, 0.0f, 1.0f, 1.0f);
  // The quad now covers 320 to 480 by 240 to 360, plus the margin. Its old place is marked too, or
  // its former image would stay on the screen.
  EXPECT_EQ(Dirty(store), (std::vector<DirtyRect>{{319, 239, 481, 361}, {0, 0, 161, 121}}));
  EXPECT_EQ(store.slot(0)->x, 320);

  // A triangle marks the whole display; so does Clear.
  store.dirty().Swap();
  store.dirty().Swap();
  const float points[9] = {0.1f, 0.1f, 0, 0.2f, 0.1f, 0, 0.1f, 0.2f, 0};
  store.DrawTriangle(points, kWhite, 2);
  EXPECT_TRUE(store.dirty().current().full);
}

// Either condition is enough for a full repaint. In the OpenGL case the flag stays 1, so the
// device overrides the setting without changing it.
TEST_F(ImageStoreTest, WithoutDirtyRectanglesOrOnAnOpenGLDeviceEveryPresentRepaintsAll) {
  struct Case {
    const char* name;
    std::uint32_t kind;
    std::uint8_t use_dirty;
  } cases[] = {{"dirty rectangles off", kOddiKindSoftware, 0}, {"a device that keeps no frame", kOddiKindOpenGL, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(640, 480, c.kind);
    ScreenImageStore store(8);
    store.SetUseDirtyRects(c.use_dirty);
    Settle(store);
    store.MarkDirty(0.0f, 0.0f, 0.01f, 0.01f);
    rec().ClearLog();
    store.Present();
    EXPECT_EQ(rec().Count("Context.SetClipRect2D 0 0 640 480"), 1);
    EXPECT_EQ(store.use_dirty_rects(), c.use_dirty) << "the stored flag is kept";
  }
}

TEST_F(ImageStoreTest, AFullSlotTableDropsTheEntryAndFreesItsDrawable) {
  const int live_before = render::ScreenQuad::LiveCount();
  {
    ScreenImageStore store(2);
    // The third quad gets no slot, so no entry would delete its drawable later; the live count
    // must rise by 2, not 3.
    for (std::uint32_t key = 1; key <= 3; ++key) store.DrawQuad(0.0f, 0.0f, 0.1f, 0.1f, kWhite, key);
    EXPECT_EQ(store.dropped(), 1u);
    EXPECT_EQ(store.used(), 2u);
    EXPECT_EQ(render::ScreenQuad::LiveCount(), live_before + 2);
  }
  EXPECT_EQ(render::ScreenQuad::LiveCount(), live_before);
}

// The sprite entry borrows its sprite from the inventory and the text entry uses a font from it.
// Both must go before the tag's objects are freed, or the next Present would follow dangling
// pointers. Slots 0 and 1 are emptied without moving the quad out of slot 2.
TEST_F(ImageStoreTest, ReleasingATagRemovesTheEntriesDrawingFromItFirst) {
  ScreenImageStore store(8);
  LoadArt(store, 61);
  store.DrawImage(0.0f, 0.0f, 0.0f, 0.0f, Uid("blob"), kWhite, 1);
  store.DrawText(0.0f, 0.0f, "A A", Uid("tiny"), 0xFFFFFFFF, 2);
  store.DrawQuad(0.0f, 0.0f, 0.1f, 0.1f, kWhite, 3);
  ASSERT_EQ(store.used(), 3u);
  store.ReleaseImages(61);
  EXPECT_EQ(store.slot(0), nullptr);
  EXPECT_EQ(store.slot(1), nullptr);
  EXPECT_NE(store.slot(2), nullptr) << "a plain quad draws from nothing released";
  EXPECT_EQ(opal3d::g_Inventory.Find(opal3d::INVTEX, Uid("quad4")), nullptr);
  store.Present();  // nothing left refers to a freed object
}

TEST_F(ImageStoreTest, TextEntriesAreMeasuredAndCapped) {
  ScreenImageStore store(8);
  LoadArt(store);
  float w = 0, h = 0;
  store.GetTextSize("A A", Uid("tiny"), &w, &h);
  EXPECT_FLOAT_EQ(w, 8.0f / 640);
  EXPECT_FLOAT_EQ(h, 8.0f / 480);
  store.DrawText(0.5f, 0.5f, "", Uid("tiny"), 0xFFFFFFFF, 1);
  store.DrawText(0.5f, 0.5f, "A", Uid("missing"), 0xFFFFFFFF, 2);
  EXPECT_EQ(store.used(), 0u) << "an empty text or a missing font makes no entry";

  // Text is cut at 1023 characters, 3 pixels for each A here. GetTextSize applies the same limit,
  // so a measured width agrees with the drawn one.
  const std::string long_text(5000, 'A');
  store.DrawText(0.0f, 0.0f, long_text.c_str(), Uid("tiny"), 0xFFFFFFFF, 3);
  ASSERT_EQ(store.used(), 1u);
  EXPECT_EQ(store.slot(0)->drawable->GetWidth(), 3 * 1023);
  store.GetTextSize(long_text.c_str(), Uid("tiny"), &w, &h);
  EXPECT_FLOAT_EQ(w, 3.0f * 1023 / 640);
}

}  // namespace
}  // namespace render_test
