// The manual replay: its start on the newest records, the speed states and controls,
// scrubbing, the ends of the ring, the followed subject and the way back to live play.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "camera_fixture.h"
#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "core/play_state.h"
#include "game/snapshot_table.h"
#include "present/replay_manager.h"

namespace present {
namespace {

class ManualReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table_.ClaimPuckSlot(3);
    table_.ClaimPlayerSlot(0x40);    // a home skater: subject code 64
    table_.ClaimPlayerSlot(0x8040);  // an away skater: subject code 32832
    manager_.Init(&bus_);
  }
  void TearDown() override { manager_.Shutdown(); }
  // Live frames 1..n: the puck moves 8 units a frame.
  void Capture(int n) {
    for (int i = 0; i < n; ++i) {
      ++frame_;
      table_.GetSlot(game::kPuckSnapshotSlot)->x = static_cast<std::int32_t>(frame_ * 8);
      // As the match writes them: the flag words hold only the ticks' bits (the carrier's
      // 0x20000, the held puck's 0x100); the kinds are the claims'.
      table_.GetSlot(game::kPuckSnapshotSlot)->flags = 0x100;
      table_.GetSlot(0)->flags = 0x20000;
      table_.GetSlot(1)->flags = 0;
      manager_.CaptureFrame(&table_, frame_, 0);
    }
  }
  // Scrubs to the middle of the ring, paused.
  void ToMiddle() {
    manager_.SetSpeedState(ReplayManager::kScrubState);
    manager_.SetSlider(128);
    Step();
    manager_.SetSpeedState(7);
    Step();
  }
  void Step(std::uint32_t flags = 0) {
    manager_.SetControlFlags(flags);
    manager_.PlaybackStep();
    manager_.ClearControlFlags(flags);
  }
  std::int32_t PuckX() { return table_.GetSlot(game::kPuckSnapshotSlot)->x; }

  game::SnapshotTable table_;
  core::EvtMan bus_;
  ReplayManager manager_;
  std::uint32_t frame_ = 0;
};

TEST_F(ManualReplayTest, StartsPausedBetweenTheTwoNewestFramesAndStopsBackLive) {
  Capture(50);
  const std::uint32_t live_mask = manager_.live().mask();
  bus_.Post(bus_.NewEvent(core::kEvtManualReplay));
  core::EvtMan::Process(&bus_);
  core::EvtMan::Flush(&bus_);
  ASSERT_EQ(manager_.state(), core::ReplayState::kManualReplay);
  EXPECT_EQ(manager_.live().frame_number(), 49u);
  EXPECT_EQ(manager_.next().frame_number(), 50u);
  EXPECT_EQ(manager_.frame_index(), 1);
  EXPECT_EQ(manager_.position(), 64225);
  EXPECT_EQ(manager_.speed(), 0);
  EXPECT_EQ(manager_.speed_state(), 7);
  EXPECT_EQ(PuckX(), 49 * 8 + 7) << "0.98 of the way to the newest frame";

  Step(kReplayPlayToggle);  // play backward a few frames first
  for (int i = 0; i < 3; ++i) Step(kReplayRewindHeld);
  manager_.CaptureFrame(&table_, 999, 0);  // no capture while replaying
  EXPECT_EQ(manager_.captured(), 50u);

  bus_.Post(bus_.NewEvent(core::kEvtPauseMenu));
  core::EvtMan::Process(&bus_);
  core::EvtMan::Flush(&bus_);
  EXPECT_EQ(manager_.state(), core::ReplayState::kLive);
  EXPECT_EQ(manager_.live().mask(), live_mask);
  EXPECT_EQ(manager_.live().frame_number(), 50u);
  EXPECT_EQ(PuckX(), 50 * 8) << "the live pose is back";
}

TEST_F(ManualReplayTest, SpeedStatesSetTheirSpeedsAndSpeedsMapBackToStates) {
  Capture(400);
  ASSERT_TRUE(manager_.StartManualReplay(ReplayManager::kNoController));
  ToMiddle();
  struct Case {
    std::int32_t state, speed, state_after;
  };
  // A slow forward speed comes to rest by 0.02 a step, so state 4 shows 0.06.
  const Case cases[] = {{0, -98304, 0},      {1, -11469, 1}, {2, -5243 + 1310, 2}, {3, 36045, 3},
                        {4, 5243 - 1310, 4}, {5, 11469, 5},  {6, 98304, 6},        {7, 0, 7}};
  for (const Case& c : cases) {
    manager_.SetSpeedState(7);
    Step();
    manager_.SetSpeedState(c.state);
    Step();
    EXPECT_EQ(manager_.speed(), c.speed) << "state " << c.state;
    EXPECT_EQ(manager_.speed_state(), c.state_after) << "state " << c.state;
  }
  manager_.SetSpeedState(9);  // not a state: ignored
  EXPECT_EQ(manager_.speed_state(), 7);
}

// A step moves the position by speed x 2 / d, d the frame numbers between the two shown
// records (3 when more than 10 apart, the speed alone when they share a number): records
// captured every frame move twice as fast per step as records two frames apart.
TEST_F(ManualReplayTest, APlaybackStepMovesByTheGapBetweenTheShownRecords) {
  struct Case {
    std::uint32_t gap;
    std::int32_t moved;  // state 4's 0.08 after its creep to 0.06 (3933)
  };
  const Case cases[] = {{0, 3933}, {1, 7866}, {2, 3933}, {5, 1573}, {10, 786}, {11, 2622}, {40, 2622}};
  for (const Case& c : cases) {
    manager_.Shutdown();
    manager_.Init(&bus_);
    for (std::uint32_t i = 1; i <= 60; ++i) manager_.CaptureFrame(&table_, 1000 + i * c.gap, 0);
    ASSERT_TRUE(manager_.StartManualReplay(ReplayManager::kNoController));
    ToMiddle();
    const std::int32_t position = manager_.position(), index = manager_.frame_index();
    manager_.SetSpeedState(4);
    Step();
    EXPECT_EQ(manager_.speed(), 3933) << "gap " << c.gap;
    EXPECT_EQ(manager_.position() - position + 65536 * (index - manager_.frame_index()), c.moved) << "gap " << c.gap;
  }
}

TEST_F(ManualReplayTest, ControlsToggleHoldAndLatch) {
  Capture(400);
  ASSERT_TRUE(manager_.StartManualReplay(ReplayManager::kNoController));
  ToMiddle();
  Step(kReplayPlayToggle);
  EXPECT_EQ(manager_.speed(), 36045);
  EXPECT_EQ(manager_.speed_state(), 3);
  Step(kReplayPlayToggle);
  EXPECT_EQ(manager_.speed(), 0);
  Step(kReplaySlowToggle);
  EXPECT_EQ(manager_.speed(), 11469);
  Step(kReplaySlowToggle);

  // Holding rewind from pause: -0.02 a step until below -1.48, then it stays.
  for (int i = 0; i < 100; ++i) Step(kReplayRewindHeld);
  EXPECT_EQ(manager_.speed(), -98250);
  EXPECT_EQ(manager_.speed_state(), 0);
  // Forward while rewinding stops; after its release a second hold moves forward.
  Step(kReplayForwardPressed | kReplayForwardHeld);
  EXPECT_EQ(manager_.speed(), 0);
  EXPECT_TRUE(manager_.forward_latch());
  Step(kReplayForwardHeld);
  EXPECT_EQ(manager_.speed(), 0) << "latched: no speed while held";
  Step(kReplayForwardReleased);
  EXPECT_FALSE(manager_.forward_latch());
  Step(kReplayForwardHeld);
  EXPECT_EQ(manager_.speed(), 1310);
}

TEST_F(ManualReplayTest, ScrubsToTheSliderAndStopsAtBothEnds) {
  Capture(100);
  ASSERT_TRUE(manager_.StartManualReplay(ReplayManager::kNoController));
  manager_.SetSpeedState(ReplayManager::kScrubState);
  struct Case {
    std::uint8_t slider;
    std::int32_t index;
  };
  for (const Case& c : {Case{128, 127 * 100 / 255}, Case{0, 99}, Case{255, 1}, Case{200, 55 * 100 / 255}}) {
    manager_.SetSlider(c.slider);
    Step();
    EXPECT_EQ(manager_.frame_index(), c.index) << "slider " << int{c.slider};
    EXPECT_EQ(manager_.live().frame_number(), 100u - static_cast<std::uint32_t>(c.index));
  }
  // Fast rewind runs into the oldest record and stops there.
  manager_.SetSpeedState(0);
  for (int i = 0; i < 200 && manager_.frame_index() < 99; ++i) Step();
  Step();
  EXPECT_EQ(manager_.frame_index(), 99);
  EXPECT_EQ(manager_.speed(), 0);
  EXPECT_EQ(manager_.position(), 0);
  EXPECT_EQ(PuckX(), 8);
  // And fast forward into the newest.
  manager_.SetSpeedState(6);
  for (int i = 0; i < 200 && manager_.frame_index() > 1; ++i) Step();
  Step();
  EXPECT_EQ(manager_.frame_index(), 1);
  EXPECT_EQ(manager_.speed(), 0);
  EXPECT_EQ(manager_.position(), 64225);
}

// A fast step goes past records reading only their kinds and events: the frames it shows
// are still read whole (the records at its index and after it), and going forward each
// record passed posts its events again, once and in order.
TEST_F(ManualReplayTest, FastStepsShowWholeFramesAndRepostEachPassedRecordsEvents) {
  ASSERT_NE(core::EventMasks().MaskOf(core::kEvtSlapShot) & kReplayRepostMask, 0u);
  static std::vector<std::uint32_t> heard;
  heard.clear();
  bus_.SubscribeNoContext(
      [](void*, core::GameEvent* e) {
        if (e->type == core::kEvtSlapShot) heard.push_back(e->team);
        return 0;
      },
      10, 0xFFFFFFFFu);
  for (int i = 0; i < 120; ++i) {
    core::GameEvent shot;
    shot.type = core::kEvtSlapShot;
    shot.team = static_cast<std::uint16_t>(frame_ + 1);  // the frame it is recorded in
    manager_.OnGameEvent(shot);
    Capture(1);
  }
  ASSERT_TRUE(manager_.StartManualReplay(ReplayManager::kNoController));
  auto shows_whole_frames = [&] {
    const auto shown = static_cast<std::int32_t>(120 - manager_.frame_index());
    EXPECT_EQ(static_cast<std::int32_t>(manager_.live().frame_number()), shown);
    EXPECT_EQ(manager_.live().GetSlot(game::kPuckSnapshotSlot)->x, shown * 8);
    EXPECT_EQ(static_cast<std::int32_t>(manager_.next().frame_number()), shown + 1);
    EXPECT_EQ(manager_.next().GetSlot(game::kPuckSnapshotSlot)->x, (shown + 1) * 8);
    EXPECT_EQ(PuckX(), shown * 8 + (8 * std::clamp(manager_.position(), 0, 65536) >> 16));
  };
  manager_.SetSpeedState(0);
  for (int i = 0; i < 100 && manager_.frame_index() < 119; ++i) {
    Step();
    shows_whole_frames();
  }
  ASSERT_EQ(manager_.frame_index(), 119);
  heard.clear();
  manager_.SetSpeedState(6);
  for (int i = 0; i < 100 && manager_.frame_index() > 1; ++i) {
    Step();
    shows_whole_frames();
    core::EvtMan::Process(&bus_);
    core::EvtMan::Flush(&bus_);
  }
  ASSERT_EQ(manager_.frame_index(), 1);
  std::vector<std::uint32_t> passed;
  for (std::uint32_t f = 2; f <= 119; ++f) passed.push_back(f);
  EXPECT_EQ(heard, passed);
}

TEST_F(ManualReplayTest, SubjectsCycleOverTheFiguresOnTheIce) {
  Capture(10);
  // The figures the slot table draws: the camera follows these, not the slot numbers.
  for (int slot : {0, 1, game::kPuckSnapshotSlot}) {
    table_.GetSlot(slot)->figure = 700u + static_cast<std::uint32_t>(slot);
  }
  ASSERT_TRUE(manager_.StartManualReplay(ReplayManager::kNoController));
  manager_.ManualSticker();
  EXPECT_EQ(manager_.subject_index(), 0);
  EXPECT_EQ(manager_.subject_figure(), static_cast<std::uint32_t>(game::kPuckSnapshotSlot + 1));
  EXPECT_EQ(manager_.SubjectDrawnFigure(), 713u);
  // Next: index 1 (code 1, a home goalie) is not on the ice: skipped to 2, the home skater.
  manager_.SetControlFlags(kReplayNextSubject);
  manager_.ManualUpdate();
  manager_.ManualSticker();
  manager_.ManualRender();
  EXPECT_EQ(manager_.subject_index(), 2);
  EXPECT_EQ(manager_.subject_figure(), 1u);
  manager_.SetSubjectIndex(3);
  manager_.ManualSticker();
  EXPECT_EQ(manager_.subject_index(), 9) << "indexes 3-8 have nobody on the ice";
  EXPECT_EQ(manager_.subject_figure(), 2u);
  EXPECT_EQ(manager_.SubjectDrawnFigure(), 701u);
  manager_.SetSubjectIndex(-1);
  EXPECT_EQ(manager_.subject_index(), 15);
  manager_.ManualSticker();
  EXPECT_EQ(manager_.subject_figure(), 0u) << "the big screen follows nobody";
  EXPECT_EQ(manager_.SubjectDrawnFigure(), 0u);
  manager_.StopManualReplay();
  EXPECT_EQ(manager_.subject_index(), 0);
}

// A skater recorded early in the ring left the ice before the replay began: the replay
// claims his slot while it shows him and gives it back; the subject marker (slot 14,
// kind 9) lies under the followed figure and goes with the replay.
TEST_F(ManualReplayTest, RecordedPlayersOffTheIceAreDrawnAndTheMarkerFollowsTheSubject) {
  const int left = table_.ClaimPlayerSlot(0x80);  // a home skater, subject code 128
  ASSERT_EQ(left, 2);
  for (int i = 0; i < 20; ++i) {
    table_.GetSlot(left)->x = 512;  // standing still, at whole steps of the record's precision
    table_.GetSlot(left)->y = -320;
    Capture(1);
  }
  table_.ReleaseSlot(left);
  Capture(20);
  ASSERT_TRUE(manager_.StartManualReplay(ReplayManager::kNoController));
  EXPECT_TRUE(table_.IsPresent(game::kReplayMarkerSlot));
  EXPECT_EQ(table_.type_code(game::kReplayMarkerSlot), 9u);
  EXPECT_FALSE(table_.IsPresent(left)) << "not in the newest records";

  manager_.SetSpeedState(ReplayManager::kScrubState);
  manager_.SetSlider(0);
  Step();
  ASSERT_EQ(manager_.live().frame_number(), 1u);
  ASSERT_TRUE(table_.IsPresent(left));
  EXPECT_EQ(table_.type_code(left) & 0x1FFFFu, 0x80u) << "the replay's claim names his line place and side";
  EXPECT_EQ(table_.GetSlot(left)->x, 512);
  EXPECT_EQ(table_.GetSlot(left)->y, -320);

  manager_.SetSubjectIndex(3);
  manager_.ManualSticker();
  EXPECT_EQ(manager_.subject_figure(), static_cast<std::uint32_t>(left + 1));
  EXPECT_EQ(table_.GetSlot(game::kReplayMarkerSlot)->x, 512);
  EXPECT_EQ(table_.GetSlot(game::kReplayMarkerSlot)->y, -320);

  manager_.SetSlider(255);  // back to the newest records: he is gone again
  Step();
  EXPECT_FALSE(table_.IsPresent(left));
  manager_.ManualSticker();  // nobody at index 3 now: the next subject, the away skater
  EXPECT_EQ(manager_.subject_figure(), 2u);
  EXPECT_EQ(table_.GetSlot(game::kReplayMarkerSlot)->x, table_.GetSlot(1)->x);

  manager_.SetSlider(0);
  Step();
  ASSERT_TRUE(table_.IsPresent(left));
  manager_.StopManualReplay();
  EXPECT_FALSE(table_.IsPresent(left)) << "the replay's claim ends with it";
  EXPECT_FALSE(table_.IsPresent(game::kReplayMarkerSlot));
  EXPECT_TRUE(table_.IsPresent(0));
  EXPECT_TRUE(table_.IsPresent(1));
  EXPECT_EQ(PuckX(), 40 * 8);
}

// A skater who came on after the oldest records: while the replay shows frames without
// him his live claim is hidden (kept, with its live pose), and he is shown again once the
// frames have him and when the replay ends.
TEST_F(ManualReplayTest, LivePlayersTheShownFramesLackAreHidden) {
  Capture(20);
  const int joined = table_.ClaimPlayerSlot(0x80);
  ASSERT_EQ(joined, 2);
  for (int i = 0; i < 20; ++i) {
    table_.GetSlot(joined)->x = 800;
    Capture(1);
  }
  ASSERT_TRUE(manager_.StartManualReplay(ReplayManager::kNoController));
  EXPECT_FALSE(table_.IsSlotHidden(joined)) << "the newest frames have him";

  manager_.SetSpeedState(ReplayManager::kScrubState);
  manager_.SetSlider(0);
  Step();
  ASSERT_EQ(manager_.live().frame_number(), 1u);
  EXPECT_TRUE(table_.IsPresent(joined)) << "his claim stays";
  EXPECT_TRUE(table_.IsSlotHidden(joined));
  EXPECT_FALSE(table_.IsSlotHidden(0));
  EXPECT_FALSE(table_.IsSlotHidden(game::kPuckSnapshotSlot));

  manager_.SetSlider(255);
  Step();
  EXPECT_FALSE(table_.IsSlotHidden(joined));
  manager_.SetSlider(0);
  Step();
  ASSERT_TRUE(table_.IsSlotHidden(joined));
  manager_.StopManualReplay();
  EXPECT_FALSE(table_.IsSlotHidden(joined));
  EXPECT_TRUE(table_.IsPresent(joined));
  EXPECT_EQ(table_.GetSlot(joined)->x, 800);
}

// The instant replay's camera over the replay's own frames, run in the task lists' order
// (the camera's update before the replay's render tasks): it aims at the followed figure
// from the first frame on, and turns to each newly chosen one, paused.
constexpr const char* kReplayCameras = R"(
mode IGC_CHASE
  eye fixed at=0,-90,60 fov=50
  target fixed at=0,0,0
end
mode INSTANTREPLAY
  eye orbit manual subject=2 polar=60 azimuth=180 radius=40 steps=1,2,0.5 radius-range=10..120 polar-range=15..85 fov=45
  target fixed subject=2 follow=50 keep-following
end
)";

class ManualReplayCameraTest : public testing::CameraFixture {
 protected:
  void SetUp() override {
    SetUpCameras(kReplayCameras);
    table_.ClaimPuckSlot(3);
    table_.ClaimPlayerSlot(0x40);    // home skater
    table_.ClaimPlayerSlot(0x8040);  // away skater
    replay_.Init(&bus_);
    // Far apart, at whole steps of the record's precision.
    Place(game::kPuckSnapshotSlot, 320, -480);
    Place(0, 800, 1600);
    Place(1, -960, -2400);
    for (std::uint32_t frame = 1; frame <= 10; ++frame) replay_.CaptureFrame(&table_, frame, 0);
  }
  void TearDown() override {
    replay_.Shutdown();
    CameraFixture::TearDown();
  }
  void Place(int slot, std::int32_t x, std::int32_t y) {
    table_.GetSlot(slot)->x = x;
    table_.GetSlot(slot)->y = y;
  }
  // One frame: the drawn scene takes the table's poses, then "Cam Update", then the
  // replay's render tasks.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      scene_.figures.clear();
      for (int slot : {0, 1, game::kPuckSnapshotSlot}) {
        if (!table_.IsPresent(slot)) continue;
        const game::SnapshotEntry& e = *table_.GetSlot(slot);
        FigurePose pose;
        pose.x = e.x;
        pose.y = e.y;
        pose.kind = slot == game::kPuckSnapshotSlot ? 2 : 1;
        scene_.figures[e.figure] = pose;
      }
      manager_->Update();
      replay_.ManualUpdate();
      replay_.ManualSticker();
      replay_.ManualRender();
    }
  }
  // Where the camera looks on the ice, in rink units.
  std::int32_t LookX() const { return manager_->target[0] >> 16; }
  std::int32_t LookY() const { return manager_->target[1] >> 16; }

  game::SnapshotTable table_;
  core::EvtMan bus_;
  ReplayManager& replay_ = GetReplayManager();  // the one the camera asks
};

TEST_F(ManualReplayCameraTest, TheCameraTurnsToEachFollowedFigure) {
  ASSERT_TRUE(replay_.StartManualReplay(ReplayManager::kNoController));
  core::GameEvent start;
  start.type = core::kEvtManualReplay;
  manager_->OnEvent(start);
  Frames(120);
  EXPECT_EQ(replay_.subject_figure(), static_cast<std::uint32_t>(game::kPuckSnapshotSlot + 1));
  EXPECT_NEAR(LookX(), 320, 16);
  EXPECT_NEAR(LookY(), -480, 16);

  replay_.SetControlFlags(kReplayNextSubject);  // the home skater
  Frames(120);
  ASSERT_EQ(replay_.subject_figure(), 1u);
  EXPECT_NEAR(LookX(), 800, 16);
  EXPECT_NEAR(LookY(), 1600, 16);

  replay_.SetSubjectIndex(3);  // on to the away skater
  Frames(120);
  ASSERT_EQ(replay_.subject_figure(), 2u);
  EXPECT_NEAR(LookX(), -960, 16);
  EXPECT_NEAR(LookY(), -2400, 16);
  EXPECT_EQ(replay_.speed(), 0) << "all of it paused";
}

}  // namespace
}  // namespace present
