// Automatic replay clips: the capture around a highlight, the play states of its
// playback, its end, a start press or Escape skipping it, and when there is no clip to play.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "core/game_setup.h"
#include "core/play_state.h"
#include "core/startup_options.h"
#include "game/snapshot_table.h"
#include "input/controller_manager.h"
#include "present/replay_manager.h"
#include "support/fake_joystick_service.h"

namespace present {
namespace {

class AirClipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_option_ = core::GetStartupOption(0, core::kOptReplayClip);
    core::SetStartupOption(0, core::kOptReplayClip, 1);
    table_.ClaimPuckSlot(3);
    table_.ClaimPlayerSlot(0x40);
    manager_.Init(&bus_);
    // The events the manager posts, from its trace.
    manager_.SetTrace([this](const std::string& line) {
      trace_.push_back(line);
      if (line.rfind("event ", 0) == 0) posted_.push_back(static_cast<std::uint32_t>(std::stoul(line.substr(6))));
    });
  }
  void TearDown() override {
    manager_.Shutdown();
    core::SetStartupOption(0, core::kOptReplayClip, saved_option_);
  }
  std::vector<std::uint32_t>& posted() { return posted_; }
  // A live frame: the puck moves 8 units a frame; the clip task copies it when capturing.
  void Frame() {
    ++frame_;
    table_.GetSlot(game::kPuckSnapshotSlot)->x = static_cast<std::int32_t>(frame_ * 8);
    manager_.CaptureFrame(&table_, frame_, 0);
    manager_.CaptureClipStep();
  }
  void Send(std::uint32_t type) {
    bus_.Post(bus_.NewEvent(type));
    core::EvtMan::Process(&bus_);
    core::EvtMan::Flush(&bus_);
  }
  std::vector<std::uint32_t> ClipFrames() const {
    std::vector<std::uint32_t> frames;
    const FrameRing& ring = manager_.clip()->ring;
    for (auto at = ring.Oldest(); at; at = ring.Newer(*at)) {
      ReplayFrame f;
      f.Read(ring.At(*at));
      frames.push_back(f.frame_number());
    }
    return frames;
  }

  std::int32_t saved_option_ = 0;
  game::SnapshotTable table_;
  core::EvtMan bus_;
  ReplayManager manager_;
  std::vector<std::string> trace_;
  std::vector<std::uint32_t> posted_;
  std::uint32_t frame_ = 0;
};

TEST_F(AirClipTest, CapturesFortyFramesBeforeAndTwentyFiveAfterInTimeOrder) {
  for (int i = 0; i < 60; ++i) Frame();
  Send(core::kEvtGoal);
  for (int i = 0; i < 40; ++i) Frame();
  ASSERT_NE(manager_.clip(), nullptr);
  EXPECT_EQ(manager_.clip()->capture_state, 1);
  std::vector<std::uint32_t> expect;
  for (std::uint32_t f = 21; f <= 85; ++f) expect.push_back(f);
  EXPECT_EQ(ClipFrames(), expect);

  // A second highlight replaces the clip, again 40 frames back.
  Send(core::kEvtGoal);
  Frame();
  EXPECT_EQ(ClipFrames().front(), 61u);
  EXPECT_EQ(ClipFrames().size(), 41u);
}

TEST_F(AirClipTest, PlaysThroughItsStatesThenStopsOnTheWipe) {
  for (int i = 0; i < 60; ++i) Frame();
  Send(core::kEvtGoal);
  for (int i = 0; i < 25; ++i) Frame();
  const std::uint32_t live_mask = manager_.live().mask();
  const std::int32_t live_x = table_.GetSlot(game::kPuckSnapshotSlot)->x;
  posted().clear();
  Send(123);
  EXPECT_EQ(manager_.state(), core::ReplayState::kReplayClip);
  ASSERT_FALSE(posted().empty());
  EXPECT_EQ(posted().back(), static_cast<std::uint32_t>(core::kEvtReplayClip));

  std::vector<std::int32_t> states{manager_.clip()->play_state};
  std::int32_t index_at_slowing = -1;
  std::int32_t first_x = -1;
  for (std::uint32_t now = 1; now < 2000 && manager_.clip()->play_state != 5; ++now) {
    manager_.ClipStep(now);
    if (first_x < 0) first_x = table_.GetSlot(game::kPuckSnapshotSlot)->x;
    if (manager_.clip()->play_state == 3 && states.back() == 2) index_at_slowing = manager_.clip()->frame_index;
    if (manager_.clip()->play_state != states.back()) states.push_back(manager_.clip()->play_state);
  }
  EXPECT_EQ(states, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_LT(index_at_slowing, 7) << "slowing starts below frame index 7";
  EXPECT_GE(index_at_slowing, 5);
  EXPECT_LT(first_x, live_x) << "the replay shows the puck where it was";
  EXPECT_EQ(posted().back(), 124u);

  Send(core::kEvtWipeFinished);
  EXPECT_EQ(manager_.state(), core::ReplayState::kLive);
  EXPECT_EQ(posted().back(), static_cast<std::uint32_t>(core::kEvtPlayResumes));
  EXPECT_EQ(manager_.live().mask(), live_mask);
  EXPECT_EQ(table_.GetSlot(game::kPuckSnapshotSlot)->x, live_x) << "the live pose is back";
}

TEST_F(AirClipTest, PlayDuringCaptureEndsItAndPlaysWhatIsHeld) {
  for (int i = 0; i < 10; ++i) Frame();
  Send(core::kEvtGoal);
  for (int i = 0; i < 5; ++i) Frame();
  Send(123);
  EXPECT_EQ(manager_.clip()->capture_state, 1);
  EXPECT_EQ(manager_.clip()->ring.count(), 15u);
  EXPECT_EQ(manager_.state(), core::ReplayState::kReplayClip);
}

TEST_F(AirClipTest, WithoutAClipToPlayTheAnswerIsBackToLive) {
  struct Case {
    const char* what;
    bool capture;
    std::uint8_t air;
    core::NetRole role;
  };
  const Case cases[] = {
      {"no clip held", false, 1, core::NetRole::kNone},
      {"air off", true, 0, core::NetRole::kNone},
      {"networked", true, 1, core::NetRole::kServer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    core::GameSetup setup;
    setup.air = c.air;
    core::GameSetup* saved_setup = core::g_GameSetup;
    core::g_GameSetup = &setup;
    if (c.capture) {
      Frame();
      Send(core::kEvtGoal);
      Frame();
    }
    core::NetRoleSource saved_role = core::SetNetRoleSource([r = c.role] { return r; });
    EXPECT_EQ(manager_.ChooseClip(), -1);
    posted().clear();
    Send(123);
    EXPECT_EQ(manager_.state(), core::ReplayState::kLive);
    EXPECT_EQ(posted().back(), static_cast<std::uint32_t>(core::kEvtPlayResumes));
    core::SetNetRoleSource(saved_role);
    core::g_GameSetup = saved_setup;
    manager_.DeleteClip();
  }
}

// A pad's start button, or Escape for the keyboard players (their maps have no start
// button): in the lead-in the press is left for the pause, after it the press skips the clip
// and is the skip's alone.
TEST_F(AirClipTest, AStartPressOrEscapeAfterTheLeadInSkipsTheClipAndIsNotAlsoThePause) {
  for (int i = 0; i < 60; ++i) Frame();
  Send(core::kEvtGoal);
  for (int i = 0; i < 25; ++i) Frame();
  input::testing::FakeJoystickService joysticks(0);
  input::ControllerManager controllers(joysticks);
  input::ControllerManager* saved_controllers = input::g_ControllerManager;
  input::g_ControllerManager = &controllers;
  input::Controller* pad = input::GetController(1);
  ASSERT_NE(pad, nullptr);
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "a pad's start");
    const auto press = [&] {
      if (escape) {
        controllers.Keyboard().OnKeyDown(27, 0);
        return;
      }
      const std::uint8_t* map = pad->map_enabled != 0 ? pad->GetButtonMap() : nullptr;
      const std::uint32_t button = input::kButtonPause;
      pad->went_down[map != nullptr ? map[button] : button] = 1;
    };
    const auto release = [&] {
      pad->ClearState();
      controllers.Keyboard().OnKeyUp(27, 0);
    };
    Send(123);
    ASSERT_EQ(manager_.state(), core::ReplayState::kReplayClip);
    // During the lead-in (play state 0) the press is left alone: Escape stays latched for
    // the pause input.
    std::uint32_t now = 1;
    press();
    manager_.ClipStep(now);
    EXPECT_EQ(manager_.clip()->play_state, 0);
    EXPECT_EQ(manager_.state(), core::ReplayState::kReplayClip);
    EXPECT_FALSE(manager_.StartPressTaken(now));
    if (escape) {
      EXPECT_EQ(controllers.Keyboard().TakeEscapePress(), 1u);
    }
    release();
    while (manager_.clip()->play_state == 0) manager_.ClipStep(++now);
    posted().clear();
    press();
    manager_.ClipStep(++now);
    release();
    EXPECT_EQ(manager_.state(), core::ReplayState::kLive);
    EXPECT_EQ(posted(), (std::vector<std::uint32_t>{static_cast<std::uint32_t>(core::kEvtPlayResumes),
                                                    static_cast<std::uint32_t>(core::kEvtReplayClipEndScript),
                                                    static_cast<std::uint32_t>(core::kEvtEndScript)}));
    // The press was the skip's: on its frame the pause input is held, and only then, and
    // Escape's latch is spent.
    EXPECT_TRUE(manager_.StartPressTaken(now));
    EXPECT_FALSE(manager_.StartPressTaken(now + 1));
    EXPECT_EQ(controllers.Keyboard().TakeEscapePress(), 0u);
    // The next clip.
    Send(core::kEvtGoal);
    for (int i = 0; i < 25; ++i) Frame();
  }
  input::g_ControllerManager = saved_controllers;
}

TEST_F(AirClipTest, IgnoredTriggersAndDeletes) {
  Frame();
  // Events for every listener, and every event while start-up option 4 is 0.
  core::GameEvent everyone;
  everyone.type = core::kEvtGoal;
  everyone.listener_mask = 0xFFFFF;
  manager_.OnClipEvent(everyone);
  EXPECT_EQ(manager_.clip(), nullptr);
  core::SetStartupOption(0, core::kOptReplayClip, 0);
  Send(core::kEvtGoal);
  EXPECT_EQ(manager_.clip(), nullptr);
  core::SetStartupOption(0, core::kOptReplayClip, 1);
  Send(core::kEvtGoal);
  ASSERT_NE(manager_.clip(), nullptr);
  EXPECT_EQ(manager_.ChooseClip(), 0);

  // A network client keeps its clip; anywhere else the faceoff's delete takes it.
  core::NetRoleSource saved_role = core::SetNetRoleSource([] { return core::NetRole::kClient; });
  manager_.DeleteClip();
  EXPECT_NE(manager_.clip(), nullptr);
  core::SetNetRoleSource(saved_role);
  manager_.DeleteClip();
  EXPECT_EQ(manager_.clip(), nullptr);
}

}  // namespace
}  // namespace present
