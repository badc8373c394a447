// The far plane fitted to the scene's bounds on the recording driver: one unit behind
// the farthest corner, never nearer than the near plane, and kept for an empty scene or
// corners that are not finite.
#include <gtest/gtest.h>

#include <cfloat>
#include <limits>

#include "render/draw_pass.h"
#include "store_fixture.h"
#include "support/arena_fixture.h"

namespace render_test {
namespace {

class DrawPassFarPlane : public RecorderEngineTest {
 protected:
  void SetUp() override {
    RecorderEngineTest::SetUp();
    view_.camera.SetFarPlane(3500);
    view_.LookAt({0, 0, -100}, {0, 0, 0});
    rec().ClearLog();
  }
  ArenaView view_;
};

TEST_F(DrawPassFarPlane, FitsTheSceneAndKeepsItForAnEmptyOne) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    float bounds[6];
    float far;
  } cases[] = {
      {"a box around the origin", {-10, -10, -10, 10, 10, 10}, 111},
      {"behind the camera", {-10, -10, -300, 10, 10, -200}, 2},  // the near plane (1) + 1
      {"an empty scene", {FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX}, 3500},
      {"corners not finite", {-inf, -inf, -inf, inf, inf, inf}, 3500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view_.camera.SetFarPlane(3500);
    rec().ClearLog();
    EXPECT_FLOAT_EQ(render::UpdateFarPlane(c.bounds), c.far);
    EXPECT_FLOAT_EQ(view_.camera.GetFarPlane(), c.far);
    EXPECT_EQ(rec().Count("Context.SetFarPlane"), c.far == 3500 ? 0 : 1);
  }
}

}  // namespace
}  // namespace render_test
