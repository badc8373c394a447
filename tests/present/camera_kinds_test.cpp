// The camera kinds: the grid's bilinear lookup, the possession state machine of grid
// cameras, the manual orbit's steps, paths with their alternatives and a broken link, an
// eye without limits, and an orbit's Hermite sweep.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "camera_fixture.h"
#include "opal3d/names.h"
#include "present/camera_kinds.h"

namespace present::testing {
namespace {

constexpr std::int32_t kOne = 0x10000;

std::uint32_t Hash(const char* name) { return opal3d::NameHash(name); }

TEST(GridEvaluation, CornersAreExactAndTheMiddleBlends) {
  CameraGrid grid;
  grid.columns = 3;
  grid.rows = 3;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      GridCell cell;
      cell.x = (column * 10 + row) * kOne;
      cell.y = row * 7 * kOne;
      cell.z = (column + 1) * (row + 1) * kOne;
      cell.fov = static_cast<std::uint16_t>(1000 * (row * 3 + column));
      cell.follow = static_cast<std::uint8_t>(20 * column);
      cell.window = static_cast<std::uint8_t>((row * 3) << 4 | (column * 6));
      grid.cells.push_back(cell);
    }
  }
  GridSample s = EvaluateGrid(grid, -49 * kOne, -100 * kOne);  // cell (0, 0)
  EXPECT_EQ(s.position[0], 0);
  EXPECT_EQ(s.position[2], kOne);
  EXPECT_EQ(s.follow, kOne);     // 0 percent: the whole way
  s = EvaluateGrid(grid, 0, 0);  // cell (1, 1)
  EXPECT_EQ(s.position[0], 11 * kOne);
  EXPECT_EQ(s.position[1], 7 * kOne);
  EXPECT_EQ(s.position[2], 4 * kOne);
  EXPECT_EQ(s.fov, 4000);
  EXPECT_EQ(s.follow, 80 * kOne / 100);
  EXPECT_EQ(s.half_width, 6 * kOne / 30);
  EXPECT_EQ(s.half_height, 3 * kOne / 30);
  // Half way across cell (0, 0)-(1, 1): the mean of the four corners.
  s = EvaluateGrid(grid, -49 * kOne / 2, -50 * kOne);
  EXPECT_EQ(s.position[0], (0 + 10 + 1 + 11) * kOne / 4);
  EXPECT_EQ(s.position[2], (1 + 2 + 2 + 4) * kOne / 4);
  EXPECT_EQ(s.fov, (0 + 1000 + 3000 + 4000) / 4);
  // Off the rink it clamps to the edge cells.
  EXPECT_EQ(EvaluateGrid(grid, -200 * kOne, -300 * kOne).position[0], 0);
}

constexpr const char* kKinds = R"(
grid 1 size=2,2
  -40 -100 10 60 50 5 5
  40 -100 10 60 50 5 5
  -40 100 10 60 50 5 5
  40 100 10 60 50 5 5
end
grid 2 size=2,2
  -40 -100 20 60 50 5 5
  40 -100 20 60 50 5 5
  -40 100 20 60 50 5 5
  40 100 20 60 50 5 5
end
grid 3 size=2,2
  -40 -100 30 60 50 5 5
  40 -100 30 60 50 5 5
  -40 100 30 60 50 5 5
  40 100 30 60 50 5 5
end
mode GRID
  eye grid size=2,2 grids=3,1,2,3
  target fixed at=0,0,0
end
mode MANUAL
  eye orbit manual centre=0,0,0 polar=60 azimuth=90 radius=60 steps=10,5,10 radius-range=10..110 polar-range=20..70
  target fixed at=0,0,0
end
mode PATH
  eye path label=a next=b at=0,0,10 duration=10 tangent=100
  eye path hidden label=b next=a alt=c at=10,0,10 duration=10 tangent=100
  eye path hidden label=c at=30,0,10 duration=10 tangent=100
  target fixed at=0,0,0
end
mode OPEN
  eye fixed at=0,-10,10
  target fixed at=0,0,0
end
mode SWEEP
  eye orbit centre=0,0,0 radius=20..60 azimuth=0 polar=90 fov=40 duration=60
  target fixed at=0,0,0
end
)";

class CameraKindsTest : public CameraFixture {
 protected:
  void SetUp() override { SetUpCameras(kKinds); }
};

// Input sequences through the possession states: from one end's grid to the other only
// through the loose-puck grid G3, blending 0.02 a frame (0.005 with a loose puck).
TEST_F(CameraKindsTest, PossessionStatesAndBlends) {
  manager_->StartMode(Hash("GRID"));
  manager_->Update();
  auto* grid = dynamic_cast<GameCameraKind2*>(manager_->current()->eye);
  ASSERT_NE(grid, nullptr);
  const struct Row {
    std::int32_t from, s, to, blend_before, blend_after;
  } rows[] = {
      {1, 1, 1, 0, 0},
      {1, 2, 4, 500, 0},
      {1, 3, 4, 500, 0},
      {2, 2, 2, 0, 0},
      {2, 1, 6, 500, 0},
      {2, 3, 6, 500, 0},
      {3, 3, 3, 0, 0},
      {3, 1, 5, 500, 0},
      {3, 2, 7, 500, 0},
      {4, 2, 4, 100, 1410},
      {4, 3, 4, 100, 427},
      {4, 2, 3, kOne, kOne},
      {4, 1, 5, 1000, kOne - 1000},
      {5, 1, 5, 100, 1410},
      {5, 3, 4, 1000, kOne - 1000},  // a loose puck turns back toward G3
      {5, 1, 1, kOne, kOne},
      {5, 2, 4, 1000, kOne - 1000},
      {6, 1, 6, 100, 1410},
      {6, 3, 6, 100, 427},
      {6, 1, 3, kOne, kOne},
      {6, 2, 7, 1000, kOne - 1000},
      {7, 2, 7, 100, 1410},
      {7, 3, 6, 1000, kOne - 1000},
      {7, 2, 2, kOne, kOne},
      {7, 1, 6, 1000, kOne - 1000},
  };
  for (const Row& row : rows) {
    grid->state = row.from;
    grid->blend = row.blend_before;
    grid->Step(row.s);
    EXPECT_EQ(grid->state, row.to) << row.from << " with " << row.s;
    EXPECT_EQ(grid->blend, row.blend_after) << row.from << " with " << row.s;
  }
  // Team 0 to team 1: G1, then toward G3, then on to G2, never G1 to G2 at once.
  grid->state = 1;
  grid->blend = 0;
  std::vector<std::int32_t> states;
  for (int frame = 0; frame < 120; ++frame) {
    grid->Step(2);
    if (states.empty() || states.back() != grid->state) states.push_back(grid->state);
  }
  EXPECT_EQ(states, (std::vector<std::int32_t>{4, 3, 7, 2}));
}

TEST_F(CameraKindsTest, ManualOrbitStepsAndProportionalZoom) {
  manager_->StartMode(Hash("MANUAL"));
  manager_->Update();
  auto* orbit = dynamic_cast<GameCameraKind4*>(manager_->current()->eye);
  ASSERT_NE(orbit, nullptr);
  ASSERT_TRUE(orbit->manual());
  EXPECT_EQ(orbit->radius.value, 60 * kOne);
  // Half way between 10 and 110: a step of 10 x (0.1 + 0.9 x 0.5) = 5.5.
  orbit->ZoomIn();
  EXPECT_NEAR(orbit->radius.goal, 60 * kOne - 11 * kOne / 2, 16);  // 0.1 and 0.9 in 16.16
  for (int i = 0; i < 40; ++i) orbit->ZoomIn();
  EXPECT_EQ(orbit->radius.goal, 10 * kOne);
  for (int i = 0; i < 40; ++i) orbit->ZoomOut();
  EXPECT_EQ(orbit->radius.goal, 110 * kOne);
  const std::int32_t polar_max = (70 * 65536 + 180) / 360;  // 70 degrees, rounded
  for (int i = 0; i < 10; ++i) orbit->PolarUp();
  EXPECT_EQ(orbit->polar.goal, polar_max);
  const std::int32_t azimuth = orbit->azimuth.goal;
  orbit->AzimuthDown();
  EXPECT_EQ(orbit->azimuth.goal, azimuth - (5 * 65536 + 180) / 360);
  EXPECT_EQ(orbit->azimuth.goal_slope, 0);
}

// a -> b -> (next is a, the node just left) alt c -> the target, a fixed record: the
// path ends there.
TEST_F(CameraKindsTest, PathTakesTheAlternativeAndEndsAtALinkToNoNode) {
  // Records 5, 6 and 7 are the nodes, 8 the path's fixed target; c's next (offset 20)
  // is linked to 8 by hand, as no tool writes it.
  const std::size_t c = files_.index[4160 + 6 * 4] | files_.index[4160 + 6 * 4 + 1] << 8;
  files_.records[c + 20] = 8;
  const std::span<const std::uint8_t> two(files_.records), lus(files_.index), mad(files_.grids);
  manager_->database().LoadImages(&two, &lus, &mad);
  ASSERT_EQ(manager_->database().FindRecord(7)->path.next, 8u);
  manager_->StartMode(Hash("PATH"));
  std::vector<std::int32_t> xs;
  for (int frame = 0; frame < 40; ++frame) {
    manager_->Update();
    auto* path = dynamic_cast<GameCameraKind1*>(manager_->current()->eye);
    if (path != nullptr && (xs.empty() || xs.back() != static_cast<std::int32_t>(path->record->id))) {
      xs.push_back(static_cast<std::int32_t>(path->record->id));
    }
    if (frame == 10) {
      // Through b with the slope (c - a) / 2 at tangent 100.
      ASSERT_NE(path, nullptr);
      EXPECT_EQ(path->own[0].goal_slope, 15 * kOne);
    }
  }
  EXPECT_EQ(xs, (std::vector<std::int32_t>{5, 6, 7}));
  EXPECT_EQ(manager_->current()->eye, nullptr);  // ended, and the list ran out
  EXPECT_EQ(manager_->eye[0], 30 * kOne * 100);
}

TEST_F(CameraKindsTest, AnEyeWithOpenLimitsLeavesTheViewUnclamped) {
  manager_->StartMode(Hash("OPEN"));
  manager_->Update();
  EXPECT_EQ(manager_->current()->limit_mode, 0);
  EXPECT_EQ(manager_->target[1], 0);
}

TEST_F(CameraKindsTest, OrbitSweepsItsRadiusInHermiteSteps) {
  manager_->StartMode(Hash("SWEEP"));
  for (int frame = 0; frame < 31; ++frame) manager_->Update();
  auto* orbit = dynamic_cast<GameCameraKind4*>(manager_->current()->eye);
  ASSERT_NE(orbit, nullptr);
  EXPECT_EQ(orbit->countdown, 29);
  // t = 31/60 after the frame's update; one frame earlier the radius passed halfway.
  EXPECT_GT(orbit->radius.value, 40 * kOne);
  EXPECT_LT(orbit->radius.value, 42 * kOne);
}

// The grid eye follows with the cell's step, slowed while its subject sits in the frame
// window: to 0.05 of it near the middle (closeness above 0.5), rising linearly to the
// whole step at the window's edge, and the whole step outside.
TEST_F(CameraKindsTest, TheFrameWindowSlowsTheGridsFollowNearTheMiddle) {
  manager_->StartMode(Hash("GRID"));
  manager_->SetSubjectOverride(7);  // a fixed point: the subject always resolves
  manager_->Update();
  auto* grid = dynamic_cast<GameCameraKind2*>(manager_->current()->eye);
  ASSERT_NE(grid, nullptr);
  const std::int32_t half = 5 * kOne / 30;  // the cells' half width and height
  const std::int32_t step = kOne / 2;        // follow percentage 50
  const struct {
    std::int32_t screen_x;
    std::int32_t k;  // the slow-down, 16.16
  } rows[] = {
      {0, 3276},                                    // dead centre: closeness 1
      {half / 4, 3276},                             // closeness 0.75
      {half * 3 / 5, 3276 + 62260 / 5},             // closeness 0.4
      {half * 3 / 4, 3276 + 62260 / 2},             // closeness 0.25: half way up
      {half * 2, kOne},                             // outside the window
  };
  for (const auto& row : rows) {
    scene_.screen[0] = row.screen_x;
    scene_.screen[1] = 0;
    manager_->Update();
    EXPECT_NEAR(grid->a.movers[0].t, static_cast<std::int32_t>((std::int64_t{step} * row.k) >> 16), 24)
        << row.screen_x;
  }
}

// A manual orbit pulled in under its lowest polar angle never takes the eye below the
// ice's floor: it rises to 5.0 units once it would go under 4.0.
TEST_F(CameraKindsTest, AManualOrbitStaysFiveUnitsAboveTheIce) {
  manager_->StartMode(Hash("MANUAL"));
  manager_->Update();
  auto* orbit = dynamic_cast<GameCameraKind4*>(manager_->current()->eye);
  ASSERT_NE(orbit, nullptr);
  for (int i = 0; i < 10; ++i) orbit->PolarUp();  // 70 degrees from the vertical
  for (int i = 0; i < 40; ++i) orbit->ZoomIn();   // radius 10: the eye would sit at 3.4
  std::int32_t lowest = manager_->eye[2];
  for (int frame = 0; frame < 90; ++frame) {
    manager_->Update();
    if (frame > 30) lowest = std::min(lowest, manager_->eye[2]);
  }
  EXPECT_NEAR(manager_->eye[2], 5 * kOne * 100, kOne * 100 / 10);
  EXPECT_GT(lowest, 4 * kOne * 100);
}

}  // namespace
}  // namespace present::testing
