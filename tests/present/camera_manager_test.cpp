// The camera manager: the movers' Hermite path, the set stack under the camera events,
// the requests it posts, the selectors, angle limits, the frame window, keys, the pose
// it publishes and the faults it must not have (a spinning fallback, leaked sets, a
// preset at zero distance).
#include <gtest/gtest.h>

#include <vector>

#include "camera_fixture.h"
#include "core/evt_man.h"
#include "core/fixed_math.h"
#include "core/play_state.h"
#include "game/puck.h"
#include "game/snapshot_table.h"
#include "opal3d/names.h"
#include "present/camera_kinds.h"
#include "present/camera_modes.h"
#include "support/fake_joystick_service.h"

namespace present::testing {
namespace {

constexpr std::int32_t kOne = 0x10000;

std::uint32_t Hash(const char* name) { return opal3d::NameHash(name); }

// value(t) = -5t^3 + 8t^2 + t and slope(t) = -15t^2 + 16t + 1 from (0, slope 1) to
// (4, slope 2), worked by hand.
TEST(CameraMover, HermiteValueAndSlopeByHand) {
  const struct {
    std::int32_t t, value, slope;
  } rows[] = {
      {0, 0, kOne},
      {kOne / 4, 44032, 266240},       // 0.671875, 4.0625
      {kOne / 2, 122880, 344064},      // 1.875, 5.25
      {3 * kOne / 4, 205824, 299008},  // 3.140625, 4.5625
      {kOne, 4 * kOne, 2 * kOne},
  };
  for (const auto& row : rows) {
    CameraMover m;
    m.start_slope = kOne;
    m.goal = 4 * kOne;
    m.goal_slope = 2 * kOne;
    m.t = row.t;
    m.Update();
    EXPECT_EQ(m.value, row.value) << row.t;
    EXPECT_EQ(m.slope, row.slope) << row.t;
  }
}

TEST(CameraMover, FollowSnapAndForceSnap) {
  CameraMover follow;
  follow.Aim(4 * kOne);
  follow.SetFollow(kOne / 2);
  follow.Update();
  EXPECT_EQ(follow.value, 2 * kOne);  // half the Hermite way with flat ends
  follow.Update();
  EXPECT_EQ(follow.start_value, follow.value);  // re-based every frame
  EXPECT_GT(follow.value, 2 * kOne);
  EXPECT_LT(follow.value, 4 * kOne);

  CameraMover snap;
  snap.snap = 1;
  snap.Aim(7 * kOne);
  snap.Update();
  EXPECT_EQ(snap.value, 7 * kOne);

  CameraMover once;
  once.force_snap = 1;
  once.Aim(3 * kOne);
  once.Update();
  EXPECT_EQ(once.value, 3 * kOne);
  EXPECT_EQ(once.force_snap, 0);
  once.Aim(5 * kOne);
  once.Update();  // t = 0: back on the path's start
  EXPECT_EQ(once.value, 0);
}

constexpr const char* kModes = R"(
zone 0 centre=0,-50,0 size=40,40,40
zone 1 centre=0,50,0 size=40,40,40
grid 1 size=2,2
  -40 -100 10 60 50 5 5
  40 -100 10 60 50 5 5
  -40 100 10 60 50 5 5
  40 100 10 60 50 5 5
end
mode IGC_CHASE
  eye grid size=2,2 grids=1,1,1,1
  target fixed at=0,0,0
end
mode IGC_BROADCAST
  eye grid size=2,2 grids=1,1,1,1
  target fixed at=0,0,0
end
mode IGC_RAFTER
  eye fixed at=0,-90,60 fov=50
  target fixed at=0,0,0
end
mode ROVING
  eye fixed at=1,1,1
  target fixed at=0,0,0
end
mode INSTANTREPLAY
  eye fixed at=2,2,2
  target fixed at=0,0,0
end
mode FACEOFF
  eye fixed at=3,3,3
  target fixed at=0,0,0
end
mode FIGHT
  eye fixed at=4,4,4
  target fixed at=0,0,0
end
mode FAR
  eye fixed at=0,0,0 fov=60
  target fixed at=140,0,0
end
mode SAME
  eye fixed at=5,5,5 fov=60
  target fixed at=5,5,5
end
mode LOST
  eye fixed at=9,9,9
  target fixed subject=44
end
mode ZONED
  eye fixed zones=0 at=10,0,0
  eye fixed zones=1 at=20,0,0
  eye fixed at=30,0,0
  target fixed subject=7 keep-following
end
mode LOCKED
  eye fixed lock=45 scoreboard scene at=0,-60,20
  target fixed at=0,0,0
end
mode ZONEDPUCK
  eye fixed zones=0 at=10,0,0
  eye fixed zones=1 at=20,0,0
  eye fixed at=30,0,0
  target fixed subject=3 keep-following
end
mode SHORT
  eye fixed at=1,0,0 duration=3 priority=1
  eye fixed at=2,0,0 duration=3 priority=2
  target fixed at=0,0,0 duration=4
end
)";

class CameraManagerTest : public CameraFixture {
 protected:
  void SetUp() override { SetUpCameras(kModes); }
  core::GameEvent Event(std::uint32_t type, std::uint32_t mode = 0, std::uint16_t value = 0, std::uint16_t team = 1,
                        std::uint32_t extra = 0) {
    core::GameEvent e;
    e.type = type;
    e.param5 = mode;
    e.value = value;
    e.team = team;
    e.param6 = extra;
    return e;
  }
};

TEST_F(CameraManagerTest, EventsMoveTheSetStack) {
  setup_.camera = 3;  // IGC_RAFTER
  setup_.rafter_zoom = 64;
  const struct Row {
    const char* name;
    std::vector<core::GameEvent> events;
    int depth;
    const char* mode;
    bool in_game;
    std::int32_t preset;
    std::uint32_t override_code;
  } rows[] = {
      {"pause", {Event(core::kEvtPause)}, 2, "ROVING", false, 0, 1},
      {"pause and resume", {Event(core::kEvtPause), Event(core::kEvtResume)}, 1, nullptr, false, 0, 1},
      {"replay", {Event(core::kEvtManualReplay)}, 2, "INSTANTREPLAY", false, 0, 1},
      {"replay and back", {Event(core::kEvtManualReplay), Event(core::kEvtPauseMenu)}, 1, nullptr, false, 0, 1},
      {"request", {Event(core::kEvtCameraRequest, Hash("FACEOFF"), 0, 4, 2)}, 1, "FACEOFF", false, 2, 4},
      {"request play", {Event(core::kEvtCameraRequest, Hash("GAME_PLAY"), 0, 5, 2)}, 1, "IGC_RAFTER", true, 0, 5},
      {"by shot state 1", {Event(core::kEvtCameraRequestByShot, Hash("ROVING"), 1 << 7)}, 1, "FACEOFF", false, 0, 1},
      {"by shot state 2", {Event(core::kEvtCameraRequestByShot, 0, 2 << 7, 44)}, 1, "FIGHT", false, 0, 44},
      {"by shot state 5", {Event(core::kEvtCameraRequestByShot, Hash("ROVING"), 5 << 7)}, 1, "ROVING", false, 0, 1},
      {"preview", {Event(core::kEvtCameraSettings)}, 2, "IGC_RAFTER", false, 0, 1},
      {"preview twice",
       {Event(core::kEvtCameraSettings), Event(core::kEvtCameraSettings)},
       2,
       "IGC_RAFTER",
       false,
       0,
       1},
      {"preview ends", {Event(core::kEvtCameraSettings), Event(core::kEvtCameraPreviewEnds)}, 1, nullptr, false, 0, 1},
      // Resume after a preview pops twice.
      {"pause, preview, resume",
       {Event(core::kEvtPause), Event(core::kEvtCameraSettings), Event(core::kEvtResume)},
       1,
       nullptr,
       false,
       0,
       1},
      {"intermission", {Event(core::kEvtIntermission)}, 2, nullptr, false, 0, 1},
  };
  for (const Row& row : rows) {
    SetUpCameras(kModes);
    for (const core::GameEvent& e : row.events) manager_->OnEvent(e);
    EXPECT_EQ(manager_->depth(), row.depth) << row.name;
    if (row.mode != nullptr) {
      EXPECT_EQ(manager_->mode(), Hash(row.mode)) << row.name;
    }
    EXPECT_EQ(manager_->current()->in_game, row.in_game) << row.name;
    EXPECT_EQ(manager_->current()->preset, row.preset) << row.name;
    EXPECT_EQ(manager_->current()->subject_override, row.override_code) << row.name;
  }
  SetUpCameras(kModes);
  manager_->OnEvent(Event(core::kEvtCameraSettings));
  EXPECT_EQ(manager_->preview, 1);
  manager_->OnEvent(Event(core::kEvtCameraFallback, Hash("ROVING")));
  EXPECT_EQ(manager_->current()->fallback, Hash("ROVING"));
}

TEST_F(CameraManagerTest, ANetworkClientIgnoresTheIntermission) {
  const core::NetRoleSource saved = core::SetNetRoleSource([] { return core::NetRole::kClient; });
  manager_->OnEvent(Event(core::kEvtIntermission));
  EXPECT_EQ(manager_->depth(), 1);
  core::SetNetRoleSource(saved);
}

// The puck's subject (code 3) while a faceoff waits: the server's hidden puck stands on the
// spot, a client's keeps the pose of the frame that last showed it, so a client frames the
// middle of the players lined up around the spot instead; a shown puck, and every puck off
// the network, is the puck itself.
TEST_F(CameraManagerTest, ANetworkClientFramesThePlayersMiddleWhileThePuckIsHidden) {
  game::SnapshotTable table;
  game::Puck puck;
  ASSERT_NE(puck.snapshot, nullptr);
  game::Puck* const saved_puck = game::g_Puck;
  game::g_Puck = &puck;
  scene_.figures[puck.snapshot->figure] = FigurePose{1500, 2600, 0, 0, 0, 2};
  for (const std::int32_t x : {-300, 500}) {
    const int slot = table.ClaimPlayerSlot(1);
    scene_.figures[table.GetSlot(slot)->figure] = FigurePose{x, 40, 0, 0, 0, 1};
  }
  const struct {
    core::NetRole role;
    bool hidden;
    std::int32_t x;  // the subject's, in rink units
  } rows[] = {
      {core::NetRole::kClient, true, 100},
      {core::NetRole::kClient, false, 1500},
      {core::NetRole::kServer, true, 1500},
      {core::NetRole::kNone, true, 1500},
  };
  for (const auto& row : rows) {
    const core::NetRoleSource saved = core::SetNetRoleSource([r = row.role] { return r; });
    puck.snapshot->flags = row.hidden ? 64u : 0u;
    CameraSubject subject;
    EXPECT_EQ(manager_->spec().GetSubject(3, &subject, false, false), 1);
    EXPECT_EQ(subject.position[0], (row.x << 16) / 100) << static_cast<int>(row.role) << " hidden " << row.hidden;
    core::SetNetRoleSource(saved);
  }
  game::g_Puck = saved_puck;
}

// The requests wait for "CamSendEvts", which posts them with the shot state and mode.
TEST_F(CameraManagerTest, SendEventsPostsTheRequestAndTheFinishedShot) {
  core::EvtMan* saved = core::g_EvtMan;
  core::EvtMan bus;
  core::g_EvtMan = &bus;
  static std::vector<core::GameEvent> seen;
  seen.clear();
  bus.Subscribe(
      [](void*, core::GameEvent* e) {
        seen.push_back(*e);
        return 0;
      },
      nullptr, 200, 0xFFFFFFFFu);
  manager_->spec().RequestFight(3, 7);
  manager_->spec().shot_finished = 1;
  manager_->SendEvents();
  core::EvtMan::Process(&bus);
  core::EvtMan::Flush(&bus);
  ASSERT_EQ(seen.size(), 2u);
  const core::GameEvent* request = seen[0].type == core::kEvtCameraRequestByShot ? &seen[0] : &seen[1];
  const core::GameEvent* finished = request == &seen[0] ? &seen[1] : &seen[0];
  EXPECT_EQ(finished->type, core::kEvtShotFinished);
  EXPECT_EQ(request->value, 2 << 7);
  EXPECT_EQ(request->param5, Hash("FIGHT"));
  EXPECT_EQ(request->team, 1);
  EXPECT_EQ(manager_->spec().fighter_a, 3);
  EXPECT_EQ(manager_->spec().requested_mode, 0u);
  manager_->spec().Request(Hash("FACEOFF"), 0);
  seen.clear();
  manager_->SendEvents();
  core::EvtMan::Process(&bus);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].type, core::kEvtCameraRequest);
  EXPECT_EQ(seen[0].value, 0);
  core::g_EvtMan = saved;
}

TEST_F(CameraManagerTest, EachUpdatePublishesThePoseAndFieldOfView) {
  manager_->StartMode(Hash("IGC_RAFTER"));
  manager_->Update();
  manager_->Render();
  EXPECT_EQ(publisher_.eye[1], -90 * kOne * 100);
  EXPECT_EQ(publisher_.eye[2], 60 * kOne * 100);
  EXPECT_EQ(publisher_.target[0], 0);
  EXPECT_EQ(publisher_.fov, (50 * 65536 + 180) / 360);  // 50 degrees, rounded
  EXPECT_TRUE(publisher_.valid);
  EXPECT_EQ(manager_->eye[2], publisher_.eye[2]);
  // A view up the rink (+y) leaves the pad unturned.
  EXPECT_EQ(input::ControlViewOctant(), 0u);
}

// Subject 44 names a fighter nobody resolves, and so does the fallback: the update ends
// after one more pass and the pose stays.
TEST_F(CameraManagerTest, AFallbackThatNeverResolvesEndsTheUpdate) {
  manager_->StartMode(Hash("IGC_RAFTER"));
  manager_->Update();
  const std::int32_t eye = manager_->eye[1];
  manager_->StartMode(Hash("LOST"));
  manager_->current()->fallback = Hash("LOST");
  const int published = publisher_.count;
  manager_->Update();
  EXPECT_EQ(manager_->eye[1], eye);
  EXPECT_EQ(publisher_.count, published);
}

TEST_F(CameraManagerTest, DistancePresetScalesTheFieldOfViewAndSkipsZeroDistance) {
  manager_->StartMode(Hash("FAR"));  // 14000 rink units apart
  manager_->SetDistancePreset(3);
  manager_->Update();
  manager_->Update();
  const CameraMover& fov = manager_->current()->fov_mover;
  EXPECT_NEAR(fov.goal, fov.start_value / 2, 2);
  manager_->StartMode(Hash("SAME"));
  manager_->Update();
  const std::int32_t goal = manager_->current()->fov_mover.goal;
  manager_->Update();
  EXPECT_EQ(manager_->current()->fov_mover.goal, goal);
  EXPECT_EQ(manager_->fov, (60 * 65536 + 180) / 360);
}

TEST_F(CameraManagerTest, AFullStackDropsAndDeletesItsBottomSet) {
  for (int i = 0; i < 6; ++i) {
    manager_->PushSet();
    manager_->StartMode(Hash("ROVING"));
    manager_->Update();  // each set holds cameras the stack must free
  }
  EXPECT_EQ(manager_->depth(), CameraManager::kStackDepth);
  for (int i = 0; i < 4; ++i) manager_->PopSet();
  EXPECT_EQ(manager_->depth(), 0);
  EXPECT_EQ(manager_->fov, 0);
  manager_->PushSet();
  manager_->PushSet();  // left for the destructor
}

TEST_F(CameraManagerTest, SelectorsRunShotsInTurnAndPostTheShotFinished) {
  manager_->StartMode(Hash("SHORT"));
  std::vector<std::int32_t> eyes;
  bool finished = false;
  for (int frame = 0; frame < 9; ++frame) {
    manager_->Update();
    eyes.push_back(manager_->eye[0] / (100 * kOne));
    finished = finished || manager_->spec().shot_finished != 0;
  }
  // Two runs of one eye each, three frames long; the eye list then runs out and the
  // published eye keeps its last value.
  EXPECT_EQ(eyes, (std::vector<std::int32_t>{1, 1, 1, 2, 2, 2, 2, 2, 2}));
  EXPECT_EQ(manager_->current()->eye, nullptr);
  EXPECT_TRUE(finished);
}

TEST_F(CameraManagerTest, ZonedEyesFollowTheSubjectAndRechooseEvery22Frames) {
  manager_->StartMode(Hash("ZONED"));
  // Subject 7 is a fixed point (51, 0, 4): in no zone, so only the open eye may run.
  for (int frame = 0; frame < 30; ++frame) {
    manager_->Update();
    EXPECT_EQ(manager_->eye[0], 30 * kOne * 100) << frame;
  }
  EXPECT_LE(manager_->current()->eye_selector->rechoose, 22);
  EXPECT_EQ(manager_->current()->eye_selector->run, 2);
}

TEST(CameraAngles, WrapAwareClamp) {
  const struct {
    std::int32_t a, lo, hi, out;
    bool clamped;
  } rows[] = {
      {1000, 0, 2000, 1000, false},      // inside
      {2500, 0, 2000, 2000, true},       // past the top
      {65000, 1000, 2000, 1000, true},   // just below the bottom, across the wrap
      {3000, 60000, 5000, 3000, false},  // a range that wraps
      {10000, 60000, 5000, 5000, true}, {50000, 60000, 5000, 60000, true},
      {32768, 0, 0, 0, true},  // half a turn from both ends: the low end
  };
  for (const auto& row : rows) {
    bool clamped = false;
    EXPECT_EQ(CameraManager::ClampAngle(row.a, row.lo, row.hi, &clamped), row.out) << row.a;
    EXPECT_EQ(clamped, row.clamped) << row.a;
  }
}

TEST_F(CameraManagerTest, AngleLimitsTurnTheTargetIntoTheRange) {
  manager_->StartMode(Hash("IGC_RAFTER"));
  manager_->Update();
  // The target straight along +y from the eye; the azimuth may not pass 45 degrees
  // (applied after the cameras update their movers).
  manager_->SetAngleLimits(2, 0, 32768, 0, 8192);
  manager_->Update();
  const std::int32_t dx = manager_->target[0] - manager_->eye[0];
  const std::int32_t dy = manager_->target[1] - manager_->eye[1];
  EXPECT_GT(dx, 0);
  EXPECT_NEAR(core::FixedAtan2(dx >> 8, dy >> 8), 8192, 64);
  manager_->SetAngleLimits(2, 0, 32768, 0, 65535);
  manager_->Update();
  EXPECT_EQ(manager_->target[0], 0);  // inside the range: the target stays
}

TEST_F(CameraManagerTest, FrameWindowTest) {
  manager_->current()->frame_half_width = kOne / 4;
  manager_->current()->frame_half_height = kOne / 5;
  const std::int32_t point[3] = {};
  std::int32_t closeness = 0;
  scene_.screen[0] = kOne / 10;
  scene_.screen[1] = -kOne / 20;
  EXPECT_TRUE(manager_->TestFrameWindow(point, &closeness));
  EXPECT_NEAR(closeness, kOne * 6 / 10, 8);  // the ray leaves through the side at 0.25
  scene_.screen[0] = kOne / 4;
  EXPECT_FALSE(manager_->TestFrameWindow(point, nullptr));
  scene_.screen[0] = kOne;
  EXPECT_FALSE(manager_->TestFrameWindow(point, &closeness));
  EXPECT_EQ(closeness, 0);
  // A projection saturated at the int32 limits is far outside, not a fault.
  for (const std::int32_t far : {INT32_MIN, INT32_MAX}) {
    scene_.screen[0] = far;
    scene_.screen[1] = far;
    closeness = 1;
    EXPECT_FALSE(manager_->TestFrameWindow(point, &closeness)) << far;
    EXPECT_EQ(closeness, 0) << far;
  }
}

TEST_F(CameraManagerTest, EyeRecordLocksTheOctantAndShowsTheScoreboard) {
  manager_->StartMode(Hash("LOCKED"));
  manager_->Update();
  EXPECT_EQ(render::GetScoreboardSnapshot().shown(), 1u);
  EXPECT_EQ(scene_.flag, 1);
  manager_->Render();
  EXPECT_EQ(input::ControlViewOctant(), 1u);  // 45 degrees, whatever the view
  manager_->StartMode(Hash("IGC_RAFTER"));
  manager_->Update();
  EXPECT_EQ(render::GetScoreboardSnapshot().shown(), 0u);
  EXPECT_EQ(scene_.flag, 0);
}

class CameraKeysTest : public CameraManagerTest {
 protected:
  void SetUp() override {
    CameraManagerTest::SetUp();
    controllers_ = std::make_unique<input::ControllerManager>(joysticks_);
    saved_ = input::g_ControllerManager;
    input::g_ControllerManager = controllers_.get();
  }
  void TearDown() override {
    input::g_ControllerManager = saved_;
    CameraManagerTest::TearDown();
  }
  void Tap(std::uint32_t key) {
    controllers_->Keyboard().OnKeyDown(key, 0);
    input::ControllerManager::PollTask(controllers_.get());
    manager_->SpecUpdate();
    controllers_->Keyboard().OnKeyUp(key, 0);
    input::ControllerManager::PollTask(controllers_.get());
  }
  input::testing::FakeJoystickService joysticks_{0};
  std::unique_ptr<input::ControllerManager> controllers_;
  input::ControllerManager* saved_ = nullptr;
};

TEST_F(CameraKeysTest, NumberKeysChooseTheInGameCameraAndTabMirrorsGrids) {
  Tap('4');
  EXPECT_NE(manager_->mode(), Hash("IGC_RAFTER"));  // not while a shot of the director runs
  manager_->current()->in_game = true;
  Tap('4');
  EXPECT_EQ(setup_.camera, 3u);
  EXPECT_EQ(manager_->mode(), Hash("IGC_RAFTER"));
  Tap('1');
  EXPECT_EQ(manager_->mode(), Hash("IGC_CHASE"));
  manager_->Update();
  Tap(9);
  EXPECT_TRUE(manager_->database().IsGridMirrored(1));
  Tap(9);
  EXPECT_FALSE(manager_->database().IsGridMirrored(1));
  Tap('5');  // the broadcast camera does not mirror
  manager_->Update();
  Tap(9);
  EXPECT_FALSE(manager_->database().IsGridMirrored(1));
}

TEST_F(CameraManagerTest, ACameraIndexOutsideTheTableUsesTheFirst) {
  setup_.camera = 9;
  manager_->UseSettingsCamera();
  EXPECT_EQ(manager_->mode(), Hash("IGC_CHASE"));
}

// A subject that moves into a zone is seen by that zone's eye when the re-choose
// countdown of 22 frames runs out, not before: the open eye chosen on the first frame
// holds through frame 22 and the zoned one shows on frame 23.
TEST_F(CameraManagerTest, TheEyeIsChosenAgainWhenTheCountdownRunsOut) {
  game::SnapshotTable table;
  game::Puck puck;
  ASSERT_NE(puck.snapshot, nullptr);
  game::Puck* const saved_puck = game::g_Puck;
  game::g_Puck = &puck;
  scene_.figures[puck.snapshot->figure] = FigurePose{4000, 0, 0, 0, 0, 2};  // in no zone
  manager_->StartMode(Hash("ZONEDPUCK"));
  std::vector<std::int32_t> eyes;
  for (int frame = 1; frame <= 24; ++frame) {
    manager_->Update();
    eyes.push_back(manager_->eye[0] / (100 * kOne));
    if (frame == 5) scene_.figures[puck.snapshot->figure] = FigurePose{0, -5000, 0, 0, 0, 2};  // zone 0
  }
  std::vector<std::int32_t> expected(22, 30);
  expected.push_back(10);
  expected.push_back(10);
  EXPECT_EQ(eyes, expected);
  // The zoned eye is kept while the subject stays in its zone, whatever the countdown.
  for (int frame = 0; frame < 30; ++frame) manager_->Update();
  EXPECT_EQ(manager_->eye[0], 10 * kOne * 100);
  game::g_Puck = saved_puck;
}

// Presets 1 to 3 scale the field of view by 1650, 3000 and 7000 rink units over the
// distance from eye to target (14000 here).
TEST_F(CameraManagerTest, DistancePresetsByTheirReferenceDistances) {
  const struct {
    std::int32_t preset, reference;
  } rows[] = {{1, 1650}, {2, 3000}, {3, 7000}};
  for (const auto& row : rows) {
    manager_->StartMode(Hash("FAR"));
    manager_->SetDistancePreset(row.preset);
    manager_->Update();
    manager_->Update();
    const CameraMover& fov = manager_->current()->fov_mover;
    EXPECT_NEAR(fov.goal, static_cast<std::int64_t>(fov.start_value) * row.reference / 14000, 3) << row.preset;
  }
}

// The zoom moves the published eye along the line to the target by near + (far - near) x p.
TEST_F(CameraManagerTest, TheZoomScalesTheEyesDistanceToTheTarget) {
  const struct {
    std::int32_t p, factor;  // 16.16
  } rows[] = {{0, kOne * 6 / 5}, {kOne / 2, kOne}, {kOne, kOne * 4 / 5}, {kOne / 4, kOne * 11 / 10}};
  for (const auto& row : rows) {
    manager_->StartMode(Hash("IGC_RAFTER"));
    manager_->Update();  // the new eye clears any zoom
    manager_->SetZoomRange(kOne * 6 / 5, kOne * 4 / 5, row.p);
    manager_->Update();
    const std::int64_t expected = (std::int64_t{-90} * kOne * 100 * row.factor) >> 16;
    EXPECT_NEAR(manager_->eye[1], expected, 100 * 100) << row.p;
    EXPECT_EQ(manager_->target[1], 0);
  }
}

}  // namespace
}  // namespace present::testing
