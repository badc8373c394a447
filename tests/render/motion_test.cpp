// Motion interpolation between the game's transform samples, and the view frustum's
// sphere test.
#include "render/motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using render::MotionInterpolator;
using render::TransformSample;
using render::ViewFrustum;

// Each channel is written to a different component (x to position[0], the angle to angles[1], the
// scale to scale[2]), and the checks read the same three back. The other components keep the
// sample's defaults.
TransformSample Sample(uint32_t time, float x, uint16_t angle = 0, float scale = 1.0f) {
  TransformSample s;
  s.time = time;
  s.position[0] = x;
  s.angles[1] = angle;
  s.scale[2] = scale;
  return s;
}

// One row pushes two samples, evaluates the frames and checks the last result. Evaluation runs 34
// ms behind the render time, so the fraction is (frame - 34 - first.time) / (second.time -
// first.time): frame 1050 between 1000 and 1033 gives 16/33. Below 0 or above 1 it extrapolates.
struct InterpCase {
  const char* label;
  uint32_t flags;
  bool enabled;
  TransformSample first;         // pushed far from the start, so it is taken at once
  TransformSample second;        // pushed next: interpolated towards unless it jumps
  std::vector<uint32_t> frames;  // render times evaluated in order; the last is checked
  float x;
  uint16_t angle;
  float scale;
};

// Scale has to be asked for, because a new interpolator has only position and angles switched on.
constexpr uint32_t kAll = MotionInterpolator::kPosition | MotionInterpolator::kAngles | MotionInterpolator::kScale;
// 16 ms before the 32-bit clock wraps to 0, so a sample 34 ms later has time 18. The fraction
// stays right only if times are subtracted as unsigned values and never compared directly.
constexpr uint32_t kWrapBase = 0xFFFFFFF0u;

// Angles are 16-bit and take the short way round: 65000 to 500 is 1036 steps forward, so halfway
// is 65000 + 518 = 65518, and three quarters is 65777 - 65536 = 241. A channel whose flag is off
// shows the current sample, as do all three when the interpolator is disabled.
TEST(MotionInterpolator, FollowsTheTwoLatestSamples) {
  const InterpCase cases[] = {
      {"the render time 34 ms after the current sample gives it exactly",
       kAll,
       true,
       Sample(1000, 100),
       Sample(1033, 133),
       {1067},
       133.0f,
       0,
       1.0f},
      {"16 ms into a 33 ms tick",
       kAll,
       true,
       Sample(1000, 100),
       Sample(1033, 133),
       {1050},
       100.0f + 33.0f * 16.0f / 33.0f,
       0,
       1.0f},
      {"a jump of 70 units slides",
       kAll,
       true,
       Sample(1000, 100),
       Sample(1033, 170),
       {1050},
       100.0f + 70.0f * 16.0f / 33.0f,
       0,
       1.0f},
      {"a jump of 71 units snaps", kAll, true, Sample(1000, 100), Sample(1033, 171), {1050}, 171.0f, 0, 1.0f},
      {"an angle from 65000 to 500 turns forward through 0, halfway",
       kAll,
       true,
       Sample(1000, 100, 65000),
       Sample(1034, 100, 500),
       {1051},
       100.0f,
       65518,
       1.0f},
      {"three quarters of the way it is past 0",
       kAll,
       true,
       Sample(1000, 100, 65000),
       Sample(1040, 100, 500),
       {1064},
       100.0f,
       241,
       1.0f},
      {"just under five ticks on it still extrapolates",
       kAll,
       true,
       Sample(1000, 100),
       Sample(1033, 133),
       {1067, 1198},
       100.0f + 33.0f * 164.0f / 33.0f,
       0,
       1.0f},
      {"five ticks on, the samples stopped: the output freezes",
       kAll,
       true,
       Sample(1000, 100),
       Sample(1033, 133),
       {1067, 1199},
       133.0f,
       0,
       1.0f},
      {"before the previous sample it extrapolates backwards",
       kAll,
       true,
       Sample(1000, 100),
       Sample(1034, 134),
       {1017},
       83.0f,
       0,
       1.0f},
      {"disabled: the current sample",
       kAll,
       false,
       Sample(1000, 100, 1000, 1.0f),
       Sample(1034, 134, 2000, 2.0f),
       {1051},
       134.0f,
       2000,
       2.0f},
      {"position alone",
       MotionInterpolator::kPosition,
       true,
       Sample(1000, 100, 1000, 1.0f),
       Sample(1034, 134, 2000, 2.0f),
       {1051},
       117.0f,
       2000,
       2.0f},
      {"angles alone",
       MotionInterpolator::kAngles,
       true,
       Sample(1000, 100, 1000, 1.0f),
       Sample(1034, 134, 2000, 2.0f),
       {1051},
       134.0f,
       1500,
       2.0f},
      {"scale alone",
       MotionInterpolator::kScale,
       true,
       Sample(1000, 100, 1000, 1.0f),
       Sample(1034, 134, 2000, 2.0f),
       {1051},
       134.0f,
       2000,
       1.5f},
      {"samples on both sides of the clock's wrap",
       kAll,
       true,
       Sample(kWrapBase, 100),
       Sample(kWrapBase + 34, 134),
       {kWrapBase + 17 + 34},
       117.0f,
       0,
       1.0f},
      {"a frame after the wrap between samples before it",
       kAll,
       true,
       Sample(kWrapBase - 34, 100),
       Sample(kWrapBase, 134),
       {kWrapBase + 34},
       134.0f,
       0,
       1.0f},
  };
  for (const InterpCase& c : cases) {
    MotionInterpolator m;
    // The default distance of 30 would make the 33 units from 100 to 133 a jump, and the sliding
    // rows would then fail.
    m.snap_distance = MotionInterpolator::kPlayerSnapDistance;
    m.flags = c.flags;
    m.enabled = c.enabled;
    m.Push(c.first);
    // The output starts at the origin, so 100 units exceed the snap distance of 70. The row stops
    // here if that fails, since the second push is measured from this output.
    ASSERT_EQ(m.output().time, c.first.time) << c.label;  // it snapped there
    m.Push(c.second);
    TransformSample out;
    // The frames share one interpolator, so an earlier one can influence a later one; only the
    // final result is kept.
    for (uint32_t frame : c.frames) out = m.Evaluate(frame);
    EXPECT_NEAR(out.position[0], c.x, 1e-3f) << c.label;
    // Angles are integers and compared exactly, while position and scale allow for float rounding.
    EXPECT_EQ(out.angles[1], c.angle) << c.label;
    EXPECT_NEAR(out.scale[2], c.scale, 1e-5f) << c.label;
  }
}

TEST(MotionInterpolator, StartsAtTheOriginAndSnapsByItsOwnDistance) {
  MotionInterpolator m;
  EXPECT_EQ(m.flags, MotionInterpolator::kPosition | MotionInterpolator::kAngles);
  EXPECT_TRUE(m.enabled);
  // Evaluating before any push is allowed and gives the origin at scale 1.
  const TransformSample& out = m.Evaluate(500);
  EXPECT_EQ(out.position[0], 0.0f);
  EXPECT_EQ(out.scale[0], 1.0f);
  // The puck's 30 units: 31 away is a jump, 30 slides from the last output.
  m.Push(Sample(1000, 31));
  EXPECT_EQ(m.output().position[0], 31.0f);
  // A second interpolator is needed because the first now stands at 31, and a push to 30 from
  // there would be a move of only 1 unit.
  MotionInterpolator slide;
  slide.Push(Sample(1000, 30));
  // A push within the distance leaves the output alone until the next Evaluate; only the current
  // sample changes.
  EXPECT_EQ(slide.output().position[0], 0.0f);
  EXPECT_EQ(slide.current().position[0], 30.0f);
}

// Centre and radius are in view space, with the eye at the origin and z pointing forward.
struct SphereCase {
  const char* label;
  float x, y, z, r;
  bool visible;
};

// A centre `d` along the inward normal of the plane through the eye and a view edge
// (the edge's half-extent `half` at the near distance 1), at depth `z`.
SphereCase Edge(const char* label, float ex, float ey, float half, float z, float d, bool visible) {
  // The edge point at depth z, and the inward normal of its plane.
  const float px = ex * half * z, py = ey * half * z;
  // The edge runs along (ex * half, ey * half, 1). Its dot product with this vector is -half +
  // half = 0, so the vector is normal to the plane, and its positive z turns it inward.
  const float nx = -ex, ny = -ey, nz = half;
  const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
  // The radius is fixed at 2, so d = -1.9 leaves 0.1 of the sphere inside and d = -2.1 puts it 0.1
  // outside. For the left edge at depth 100 the edge point is x = -20, and d = -2.1 moves the
  // centre to about (-22.06, 0, 99.59).
  return {label, px + nx / len * d, py + ny / len * d, z + nz / len * d, 2.0f, visible};
}

// Touching counts as visible: at the far distance 10040 - 40 is exactly 10000 and passes, while
// 10041 - 40 does not.
TEST(ViewFrustum, SpheresAgainstTheSixPlanes) {
  // Ordered comparisons with NaN are false, so a plain test for "0 or less" would let it through.
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  const float kInf = std::numeric_limits<float>::infinity();
  // The player visuals' view: 0.4 by 0.3 at the near distance 1, far 10000.
  const SphereCase cases[] = {
      {"straddling the near distance", 0.0f, 0.0f, 0.5f, 40.0f, true},
      {"wholly in front of the near distance", 0.0f, 0.0f, -2.5f, 2.0f, false},
      {"touching the far distance", 0.0f, 0.0f, 10040.0f, 40.0f, true},
      {"beyond the far distance", 0.0f, 0.0f, 10041.0f, 40.0f, false},
      Edge("just in at the left", -1, 0, 0.2f, 100.0f, -1.9f, true),
      Edge("just out at the left", -1, 0, 0.2f, 100.0f, -2.1f, false),
      Edge("just in at the right", 1, 0, 0.2f, 100.0f, -1.9f, true),
      Edge("just out at the right", 1, 0, 0.2f, 100.0f, -2.1f, false),
      Edge("just in at the bottom", 0, -1, 0.15f, 100.0f, -1.9f, true),
      Edge("just out at the bottom", 0, -1, 0.15f, 100.0f, -2.1f, false),
      Edge("just in at the top", 0, 1, 0.15f, 100.0f, -1.9f, true),
      Edge("just out at the top", 0, 1, 0.15f, 100.0f, -2.1f, false),
  };
  // a and b are the full width and height at the near distance, so 0.4 by 0.3 matches the
  // half-extents 0.2 and 0.15 given to Edge.
  struct Build {
    const char* label;
    float a, b, near_distance, far_distance;
  };
  // The first builds the view; the others are refused and keep it.
  const Build builds[] = {
      {"built", 0.4f, 0.3f, 1.0f, 10000.0f},         {"width not a number", kNaN, 0.3f, 1.0f, 100.0f},
      {"height infinite", 0.4f, kInf, 1.0f, 100.0f}, {"width 0", 0.0f, 0.3f, 1.0f, 100.0f},
      {"height below 0", 0.4f, -0.3f, 1.0f, 100.0f}, {"near infinite", 0.4f, 0.3f, kInf, 100.0f},
  };
  ViewFrustum frustum;
  for (const Build& b : builds) {
    // A new frustum already has the view under test, so without this step a Build that did nothing
    // would still pass.
    frustum.Build(0.1f, 0.1f, 5.0f, 50.0f);  // some other view first
    frustum.Build(0.4f, 0.3f, 1.0f, 10000.0f);
    // In the first row this repeats the view just built; in the others it must leave that view
    // unchanged, which the whole sphere table then checks.
    frustum.Build(b.a, b.b, b.near_distance, b.far_distance);
    for (const SphereCase& c : cases)
      EXPECT_EQ(frustum.TestSphere(c.x, c.y, c.z, c.r), c.visible) << b.label << ": " << c.label;
  }
  // A fresh frustum starts with the same view.
  const ViewFrustum fresh;
  for (const SphereCase& c : cases) EXPECT_EQ(fresh.TestSphere(c.x, c.y, c.z, c.r), c.visible) << c.label;
  // A wider view takes in what was just out at the left.
  frustum.Build(0.8f, 0.3f, 1.0f, 10000.0f);
  // Index 5 is the "just out at the left" row, so keep it in step when rows are added before it.
  // With width 0.8 the left edge at that depth is near x = -39.8, well beyond the centre at
  // -22.06.
  EXPECT_TRUE(frustum.TestSphere(cases[5].x, cases[5].y, cases[5].z, cases[5].r));
}

}  // namespace
