// The puck on the recording driver: the glow and shadow quads on the ice, the model at
// the frame's pose, the snap distance, and the trail's ribbon, smoothing and ring.
#include "render/puck_model.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdio>
#include <string>
#include <vector>

#include "render/renderer_state.h"
#include "store_fixture.h"
#include "support/arena_fixture.h"

namespace render_test {
namespace {

class PuckTest : public RecorderEngineTest {
 protected:
  void SetUp() override {
    RecorderEngineTest::SetUp();
    saved_ = render::GetRendererState();
    rounding_ = std::fegetround();
    std::fesetround(FE_TOWARDZERO);
    render::GetRendererState().software_rendering = 0;
    MakeTexture("puckshadow");
    MakeTexture("puckhigh");
    MakePart("PUCK", {MakeMaterial("puck")}, 0, 0, 0, 2);
  }
  void TearDown() override {
    render::GetRendererState() = saved_;
    std::fesetround(rounding_);
    RecorderEngineTest::TearDown();
  }
  // A sample at `clock` on the camera clock.
  static void Push(render::PuckModel& puck, uint32_t clock, float x, float y, float z) {
    render::GetRendererState().camera_clock = clock;
    const float p[3] = {x, y, z};
    const uint32_t words[2] = {0, 0};
    puck.PushTransform(p, words);
  }
  static void Frame(render::PuckModel& puck, uint32_t clock) {
    render::GetRendererState().scene_clock = clock;
    puck.DrawGround();
    puck.Draw();
  }
  std::vector<std::string> GroundLines() {
    std::vector<std::string> out;
    for (const std::string& l : rec().Lines())
      if (l.rfind("Context.Escape 1009", 0) == 0 || l.rfind("Context.DrawQuad", 0) == 0) out.push_back(l);
    return out;
  }
  render::RendererState saved_;
  int rounding_ = 0;
};

TEST_F(PuckTest, GlowAndShadowQuadsBracketedByTheirColours) {
  struct Case {
    int32_t software;
    bool glow;
    std::vector<std::string> quads;  // the quads' first corner x: 15 glow, 5 shadow
  } cases[] = {
      {0, true, {"-15", "-5"}},
      {1, true, {"-15"}},
      {1, false, {"-5"}},
      {0, false, {"-5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.software) + (c.glow ? " glow" : ""));
    render::GetRendererState().software_rendering = c.software;
    render::PuckModel puck;
    puck.Load();
    puck.SetGlow(c.glow);
    puck.Show();
    Push(puck, 0, 40, 3, 50);
    rec().ClearLog();
    render::GetRendererState().scene_clock = 100;
    puck.DrawGround();
    std::vector<std::string> expected;
    for (const std::string& x : c.quads) {
      const bool glow = x == "-15";
      char colour[40];
      std::snprintf(colour, sizeof colour, "Context.Escape 1009 %ld",
                    static_cast<long>(glow         ? 0xC0969696u
                                      : c.software ? 0x80B2B2B2u
                                                   : 0x7FD2D2D2u));
      char shader[32];
      std::snprintf(shader, sizeof shader, "%p",
                    static_cast<void*>((glow ? puck.GetGlowMaterial() : puck.GetShadowMaterial())->GetShader()));
      expected.push_back(colour);
      expected.push_back(std::string("Context.DrawQuad ") + shader + " " + x + (glow ? " 0 15" : " 0.1 5"));
      expected.push_back("Context.Escape 1009 " + std::to_string(0xFFFFFFFFu));
    }
    EXPECT_EQ(GroundLines(), expected);
  }
}

// The glow and the shadow lie on the ice under the puck, wherever the puck is in the
// air: each ground quad is drawn with the puck's x and z and a height of 0. (The
// driver is sent a world matrix only when it changes: each case moves the puck.)
TEST_F(PuckTest, GlowAndShadowLieOnTheIceUnderThePuck) {
  std::string world;
  for (const float height : {0.0f, 3.0f, 40.0f}) {
    SCOPED_TRACE(height);
    render::PuckModel puck;
    puck.Load();
    puck.SetGlow(true);
    puck.Show();
    Push(puck, 0, 40 + height, height, -70);
    rec().ClearLog();
    render::GetRendererState().scene_clock = 100;
    puck.DrawGround();
    int quads = 0;
    for (const std::string& l : rec().Lines()) {
      if (l.rfind("Context.SetWorldMatrix", 0) == 0) world = l;
      if (l.rfind("Context.DrawQuad", 0) != 0) continue;
      ++quads;
      float m[12] = {};
      ASSERT_EQ(std::sscanf(world.c_str(), "Context.SetWorldMatrix %f %f %f %f %f %f %f %f %f %f %f %f", &m[0], &m[1],
                            &m[2], &m[3], &m[4], &m[5], &m[6], &m[7], &m[8], &m[9], &m[10], &m[11]),
                12)
          << "no world matrix before " << l;
      EXPECT_FLOAT_EQ(m[9], 40 + height);
      EXPECT_FLOAT_EQ(m[10], 0) << "the quad is lifted off the ice";
      EXPECT_FLOAT_EQ(m[11], -70);
    }
    EXPECT_EQ(quads, 2);
  }
}

TEST_F(PuckTest, DrawUsesTheGroundPassPoseAndNothingWhileHidden) {
  render::PuckModel puck;
  puck.Load();
  Push(puck, 0, 40, 3, 50);
  rec().ClearLog();
  Frame(puck, 100);
  EXPECT_TRUE(rec().Lines().empty());  // not shown yet
  puck.Show();
  Frame(puck, 100);
  EXPECT_FLOAT_EQ(puck.GetMatrix().m[9], 40);
  EXPECT_FLOAT_EQ(puck.GetMatrix().m[10], 3);
  EXPECT_EQ(rec().Count("Context.DrawPrimitives"), 1);
  // Draw alone keeps the pose of the last ground pass, however the samples moved.
  Push(puck, 33, 60, 3, 50);
  rec().ClearLog();
  puck.Draw();
  EXPECT_FLOAT_EQ(puck.GetMatrix().m[9], 40);
  EXPECT_EQ(rec().Count("Context.DrawPrimitives"), 1);
  puck.Hide();
  rec().ClearLog();
  Frame(puck, 200);
  EXPECT_TRUE(rec().Lines().empty());
}

TEST_F(PuckTest, AJumpOfMoreThanAHundredUnitsSnaps) {
  for (float jump : {100.0f, 101.0f}) {
    SCOPED_TRACE(jump);
    render::PuckModel puck;
    puck.Load();
    puck.Show();
    Push(puck, 0, 0, 0, 0);
    Frame(puck, 34);
    Push(puck, 33, jump, 0, 0);
    Frame(puck, 50);  // 16 ms into the 33 between the samples
    if (jump > 100)
      EXPECT_FLOAT_EQ(puck.GetMatrix().m[9], jump);
    else
      EXPECT_LT(puck.GetMatrix().m[9], jump);
  }
}

TEST_F(PuckTest, TheRibbonLiesAcrossTheTravel) {
  render::PuckModel puck;
  puck.Load();
  puck.Show();
  puck.SetTrailColour(0xFF00FF00);
  // Along x only: the edges sit at z +- 5, the first point redone with the second.
  for (int k = 0; k < 3; ++k) {
    Push(puck, 33 * k, 20.0f * k, 1, 50);
    Frame(puck, 33 * k + 34 + 33);
  }
  EXPECT_EQ(puck.GetTrailWriteIndex(), 3);
  EXPECT_FLOAT_EQ(puck.Left(2).z, 55);  // the newest point is not smoothed
  EXPECT_FLOAT_EQ(puck.Right(2).z, 45);
  EXPECT_FLOAT_EQ(puck.Right(0).z, 45);
  EXPECT_FLOAT_EQ(puck.Left(0).x, 0);
  // Along z: the edges sit at x +- 5 (square root to 7 bits).
  render::PuckModel along;
  along.Load();
  along.Show();
  along.SetTrailColour(0xFF00FF00);
  for (int k = 0; k < 2; ++k) {
    Push(along, 33 * k, 0, 1, 20.0f * k);
    Frame(along, 33 * k + 34 + 33);
  }
  EXPECT_NEAR(along.Left(1).x, 5.0f, 0.05f);
  EXPECT_NEAR(along.Right(1).x, -5.0f, 0.05f);
  EXPECT_FLOAT_EQ(along.Left(1).height, 1);
  EXPECT_EQ(rec().Count("Context.SetCullMode 0"), rec().Count("Context.DrawStrip"));
}

TEST_F(PuckTest, SmoothingNarrowsAndFadesOlderPointsByTheColour) {
  for (uint32_t colour : {render::PuckModel::kFastFadeColour, 0xFF00FF00u}) {
    render::PuckModel puck;
    puck.Load();
    puck.Show();
    puck.SetTrailColour(colour);
    Push(puck, 0, 0, 0, 0);
    Frame(puck, 67);
    Push(puck, 33, 20, 0, 0);
    Frame(puck, 100);
    const float factor = colour == render::PuckModel::kFastFadeColour ? 0.15f : 0.09f;
    EXPECT_FLOAT_EQ(puck.GetSmoothingFactor(), factor);
    // Point 0 moved its left edge toward its right by the factor, once.
    EXPECT_NEAR(puck.Left(0).z, 5 - 10 * factor, 1e-4f);
    EXPECT_FLOAT_EQ(puck.Right(0).z, -5);
    EXPECT_EQ(puck.TrailColourAt(0) >> 24, (colour >> 24) - 8);
    EXPECT_EQ(puck.TrailColourAt(1), colour);  // the newest is left alone
  }
}

TEST_F(PuckTest, ClearingTheColourEmptiesTheRingAndAReleaseShortensIt) {
  render::PuckModel puck;
  puck.Load();
  puck.Show();
  puck.SetTrailColour(0xFF00FF00);
  for (int k = 0; k < 20; ++k) {
    Push(puck, 33 * k, 10.0f * k, 0, 0);
    Frame(puck, 33 * k + 67);
  }
  EXPECT_TRUE(puck.IsTrailWrapped());
  EXPECT_EQ(puck.GetTrailWriteIndex(), 4);
  puck.ClearTrailColour();
  EXPECT_EQ(puck.GetTrailWriteIndex(), 0);
  EXPECT_FALSE(puck.IsTrailWrapped());
  rec().ClearLog();
  Frame(puck, 1000);
  EXPECT_EQ(rec().Count("Context.DrawStrip"), 0);
  puck.SetTrailColour(0xFF00FF00);
  Frame(puck, 1033);
  EXPECT_EQ(puck.GetTrailWriteIndex(), 1);  // a fresh ribbon
  EXPECT_EQ(puck.GetTrailCapacity(), 16);
  puck.Release();
  puck.Load();
  EXPECT_EQ(puck.GetTrailCapacity(), 13);
  puck.SetTrailColour(0xFF00FF00);
  for (int k = 0; k < 13; ++k) Frame(puck, 2000 + 33 * k);
  EXPECT_TRUE(puck.IsTrailWrapped());
}

}  // namespace
}  // namespace render_test
