// Passes and shots played through whole frames: the puck's share of the frame, both
// teams' think with a person on side 0, and every skater's clip (short one-shot
// records with event frames), from the button to the puck reaching its man or leaving
// for the net.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/event_catalogue.h"
#include "game/action_codes.h"
#include "game/anim_controller.h"
#include "game/anim_library.h"
#include "game/game_controller.h"
#include "game/play_helpers.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/rink.h"
#include "game/team.h"
#include "input/controller.h"
#include "input/controller_manager.h"
#include "support/anim_fields.h"
#include "support/sim_fixture.h"
#include "support/skater_scenario.h"

namespace {

using game::Player;
using game::ToFixed;

class PassShootScenario : public simtest::SkaterScenario {
 protected:
  void SetUp() override {
    SkaterScenario::SetUp();
    saved_step_ = game::g_TimerStep;
    game::g_TimerStep = -68;
    for (int k = 0; k < 3; ++k) input::GetController(k)->ClearState();
    AttachHuman(0, 1, 0);
    record_ = game::g_Teams[0]->controllers[0];
    pad = input::GetController(0);
    ClockRunning(true);
    // The pass and shot clips: twelve frames with the event frame at the sixth; the
    // wind-ups hold at their last frame until the shot goes.
    game::g_AnimLibrary.Free();
    game::g_AnimLibrary.AllocLists();
    for (const char* code : {"AC_PASS_BACKHAND", "AC_PASS_FOREHAND_SIDE", "AC_PASS_FOREHAND_UP",
                             "AC_SHOT_SLAP_DOWNSWING", "AC_SHOT_ONETIME_DOWNSWING", "AC_SHOT_ONETIME_SNAP_DOWNSWING",
                             "AC_SHOT_ONETIME_BACK_DOWNSWING", "AC_SHOT_WRIST", "AC_SHOT_BACKHAND"}) {
      game::g_AnimLibrary.Add(game::AnimRecord::FromFields(support::AnimFields(code, "clip", 0, 12, 0, 6, 12)));
    }
    for (const char* code : {"AC_WINDUP_SLAP", "AC_WINDUP_ONETIME_SNAP", "AC_WINDUP_ONETIME_BACK"}) {
      game::g_AnimLibrary.Add(game::AnimRecord::FromFields(support::AnimFields(code, "clip", 0, 12, 0, 12, 12, 1)));
    }
    game::g_AnimLibrary.Add(
        game::AnimRecord::FromFields(support::AnimFields("AC_DEFLECT_ON_ICE", "clip", 0, 10, 0, 4, 10, 1)));
  }
  void TearDown() override {
    game::g_AnimLibrary.Free();
    for (int k = 0; k < 3; ++k) input::GetController(k)->ClearState();
    game::g_TimerStep = saved_step_;
    SkaterScenario::TearDown();
  }

  // Side 0's person (full controls) on the ice at (x, y).
  Player* Person(std::int32_t x, std::int32_t y, std::int32_t facing = 256) {
    Player* p = Skater(0, 1, x, y, facing);
    game::g_Teams[0]->BindController(p->slot, record_);
    Refresh();
    return p;
  }
  // One frame in the match's own order without the rules and clocks; the buttons that
  // went down count for this frame only.
  void PlayFrame() {
    MatchFrame(false);
    for (std::uint8_t& down : pad->went_down) down = 0;
  }
  // The zone class of a pass from one point to another, as the pass event reports it.
  static std::uint32_t PassClass(std::int32_t from_x, std::int32_t from_y, std::int32_t to_x, std::int32_t to_y) {
    return static_cast<std::uint32_t>(
        game::ClassifyPass(game::g_RinkGeometry->Classify(ToFixed(from_x), ToFixed(from_y)),
                           game::g_RinkGeometry->Classify(ToFixed(to_x), ToFixed(to_y))));
  }

  input::Controller* pad = nullptr;

 private:
  game::TeamController* record_ = nullptr;
  std::int16_t saved_step_ = 0;
};

// The person presses pass with a team-mate up the ice in the cone he aims at: the puck
// leaves for that man with event 95 (its zone class, toward the attacked end), and
// the receiver skates onto it and takes it: event 215 says the pass was reached.
TEST_F(PassShootScenario, APersonsPassReachesTheTeamMateHeAimsAt) {
  Player* p = Person(0, -2000);
  Player* mate = Skater(0, 2, 300, 1500, 768);
  Skater(0, 3, -2500, -2500, 256);  // out of the cone
  PuckTo(0, -2000);
  Take(p);
  Refresh();
  pad->held[input::kButtonUp] = 1;
  simtest::MatchFixture::Press(pad, input::kButtonPass);
  PlayFrame();
  ASSERT_EQ(puck().carrier, nullptr);
  EXPECT_EQ(puck().pass_target, mate);
  const simtest::RecordedEvent* pass = events->Last(core::kEvtPass);
  ASSERT_NE(pass, nullptr);
  EXPECT_EQ(pass->payload[core::PassEvent::kKind], 128u);
  EXPECT_EQ(pass->payload[core::PassEvent::kClass], PassClass(0, -2000, 300, 1500));
  EXPECT_EQ(pass->payload[core::PassEvent::kDirection], 0u);
  EXPECT_EQ(pass->payload[core::PassEvent::kPasserId], p->PlayerId() & 0xFFFu);
  pad->held[input::kButtonUp] = 0;
  int frames = 0;
  for (; frames < 90 && puck().carrier == nullptr; ++frames) PlayFrame();
  ASSERT_EQ(puck().carrier, mate) << "after " << frames << " frames";
  const simtest::RecordedEvent* ended = events->Last(core::kEvtPassEnded);
  ASSERT_NE(ended, nullptr);
  EXPECT_EQ(ended->payload[core::PassEndedEvent::kReached], 1u);
  EXPECT_EQ(ended->payload[core::PassEndedEvent::kCarrierId], mate->PlayerId());
  EXPECT_EQ(ended->payload[core::PassEndedEvent::kLastToucherId], p->PlayerId());
}

// A slap shot held, then let go: the wind-up runs while the button is held, the
// downswing starts when it goes up, and the puck leaves for the net at the clip's
// event frame with event 6 showing the shot's speed.
TEST_F(PassShootScenario, ASlapShotHeldThenReleasedLeavesAtTheDownswingsEventFrame) {
  Player* p = Person(0, 4000);
  PuckTo(0, 4000);
  Take(p);
  Refresh();
  simtest::MatchFixture::Press(pad, input::kButtonSlapShot);
  PlayFrame();
  EXPECT_EQ(p->current_action, game::AC_WINDUP_SLAP);
  for (int i = 0; i < 10; ++i) PlayFrame();  // held
  EXPECT_EQ(p->current_action, game::AC_WINDUP_SLAP);
  EXPECT_EQ(puck().carrier, p);
  const std::int16_t wound = p->windup_timer;
  EXPECT_GT(wound, 0);
  pad->held[input::kButtonSlapShot] = 0;
  PlayFrame();
  EXPECT_EQ(p->current_action, game::AC_SHOT_SLAP_DOWNSWING);
  EXPECT_EQ(puck().carrier, p) << "the puck waits for the event frame";
  int frames = 0;
  for (; frames < 12 && puck().carrier == p; ++frames) PlayFrame();
  EXPECT_EQ(puck().carrier, nullptr);
  EXPECT_GT(frames, 1);
  const simtest::RecordedEvent* shot = events->Last(core::kEvtSlapShot);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->payload[core::ShotAttemptEvent::kDisplaySpeed],
            static_cast<std::uint32_t>(game::DisplayShotSpeed(puck().speed)));
  EXPECT_GT(shot->payload[core::ShotAttemptEvent::kDisplaySpeed], 0u);
  // Toward the net he attacks.
  EXPECT_TRUE(game::play::Within(puck().heading, 256, 64)) << puck().heading;
}

// A pass in flight to a team-mate by the slot, and slap pressed: the person's after-
// pass answer is 23, the receiver readies his one-timer, and when the puck reaches him
// he shoots it first time: event 45.
TEST_F(PassShootScenario, SlapWhileThePassIsInFlightGivesTheReceiverAOneTimer) {
  Player* p = Person(-2500, 5000);
  Player* mate = Skater(0, 2, 800, 6400, 512);
  PuckTo(-2500, 5000);
  Take(p);
  Refresh();
  ASSERT_EQ(p->PassTo(*mate, game::kPassFlat), 1);
  simtest::MatchFixture::Press(pad, input::kButtonSlapShot);
  EXPECT_EQ(p->AfterPassAction(), 23);
  EXPECT_NE(mate->requests & game::kRequestOneTimer, 0u);
  int frames = 0;
  for (; frames < 90 && events->Count(core::kEvtOneTimerShot) == 0; ++frames) PlayFrame();
  const simtest::RecordedEvent* shot = events->Last(core::kEvtOneTimerShot);
  ASSERT_NE(shot, nullptr) << "after " << frames << " frames";
  EXPECT_EQ(shot->payload[core::ShotAttemptEvent::kOneTimer], 1u);
  EXPECT_EQ(shot->payload[core::ShotAttemptEvent::kShooterId], mate->PlayerId() & 0xFFFu);
  EXPECT_EQ(puck().carrier, nullptr);
}

// A computer carrier deep in the shooting band with the goalie off to one side shoots
// at the net.
TEST_F(PassShootScenario, AComputerCarrierInTheBandShootsPastAGoalieOutOfPosition) {
  Player* c = Skater(1, 1, 600, -7000, 768);
  Skater(0, 5, -500, -8300, 256);
  PuckTo(600, -7000);
  Take(c);
  Refresh();
  int frames = 0;
  for (; frames < 120 && puck().carrier == c; ++frames) PlayFrame();
  ASSERT_EQ(puck().carrier, nullptr) << "he kept the puck " << frames << " frames";
  const int shots = events->Count(core::kEvtSlapShot) + events->Count(core::kEvtWristShot) +
                    events->Count(core::kEvtBackhandShot) + events->Count(core::kEvtOneTimerShot);
  EXPECT_EQ(shots, 1);
  EXPECT_EQ(events->Count(core::kEvtPass), 0);
  EXPECT_TRUE(game::play::Within(puck().heading, 768, 128)) << puck().heading;
}

}  // namespace
