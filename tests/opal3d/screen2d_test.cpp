// The shared 2-D state: the tile-size rule and the clip rectangle.
#include <gtest/gtest.h>

#include <cmath>

#include "screen2d_fixture.h"

using namespace opal3d;

class ScreenState2D : public Screen2DTest {};
class ClipScreenQuad : public Screen2DTest {};

// A span rounds up to the next power of two when that wastes fewer than 8 pixels, and otherwise
// takes the power below. 121 fits a 128 texture with 7 spare, while 120 would leave 8 and so gets
// 64. Spans under 32 take a 32 texture whatever the waste, unless the span is itself a power of
// two.
TEST_F(ScreenState2D, TileSizeFollowsTheRule) {
  struct Case {
    // The pixels covered are fewer than the texture's side only when the tile is padded: 124
    // pixels in a 128 texture leave 4 unused.
    int span, maximum, texture, covered;
  };
  for (const Case& c : {
           // A 640 x 480 picture at maximum 256: columns 256, 256, 128; rows 256, 128, 64, 32.
           Case{640, 256, 256, 256},
           Case{384, 256, 256, 256},
           Case{128, 256, 128, 128},
           Case{480, 256, 256, 256},
           Case{224, 256, 128, 128},
           Case{96, 256, 64, 64},
           Case{32, 256, 32, 32},
           // 100 pixels: 64, 32 and 4 (4 is a power of two); 124 rounds up to one 128 tile.
           Case{100, 256, 64, 64},
           Case{36, 256, 32, 32},
           Case{4, 256, 4, 4},
           Case{124, 256, 128, 124},
           // Under 32: a 32 texture.
           Case{20, 256, 32, 20},
           Case{31, 256, 32, 31},
           // The 8-pixel rule on both sides of its boundary.
           Case{121, 256, 128, 121},
           Case{120, 256, 64, 64},
           Case{249, 512, 256, 249},
           Case{248, 512, 128, 128},
           // At and above the maximum.
           Case{256, 256, 256, 256},
           Case{300, 256, 256, 256},
           Case{9000, 64, 64, 64},
           // Nothing left.
           Case{0, 256, 0, 0},
       }) {
    const tTileStep step = TileSize(c.span, c.maximum);
    EXPECT_EQ(step.texture, c.texture) << c.span << " at " << c.maximum;
    EXPECT_EQ(step.span, c.covered) << c.span << " at " << c.maximum;
  }
}

// The driver's limit is rounded down to a power of two, 200 to 128 and 1000 to 512, and held to at
// most 16384.
TEST_F(ScreenState2D, MaximumTileIsAPowerOfTwoWithinTheDriverAndTheCap) {
  struct Case {
    uint32_t reported;
    int side;
  };
  for (const Case& c : {Case{256, 256}, Case{200, 128}, Case{1000, 512}, Case{65536, 16384}, Case{1, 1}}) {
    // The limit changes while the driver is running, so it has to be asked for on each call; a
    // value kept from start-up would fail here.
    rec().script.maxTextureSize = c.reported;
    EXPECT_EQ(MaxScreenTileSize(), c.side) << c.reported;
  }
}

namespace {

// Corners run top left, top right, bottom right, bottom left, and t[i] belongs to p[i].
struct Quad {
  Vec3 p[4];
  Vec2 t[4];
};

// x0..x1 by y0..y1 on screen with u 0..1 and v 0..1.
Quad MakeQuad(float x0, float y0, float x1, float y1) {
  return Quad{{{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
}

}  // namespace

TEST_F(ClipScreenQuad, CutsEachSideAndDropsWhatIsLeftOutside) {
  const uint32_t colours[4] = {1, 2, 3, 4};
  {
    Quad q = MakeQuad(-50, -50, 50, 50);
    EXPECT_TRUE(opal3d::ClipScreenQuad(q.p, q.t, colours)) << "clipping off";
    EXPECT_EQ(q.p[0].x, -50);
  }
  SetClipRect2D(100, 100, 199, 199);  // columns and rows 100..199: edges 100 and 200
  struct Case {
    const char* what;
    Quad in;
    bool drawn;
    // Dropped quads leave these at zero, since their corners are not looked at.
    float left = 0, right = 0, top = 0, bottom = 0, u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  };
  // Texture coordinates move in proportion to the cut. Columns 80..160 cut at 100 lose 20 of 80,
  // so u starts at 0.25; rows 180..220 cut at 200 keep half, so v ends at 0.5. Quads with no width
  // or height are dropped rather than cut, as they have no extent to divide by.
  for (const Case& c : {
           Case{"inside", MakeQuad(120, 120, 180, 180), true, 120, 180, 120, 180, 0, 1, 0, 1},
           Case{"wholly left", MakeQuad(0, 120, 50, 180), false},
           Case{"wholly below", MakeQuad(120, 250, 180, 300), false},
           Case{"cut at a quarter on the left", MakeQuad(80, 120, 160, 180), true, 100, 160, 120, 180, 0.25f, 1, 0, 1},
           Case{"right", MakeQuad(180, 120, 220, 180), true, 180, 200, 120, 180, 0, 0.5f, 0, 1},
           Case{"top", MakeQuad(120, 90, 180, 130), true, 120, 180, 100, 130, 0, 1, 0.25f, 1},
           Case{"bottom", MakeQuad(120, 180, 180, 220), true, 120, 180, 180, 200, 0, 1, 0, 0.5f},
           Case{"zero width across the edge", MakeQuad(100, 90, 100, 130), false},
           Case{"zero height across the edge", MakeQuad(90, 150, 130, 150), false},
       }) {
    // Clipping moves the corners in place, so each case works on a copy.
    Quad q = c.in;
    ASSERT_EQ(opal3d::ClipScreenQuad(q.p, q.t, colours), c.drawn) << c.what;
    if (!c.drawn) continue;
    EXPECT_FLOAT_EQ(q.p[0].x, c.left) << c.what;
    EXPECT_FLOAT_EQ(q.p[3].x, c.left) << c.what;
    EXPECT_FLOAT_EQ(q.p[1].x, c.right) << c.what;
    EXPECT_FLOAT_EQ(q.p[2].x, c.right) << c.what;
    EXPECT_FLOAT_EQ(q.p[0].y, c.top) << c.what;
    EXPECT_FLOAT_EQ(q.p[2].y, c.bottom) << c.what;
    EXPECT_FLOAT_EQ(q.t[0].x, c.u0) << c.what;
    EXPECT_FLOAT_EQ(q.t[1].x, c.u1) << c.what;
    EXPECT_FLOAT_EQ(q.t[0].y, c.v0) << c.what;
    EXPECT_FLOAT_EQ(q.t[3].y, c.v1) << c.what;
  }
  EXPECT_EQ(colours[2], 3u);
  DisableClipRect2D();
  // This quad lies wholly outside the former rectangle, so it is accepted only if clipping is
  // really off.
  Quad q = MakeQuad(0, 0, 10, 10);
  EXPECT_TRUE(opal3d::ClipScreenQuad(q.p, q.t, colours));
}
