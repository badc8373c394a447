// The cameras' view of the drawn scene: figures are the live match's scene entities by
// handle, their world points are the entities', points project through the last drawn
// frame's view, and the shot's scene flag is the entities' off-screen-arrow flag.
#include <gtest/gtest.h>

#include "game/snapshot.h"
#include "present/render_scene.h"
#include "render/scene_entities.h"
#include "render/scene_snapshot.h"

namespace present {
namespace {

// One player on the away side's roster slot 3; every other slot has nobody.
class OnePlayerMatch final : public render::SceneMatchSource {
 public:
  bool Caption(std::uint32_t side, std::uint32_t slot, render::RosterCaption& out) const override {
    if (side != 1 || slot != 3) return false;
    out.player_id = 77;
    out.last_name = "Lindqvist";
    out.number = 21;
    return true;
  }
  bool PassingArrows() const override { return false; }
  bool PassingTarget() const override { return false; }
  std::uint32_t PassArrowHeadings(std::uint16_t*, std::uint32_t) const override { return 0; }
  bool ReplayPlaying() const override { return false; }
};

constexpr std::uint32_t kAwaySlot3 = 3u << 9 | 1u << 15;

// The scene snapshot installs itself as the match's slot table and puts the previous one
// back when it goes; the published view is emptied again after each test.
class RenderSceneTest : public ::testing::Test {
 protected:
  void TearDown() override { render::GetViewSnapshot().Publish(render::ViewState{}); }

  // Claims a slot, writes its entry and sends the tick to the entities.
  int Place(int slot, std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t heading) {
    game::SnapshotEntry* entry = slots_.GetSlot(slot);
    entry->x = x;
    entry->y = y;
    entry->z = z;
    entry->heading = heading;
    return slot;
  }
  void Tick() {
    slots_.ApplyPlayers();
    slots_.ApplyOfficial();
    slots_.ApplyPuck();
    slots_.ApplyNets();
  }

  OnePlayerMatch match_;
  render::SceneSnapshot slots_{&match_};
  RenderScene scene_{slots_};
};

TEST_F(RenderSceneTest, FiguresAreTheDrawnEntitiesByHandle) {
  const int player = Place(slots_.ClaimPlayerSlot(kAwaySlot3), -1200, 3400, 0, 300);
  const int official = Place(slots_.ClaimOfficialSlot(0), 10, -20, 0, 512);
  const int puck = Place(slots_.ClaimPuckSlot(1), 55, 66, 4, 0);
  const int net = Place(slots_.ClaimNetSlot(68), 0, 8900, 0, 0);
  Tick();
  struct Row {
    int slot;
    std::int32_t x, y, z;
    std::uint32_t heading, kind, side;
  };
  const Row rows[] = {{player, -1200, 3400, 0, 300, 1, 1},
                      {official, 10, -20, 0, 512, 3, 0},
                      {puck, 55, 66, 4, 0, 2, 0},
                      {net, 0, 8900, 0, 0, 4, 0}};
  for (const Row& row : rows) {
    const auto handle = static_cast<std::uint32_t>(row.slot + 1);
    FigurePose pose;
    ASSERT_TRUE(scene_.GetFigurePose(handle, pose)) << row.slot;
    EXPECT_EQ(pose.x, row.x) << row.slot;
    EXPECT_EQ(pose.y, row.y) << row.slot;
    EXPECT_EQ(pose.z, row.z) << row.slot;
    EXPECT_EQ(pose.heading, row.heading) << row.slot;
    EXPECT_EQ(pose.kind, row.kind) << row.slot;
    EXPECT_EQ(pose.state_word >> 15 & 1u, row.side) << row.slot;
    // The camera's points are the entity's own: raised 500 units, then the feet twice.
    std::int32_t points[3][3];
    ASSERT_TRUE(scene_.GetEntityWorldPoints(handle, points)) << row.slot;
    std::int32_t expected[9];
    render::GetEntityWorldPoints(*slots_.entity(row.slot), expected);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(points[i / 3][i % 3], expected[i]) << row.slot << " " << i;
    EXPECT_NEAR(points[0][2] - points[1][2], 500 << 16, 64) << row.slot;
    EXPECT_NEAR(points[1][0], row.x << 16, 64) << row.slot;
    EXPECT_NEAR(points[1][1], row.y << 16, 64) << row.slot;
  }
}

TEST_F(RenderSceneTest, AHandleWithoutAnEntityIsNoFigure) {
  const int released = slots_.ClaimOfficialSlot(0);
  slots_.ReleaseSlot(released);
  // Home roster slot 5 has nobody: the match keeps its handle, the scene draws nothing.
  const int unbound = slots_.ClaimPlayerSlot(5u << 9);
  ASSERT_GE(unbound, 0);
  Tick();
  const std::uint32_t handles[] = {0,
                                   static_cast<std::uint32_t>(released + 1),
                                   static_cast<std::uint32_t>(unbound + 1),
                                   game::kPuckSnapshotSlot + 1,  // never claimed
                                   game::kSnapshotSlotCount + 1,
                                   0xFFFFFFFFu};
  for (const std::uint32_t handle : handles) {
    FigurePose pose;
    std::int32_t points[3][3];
    EXPECT_FALSE(scene_.GetFigurePose(handle, pose)) << handle;
    EXPECT_FALSE(scene_.GetEntityWorldPoints(handle, points)) << handle;
  }
}

TEST_F(RenderSceneTest, PointsProjectThroughTheLastDrawnView) {
  const std::int32_t ahead[3] = {500 << 16, 1000 << 16, 500 << 16};
  std::int32_t screen[2] = {};
  EXPECT_FALSE(scene_.ProjectWorldPointToScreen(ahead, screen)) << "no frame drawn yet";
  // The window thread's last frame: the eye at the origin looking along the rink on a
  // 640 x 480 screen.
  render::ViewState view;
  view.valid = true;
  opal3d::MatrixIdentity(&view.top);
  view.scale_x = 320.0f;
  view.offset_x = 320.0f;
  view.scale_y = 240.0f;
  view.offset_y = 240.0f;
  view.screen_width = 640.0f;
  view.screen_height = 480.0f;
  render::GetViewSnapshot().Publish(view);
  ASSERT_TRUE(scene_.ProjectWorldPointToScreen(ahead, screen));
  EXPECT_EQ(screen[0], 16384);
  EXPECT_EQ(screen[1], -16384);
  const std::int32_t behind[3] = {500 << 16, -1000 << 16, 500 << 16};
  EXPECT_FALSE(scene_.ProjectWorldPointToScreen(behind, screen));
}

TEST_F(RenderSceneTest, TheShotsSceneFlagIsTheOffscreenArrowFlag) {
  EXPECT_EQ(scene_.scene_flag(), 0);
  scene_.SetSceneFlag(1);
  EXPECT_EQ(slots_.entities().offscreen_arrows.load(), 1);
  EXPECT_EQ(scene_.scene_flag(), 1);
  scene_.SetSceneFlag(0);
  EXPECT_EQ(slots_.entities().offscreen_arrows.load(), 0);
}

}  // namespace
}  // namespace present
