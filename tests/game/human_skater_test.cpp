// A person's skater: the stick and pad read as a direction, the carrier's buttons by
// layout, the buttons without the puck (switches, one-timers, stick play), the drop
// pass, the switch polls and the single pass-target mark.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/action_codes.h"
#include "game/game_controller.h"
#include "game/player.h"
#include "game/team.h"
#include "input/controller.h"
#include "input/controller_manager.h"
#include "support/sim_fixture.h"
#include "support/skater_scenario.h"

namespace {

using game::Player;
using game::ToFixed;
using simtest::ScriptedRandom;

class HumanSkater : public simtest::SkaterScenario {
 protected:
  void SetUp() override {
    SkaterScenario::SetUp();
    for (int k = 0; k < 3; ++k) input::GetController(k)->ClearState();
    AttachHuman(0, 1, 0);
    record = game::g_Teams[0]->controllers[0];
    pad = input::GetController(0);
  }
  void TearDown() override {
    for (int k = 0; k < 3; ++k) input::GetController(k)->ClearState();
    input::LockControlViewAngle(0);
    SkaterScenario::TearDown();
  }
  // The person's skater; full (layout option 1) or simple (0) controls.
  Player* Person(std::int32_t x, std::int32_t y, std::int32_t facing = 256) {
    Player* p = Skater(0, 1, x, y, facing);
    game::g_Teams[0]->BindController(p->slot, record);
    Refresh();
    return p;
  }
  void Hold(std::uint32_t direction_button) { pad->held[direction_button] = 1; }
  // A mapped button held down since an earlier tick.
  void HoldMapped(std::uint32_t button) {
    const std::uint8_t* map = pad->map_enabled != 0 ? pad->GetButtonMap() : nullptr;
    const std::uint32_t raw = map != nullptr ? static_cast<std::uint32_t>(map[button]) : button;
    pad->held[raw] = 1;
  }
  void Clear() { pad->ClearState(); }

  game::TeamController* record = nullptr;
  input::Controller* pad = nullptr;
};

TEST_F(HumanSkater, DirectionFromPadAndStick) {
  // The pad: headings by code, magnitude 1.0; no buttons, no direction.
  struct PadRow {
    std::vector<std::uint32_t> buttons;
    std::uint32_t code;
    std::int32_t heading;
  };
  const PadRow pads[] = {
      {{}, 0, -1},
      {{input::kButtonRight}, 1, 0},
      {{input::kButtonUp}, 2, 256},
      {{input::kButtonUp, input::kButtonRight}, 3, 128},
      {{input::kButtonLeft}, 4, 512},
      {{input::kButtonUp, input::kButtonLeft}, 6, 384},
      {{input::kButtonDown}, 8, 768},
      {{input::kButtonDown, input::kButtonRight}, 9, 896},
      {{input::kButtonDown, input::kButtonLeft}, 12, 640},
      {{input::kButtonLeft, input::kButtonRight}, 5, -1},  // no single direction
  };
  for (const PadRow& r : pads) {
    Clear();
    for (std::uint32_t b : r.buttons) Hold(b);
    game::DirectionInput d;
    game::ReadControllerDirection(pad, d, 1);
    EXPECT_EQ(d.code, r.code);
    EXPECT_EQ(d.heading, r.heading) << r.code;
    EXPECT_EQ(d.magnitude, r.code != 0 ? ToFixed(1) : 0);
  }
  // View-relative: with the view turned a quarter, up on the pad is -x on the rink.
  Clear();
  Hold(input::kButtonUp);
  input::LockControlViewAngle(2 * 8192);
  game::DirectionInput view, rink;
  game::ReadControllerDirection(pad, view, 0);
  game::ReadControllerDirection(pad, rink, 1);
  EXPECT_EQ(rink.heading, 256);
  EXPECT_NE(view.heading, rink.heading);
  input::LockControlViewAngle(0);
  // The stick: a quarter of its travel or less is no direction at all.
  Clear();
  pad->stick_present = 1;
  pad->stick_y = 128;
  pad->stick_x = 96;  // exactly a quarter
  game::DirectionInput s;
  game::ReadControllerDirection(pad, s, 0);
  EXPECT_EQ(s.code, 0u);
  EXPECT_EQ(s.heading, -1);
  EXPECT_EQ(s.magnitude, 0);
  pad->stick_x = 0;  // full travel: magnitude 1.0, one octant
  game::ReadControllerDirection(pad, s, 0);
  EXPECT_EQ(s.magnitude, ToFixed(1));
  EXPECT_NE(s.code, 0u);
  EXPECT_GE(s.heading, 0);
  pad->stick_x = 95;  // just past the dead zone: a small magnitude
  game::ReadControllerDirection(pad, s, 0);
  EXPECT_GT(s.magnitude, 0);
  EXPECT_LT(s.magnitude, ToFixed(1) / 50);
  pad->stick_present = 0;
}

TEST_F(HumanSkater, CarrierButtonsByLayout) {
  // Layout: option (full controls), simple shot (assist B), simple pass (assist C).
  struct Row {
    std::uint32_t option;
    std::uint16_t simple_shot, simple_pass;
    std::uint32_t button;
    std::string expected;
  };
  const Row rows[] = {
      {1, 0, 0, input::kButtonWristShot, "quick shot"},
      {0, 0, 0, input::kButtonWristShot, "nothing"},
      {1, 0, 0, input::kButtonSlapShot, "slap shot"},
      {1, 0, 0, input::kButtonPass, "pass"},
      {1, 0, 0, input::kButtonFlip, "pass"},
      {1, 0, 1, input::kButtonFlip, "nothing"},
      {1, 0, 1, input::kButtonPass, "pass"},
      {1, 0, 0, input::kButtonDrop, "drop"},
      {0, 0, 0, input::kButtonDrop, "nothing"},
  };
  for (const Row& r : rows) {
    record->layout_option = r.option;
    record->assist_b = r.simple_shot;
    record->assist_c = r.simple_pass;
    Player* p = Person(0, 3000);
    PuckTo(0, 3000);
    Take(p);
    Player* mate = Skater(0, 2, 0, 5000);
    Refresh();
    Clear();
    simtest::MatchFixture::Press(pad, r.button);
    {
      ScriptedRandom words{7, 0, 0, 0, 0};
      EXPECT_EQ(p->HumanSkaterThink(), 1);
    }
    std::string got = "nothing";
    if ((p->requests & game::kRequestShotWindup) != 0) {
      got = p->move_param == game::kShotSlapRandomHold ? "slap shot"
            : p->move_param == game::kShotQuickWrist   ? "quick shot"
                                                       : "other shot";
    } else if (game::g_Puck->carrier == nullptr) {
      got = game::g_Puck->pass_target == mate ? "pass" : "drop";
    }
    EXPECT_EQ(got, r.expected) << r.option << r.simple_shot << r.simple_pass << " button " << r.button;
    Rebuild();
    AttachHuman(0, 1, 0);
    record = game::g_Teams[0]->controllers[0];
  }
}

TEST_F(HumanSkater, ACarrierWithoutInputStops) {
  Player* p = Person(0, 0, 300);
  PuckTo(0, 0);
  Take(p);
  p->heading = 300;
  p->base_speed = ToFixed(40);
  p->desired_heading = 100;
  p->HumanSkaterThink();
  EXPECT_EQ(p->base_speed, 0);
  EXPECT_EQ(p->desired_heading, 300);
  EXPECT_EQ(p->target_facing, 300);
}

TEST_F(HumanSkater, WithoutThePuckTheButtonsSwitchOrPlayTheOneTimer) {
  // Pass: 22 and nothing else.
  {
    Player* p = Person(0, 0, 256);
    PuckTo(3000, 0);
    Refresh();
    simtest::MatchFixture::Press(pad, input::kButtonPass);
    EXPECT_EQ(p->HumanSkaterThink(), 22);
    EXPECT_EQ(p->requests & ~(game::kRequestCreated | game::kRequestHumanControl), 0u);
    Clear();
    simtest::MatchFixture::Press(pad, input::kButtonDrop);
    EXPECT_EQ(p->HumanSkaterThink(), 24);
    Rebuild();
    AttachHuman(0, 1, 0);
    record = game::g_Teams[0]->controllers[0];
  }
  // Slap with a pass in flight to a team-mate: 23 and the team-mate's one-timer.
  {
    Player* p = Person(0, 2000, 256);
    Player* mate = Skater(0, 2, 500, 6500, 768);
    PlacePuck(-1000, 6000, 0, ToFixed(40), 0);
    game::g_Puck->SetPassTarget(mate);
    game::g_Puck->pass_countdown = 4096;
    game::g_Puck->last_carrier_side = 0;
    Refresh();
    Clear();
    simtest::MatchFixture::Press(pad, input::kButtonSlapShot);
    EXPECT_EQ(p->HumanSkaterThink(), 23);
    EXPECT_NE(mate->requests & game::kRequestOneTimer, 0u);
    Rebuild();
    AttachHuman(0, 1, 0);
    record = game::g_Teams[0]->controllers[0];
  }
  // Slap with the pass coming to himself: his own one-timer.
  {
    Player* p = Person(500, 6500, 768);
    PlacePuck(-1000, 6000, 0, ToFixed(40), 0);
    game::g_Puck->SetPassTarget(p);
    game::g_Puck->pass_countdown = 4096;
    Refresh();
    Clear();
    simtest::MatchFixture::Press(pad, input::kButtonSlapShot);
    EXPECT_EQ(p->HumanSkaterThink(), 1);
    EXPECT_NE(p->requests & game::kRequestOneTimer, 0u);
    Rebuild();
    AttachHuman(0, 1, 0);
    record = game::g_Teams[0]->controllers[0];
  }
  // Slap otherwise: a stick check (a poke or a slash) with full controls, a body check
  // on the opponent in front with simple ones; with full controls the wrist-shot
  // button hooks him.
  for (const std::uint32_t option : {1u, 0u}) {
    record->layout_option = option;
    Player* p = Person(0, 0, 256);
    Player* opponent = Skater(1, 2, 0, 500, 768);
    PuckTo(3000, 3000);
    Refresh();
    Clear();
    simtest::MatchFixture::Press(pad, input::kButtonSlapShot);
    p->HumanSkaterThink();
    if (option != 0) {
      EXPECT_NE(p->requests & (game::kRequestPoke | game::kRequestCheck), 0u);
    } else {
      EXPECT_NE(p->requests & game::kRequestCheck, 0u);
      EXPECT_EQ(p->check_target, opponent);
    }
    p->requests = game::kRequestHumanControl;
    p->check_target = nullptr;
    p->current_action = game::AC_SKATE_FORWARD;
    p->SetHeading(256);
    match->frame_counter = 100;  // a victim may be hooked 6 frames after the last drag
    Clear();
    simtest::MatchFixture::Press(pad, input::kButtonWristShot);
    p->HumanSkaterThink();
    EXPECT_EQ(p->requests & game::kRequestHookOrBlock, option != 0 ? game::kRequestHookOrBlock : 0u);
    EXPECT_EQ(p->check_target, option != 0 ? opponent : nullptr);
    Rebuild();
    AttachHuman(0, 1, 0);
    record = game::g_Teams[0]->controllers[0];
  }
}

TEST_F(HumanSkater, FlipTurnsToBackwardsAndTheCheckButtonBursts) {
  Player* p = Person(0, 0, 256);
  PuckTo(3000, 3000);
  Refresh();
  simtest::MatchFixture::Press(pad, input::kButtonFlip);
  EXPECT_EQ(p->HumanSkaterThink(), 1);
  EXPECT_EQ(p->skating_backwards, 1);
  Clear();
  HoldMapped(input::kButtonBodyCheck);
  p->HumanSkaterThink();
  EXPECT_EQ(p->burst_speed, 0);  // backwards: the hold never bursts
}

TEST_F(HumanSkater, DropPassAndSwitchPolls) {
  Player* p = Person(0, 0, 256);
  PuckTo(0, 0);
  Take(p);
  p->DropPass();
  EXPECT_EQ(game::g_Puck->carrier, nullptr);
  EXPECT_EQ(game::g_Puck->heading, 768);
  EXPECT_EQ(game::g_Puck->speed, 0x98A3D);
  EXPECT_EQ(p->puck_lockout_timer, 1350);
  // The polls: the carrier never switches; pass gives 22, drop 24; during a penalty
  // shot's set-up a skater's 22 becomes 24; the draw's taker never switches.
  Take(p);
  simtest::MatchFixture::Press(pad, input::kButtonPass);
  EXPECT_EQ(p->PollSwitchButtons(), 1);
  game::g_Puck->SetCarrier(nullptr, nullptr);
  PuckTo(3000, 3000);
  EXPECT_EQ(p->PollSwitchButtons(), 22);
  EXPECT_EQ(p->PollFaceoffButtons(), 22);
  match->penalty_shot_side = 1;
  EXPECT_EQ(p->PollFaceoffButtons(), 24);
  match->penalty_shot_side = 255;
  p->faceoff_role = 1;
  EXPECT_EQ(p->PollFaceoffButtons(), 1);
  Clear();
  simtest::MatchFixture::Press(pad, input::kButtonDrop);
  p->faceoff_role = 2;
  EXPECT_EQ(p->PollSwitchButtons(), 24);
  Clear();
  EXPECT_EQ(p->HumanFreeSkate(), 1);
  simtest::MatchFixture::Press(pad, input::kButtonPass);
  EXPECT_EQ(p->HumanFreeSkate(), 22);
}

TEST_F(HumanSkater, OnlyOneTeamMateShowsThePassMark) {
  Player* p = Person(0, 0, 256);
  PuckTo(0, 0);
  Take(p);
  Player* ahead = Skater(0, 2, 0, 3000);
  Player* left = Skater(0, 3, -3000, 0);
  left->pass_target_marker = static_cast<std::uint8_t>(record->settings_slot);
  Refresh();
  p->desired_heading = 256;
  p->HumanSkaterThink();
  EXPECT_EQ(ahead->pass_target_marker, record->settings_slot);
  EXPECT_EQ(left->pass_target_marker, 0);
  // Without the puck the person marks no one.
  game::g_Puck->SetCarrier(nullptr, nullptr);
  PuckTo(3000, 3000);
  p->HumanSkaterThink();
  EXPECT_EQ(ahead->pass_target_marker, 0);
  EXPECT_EQ(left->pass_target_marker, 0);
}

TEST_F(HumanSkater, AfterAPassSlapHandsTheOneTimerToTheReceiver) {
  Player* p = Person(0, 2000, 256);
  Player* mate = Skater(0, 2, 500, 6500, 768);
  PuckTo(0, 2000);
  Take(p);
  Refresh();
  ASSERT_EQ(p->PassTo(*mate, game::kPassFlat), 1);
  simtest::MatchFixture::Press(pad, input::kButtonSlapShot);
  EXPECT_EQ(p->AfterPassAction(), 23);
  EXPECT_NE(mate->requests & game::kRequestOneTimer, 0u);
  Clear();
  EXPECT_EQ(p->AfterPassAction(), 1);
}

TEST_F(HumanSkater, APersonSteersHisHookWhileTheButtonIsHeldAndLetsGo) {
  Player* p = Person(0, 0, 290);
  Skater(1, 1, 0, 500, 256);
  Refresh();
  match->frame_counter = 100;
  ASSERT_EQ(p->TryHook(), 1);
  HoldMapped(input::kButtonWristShot);
  Hold(input::kButtonRight);
  p->HookOrBlockAction();
  EXPECT_EQ(p->current_action, game::AC_HOOK_EXTEND);
  EXPECT_EQ(p->desired_heading, 0);
  EXPECT_EQ(p->base_speed, p->speed_limit / 2);
  // No direction: he stands.
  Clear();
  HoldMapped(input::kButtonWristShot);
  p->HookOrBlockAction();
  EXPECT_EQ(p->base_speed, 0);
  EXPECT_EQ(p->current_action, game::AC_HOOK_EXTEND);
  // The button let go: the hook recovers.
  Clear();
  p->HookOrBlockAction();
  EXPECT_EQ(p->current_action, game::AC_HOOK_RECOVER);
}

}  // namespace
