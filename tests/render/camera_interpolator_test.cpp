// The camera interpolator: equal times and interpolation off give the target exactly,
// jumps by distance and by turn are taken at once while their limits still blend, the
// camera runs past a late target, and stopped ticks do not drift it away.
#include <gtest/gtest.h>

#include <cmath>

#include "render/draw_pass.h"

namespace render_test {
namespace {

using render::CameraInterpolator;

opal3d::Matrix At(float x, float y, float z) {
  opal3d::Matrix m;
  opal3d::MatrixIdentity(&m);
  opal3d::MatrixSetTranslation(x, y, z, &m);
  return m;
}

// A first target taken at once (the cut at construction), then a second at time 133.
CameraInterpolator Started() {
  CameraInterpolator c;
  c.SetTarget(At(0, 0, 0), 100);
  c.Evaluate(nullptr, 134);  // drawn at 100
  return c;
}

TEST(CameraInterpolator, JumpsAreTakenAtOnceAndTheirLimitsBlend) {
  struct Case {
    const char* what;
    opal3d::Matrix target;
    bool jumps;
  };
  opal3d::Matrix turnedPast = At(0, 0, 0), turnedAtLimit = At(0, 0, 0);
  // Row 0 turned so that 1 - |dot| is over 0.1, and at 0.1 (the float just above 0.9,
  // as 0.9 itself lies a hair below it).
  turnedPast.m[0] = 0.89f;
  turnedPast.m[1] = std::sqrt(1 - 0.89f * 0.89f);
  turnedAtLimit.m[0] = std::nextafter(0.9f, 1.0f);
  turnedAtLimit.m[1] = std::sqrt(1 - turnedAtLimit.m[0] * turnedAtLimit.m[0]);
  const Case cases[] = {
      {"101 units", At(101, 0, 0), true},
      {"100 units", At(100, 0, 0), false},
      {"turned past the limit", turnedPast, true},
      {"turned to the limit", turnedAtLimit, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CameraInterpolator cam = Started();
    cam.SetTarget(c.target, 133);
    opal3d::Matrix out;
    cam.Evaluate(&out, 150);  // output time 116: half way from 100 to 133 would be 0.48
    if (c.jumps) {
      EXPECT_FLOAT_EQ(out.m[9], c.target.m[9]);
      EXPECT_FLOAT_EQ(out.m[0], c.target.m[0]);
    } else {
      EXPECT_NE(out.m[0] + out.m[9], c.target.m[0] + c.target.m[9]);
    }
  }
}

TEST(CameraInterpolator, EqualTimesOrInterpolationOffGiveTheTargetAndLateClocksRunPast) {
  CameraInterpolator same = Started();
  same.SetTarget(At(50, 0, 0), 100);  // the previous sample's time
  opal3d::Matrix out;
  same.Evaluate(&out, 200);
  EXPECT_FLOAT_EQ(out.m[9], 50);

  CameraInterpolator off = Started();
  off.enabled = 0;
  off.SetTarget(At(50, 0, 0), 133);
  off.Evaluate(&out, 140);
  EXPECT_FLOAT_EQ(out.m[9], 50);

  CameraInterpolator blend = Started();
  blend.SetTarget(At(60, 0, 0), 130);
  blend.Evaluate(&out, 149);  // output time 115: half way
  EXPECT_FLOAT_EQ(out.m[9], 30);
  blend.Evaluate(&out, 179);  // 145: past the target by half its span, not clamped
  EXPECT_FLOAT_EQ(out.m[9], 90);

  CameraInterpolator positionOnly = Started();
  positionOnly.mode = CameraInterpolator::kPosition;
  opal3d::Matrix turned = At(60, 0, 0);
  turned.m[0] = 0.95f;
  positionOnly.SetTarget(turned, 130);
  positionOnly.Evaluate(&out, 149);
  EXPECT_FLOAT_EQ(out.m[0], 0.95f);  // rotation copied from the target
  EXPECT_FLOAT_EQ(out.m[9], 30);
}

TEST(CameraInterpolator, StoppedTicksHoldTheCameraOnItsTarget) {
  CameraInterpolator cam = Started();
  cam.SetTarget(At(60, 0, 0), 130);
  opal3d::Matrix out;
  cam.Evaluate(&out, 149);
  // The ticks stop: every frame the same target with the last tick's time arrives
  // while the clock runs on.
  for (uint32_t clock = 182; clock < 2000; clock += 16) {
    cam.SetTarget(At(60, 0, 0), 130);
    cam.Evaluate(&out, clock);
  }
  EXPECT_FLOAT_EQ(out.m[9], 60);
  // Across the clock's wrap the blend keeps its span.
  CameraInterpolator wrap;
  wrap.SetTarget(At(0, 0, 0), 0xFFFFFFF0u);
  wrap.Evaluate(nullptr, 0xFFFFFFF0u + 34);
  wrap.SetTarget(At(40, 0, 0), 0xFFFFFFF0u + 40);
  wrap.Evaluate(&out, 0xFFFFFFF0u + 34 + 20);
  EXPECT_FLOAT_EQ(out.m[9], 20);
}

TEST(CameraInterpolator, ACutJumpsOnce) {
  CameraInterpolator cam = Started();
  cam.Cut();
  cam.SetTarget(At(10, 0, 0), 133);
  opal3d::Matrix out;
  cam.Evaluate(&out, 150);
  EXPECT_FLOAT_EQ(out.m[9], 10);
  cam.SetTarget(At(20, 0, 0), 166);
  cam.Evaluate(&out, 150 + 16);  // output 132: blended again
  EXPECT_LT(out.m[9], 20);
}

}  // namespace
}  // namespace render_test
