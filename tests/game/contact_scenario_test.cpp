// Contact plays through whole frames: computer skaters think, move and play their
// clips (short one-shot records with event frames) while a check, a hook or a poke
// runs its course.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/event_catalogue.h"
#include "core/game_setup.h"
#include "game/action_codes.h"
#include "game/anim_controller.h"
#include "game/anim_library.h"
#include "game/game_controller.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/team.h"
#include "support/anim_fields.h"
#include "game/contact_play.h"
#include "game/game_clock.h"
#include "game/situation.h"
#include "game/team_roster.h"
#include "support/contact_records.h"
#include "support/sim_fixture.h"
#include "support/skater_scenario.h"

namespace {

using game::Player;
using game::ToFixed;

class ContactScenario : public simtest::SkaterScenario {
 protected:
  void SetUp() override {
    SkaterScenario::SetUp();
    saved_step_ = game::g_TimerStep;
    saved_injuries_ = setup->injuries;
    game::g_TimerStep = -68;
    game::g_AnimLibrary.Free();
    game::g_AnimLibrary.AllocLists();
    // Every clip of a check and a fall: eight frames, the event frame at the fourth.
    for (const char* code : {"AC_CHECK_CROSS",
                             "AC_CHECK_ELBOW_LEFT",
                             "AC_CHECK_ELBOW_RIGHT",
                             "AC_CHECK_HIP_LEFT",
                             "AC_CHECK_HIP_RIGHT",
                             "AC_CHECK_SHOULDER_LEFT",
                             "AC_CHECK_SHOULDER_RIGHT",
                             "AC_CHECK_SLASH",
                             "AC_CHECK_TWO_HAND_SHOVE",
                             "AC_CHECKED_HIP_LEFT",
                             "AC_CHECKED_HIP_RIGHT",
                             "AC_CHECKED_HIP_TO_BACK",
                             "AC_CHECKED_HIP_TO_STOMACH",
                             "AC_HIT_FROM_BEHIND",
                             "AC_HIT_FROM_FRONT",
                             "AC_HIT_FROM_FRONT_FLIP",
                             "AC_HIT_FROM_RIGHT",
                             "AC_TRIPPED_FROM_BEHIND",
                             "AC_STUMBLE",
                             "AC_LAY_FLAT_ON_BACK",
                             "AC_LAY_FLAT_ON_STOMACH",
                             "AC_LAY_FLAT_ON_BACK_INJURED",
                             "AC_LAY_FLAT_ON_STOMACH_INJURED",
                             "AC_GET_UP_FROM_BACK",
                             "AC_GET_UP_FROM_STOMACH",
                             "AC_GET_UP_FROM_STOMACH_NO_ADJ",
                             "AC_GET_UP_FROM_BACK_INJURED",
                             "AC_GET_UP_FROM_STOMACH_INJURED",
                             "AC_HOOK_EXTEND",
                             "AC_HOOK_RECOVER",
                             "AC_POKE_EXTEND",
                             "AC_POKE_RECOVER",
                             "AC_SKATE_AWKWARDLY",
                             "AC_CLIMB_OFF_ICE"}) {
      game::g_AnimLibrary.Add(game::AnimRecord::FromFields(support::AnimFields(code, "clip", 0, 8, 0, 4, 8, 0, 0, 0)));
    }
  }
  void TearDown() override {
    game::g_AnimLibrary.Free();
    game::g_TimerStep = saved_step_;
    setup->injuries = saved_injuries_;
    SkaterScenario::TearDown();
  }
  // A frame of the skaters and then their clips.
  void PlayFrame() {
    SkaterFrame();
    for (game::Team* t : game::g_Teams) {
      for (Player* p : t->on_ice) {
        if (p != nullptr && p->anim_controller != nullptr) p->anim_controller->Update(p->AnimationSpeed());
      }
    }
  }
  // A whole frame in the match's own order, the rules and the clocks included.
  void MatchFrame() { SkaterScenario::MatchFrame(true); }

 private:
  std::int16_t saved_step_ = 0;
  std::uint8_t saved_injuries_ = 0;
};

TEST_F(ContactScenario, ACheckFromBehindDropsTheCarrierWhoGetsUpAndPlaysOn) {
  // The computer on its hardest level knocks down from behind every time; the carrier,
  // hit again while still shaken (timer 5), loses the puck.
  Options(setup->offsides, 2);
  Player* carrier = Skater(1, 1, 0, 600, 256);
  Player* checker = Skater(0, 1, 0, 0, 256);
  PuckTo(0, 600);
  Take(carrier);
  carrier->speed = ToFixed(12);
  carrier->recent_hit_timer = 3000;
  checker->speed = ToFixed(30);
  checker->checking_strength = ToFixed(103);  // a hard hit: he goes down, not a stumble
  Refresh();
  ASSERT_TRUE(checker->LookForBodyCheck());
  bool knocked = false, loose = false, lay = false;
  int frames = 0;
  for (; frames < 400; ++frames) {
    PlayFrame();
    knocked = knocked || (carrier->requests & game::kRequestKnockedDown) != 0;
    loose = loose || puck().carrier != carrier;
    lay = lay || carrier->current_action == game::AC_LAY_FLAT_ON_BACK ||
          carrier->current_action == game::AC_LAY_FLAT_ON_STOMACH;
    if (knocked && (carrier->requests & game::kRequestKnockedDown) == 0) break;
  }
  EXPECT_TRUE(knocked);
  EXPECT_TRUE(loose);
  EXPECT_TRUE(lay);
  EXPECT_LT(frames, 400);
  EXPECT_EQ(carrier->requests & (game::kRequestKnockedDown | game::kRequestInjured), 0u);
  // The checker is done with his check, and the carrier plays on under the computer.
  EXPECT_EQ(checker->requests & game::kRequestCheck, 0u);
  PlayFrame();
  EXPECT_NE(carrier->action, &Player::FallingAction);
  EXPECT_EQ(carrier->controller, nullptr);
}

TEST_F(ContactScenario, AHookDragsTheCarrierAndLetsGo) {
  Player* carrier = Skater(1, 1, 0, 500, 256);
  Player* hooker = Skater(0, 1, 0, 0, 290);  // the carrier within 64 of both his facing and his stick side
  PuckTo(0, 500);
  Take(carrier);
  carrier->speed = ToFixed(20);
  hooker->roughness = 170;  // too rough to let go by chance in the first frames
  Refresh();
  match->frame_counter = 100;
  ASSERT_EQ(hooker->TryHook(), 1);
  int dragged = 0;
  for (int f = 0; f < 60 && (hooker->requests & game::kRequestHookOrBlock) != 0; ++f) {
    if (f == 3) hooker->roughness = -400;  // from now on he lets go at once
    const std::uint16_t before = carrier->last_hooked_frame;
    PlayFrame();
    if (carrier->last_hooked_frame != before) ++dragged;
  }
  EXPECT_GE(dragged, 2);
  EXPECT_EQ(hooker->requests & game::kRequestHookOrBlock, 0u);
  EXPECT_EQ(hooker->current_action == game::AC_HOOK_EXTEND, false);
}

TEST_F(ContactScenario, APokeStealsACarriedPuck) {
  // At difficulty 2 a computer's poke against a computer's carrier gains 60: with the
  // best hands against the worst the chance always beats the carrier's.
  Options(setup->offsides, 2);
  Player* carrier = Skater(1, 1, 0, 550, 768);
  Player* poker = Skater(0, 1, 0, 0, 256);
  PuckTo(0, 550);
  Take(carrier);
  carrier->puck_control = 40;
  poker->puck_control = 103;
  Refresh();
  {
    simtest::ScriptedRandom words{0x7FFF};  // a poke, no slash
    poker->StickCheck();
  }
  bool stolen = false;
  for (int f = 0; f < 16 && !stolen; ++f) {
    PlayFrame();
    stolen = puck().carrier != carrier;
  }
  EXPECT_TRUE(stolen);
  EXPECT_GE(carrier->puck_lockout_timer, 2048 - 68);  // locked out, at most one tick on
}

TEST_F(ContactScenario, AnInjuryStopsPlayAndTheInjuredManLimpsToTheBench) {
  // A hard head-on hit lifts a fast carrier and, injuries on, hurts him (the words of the
  // resolution scripted: a lift of 10, the injury roll's 10 under 72 - 30). From then on
  // the match plays itself: his injury is reported once he may get up (core words 3 and
  // 20: severity 3 + 1 for his resistance + 1 for the grade 60 = 5, 21 days of kind 46),
  // the whistle goes while he is still down, and he limps to his bench door and, play
  // being stopped, climbs over the boards.
  setup->injuries = 1;
  Options(setup->offsides, 1);
  UseRules(0);
  ClockRunning(true);
  CheckPair pair = CheckerAndTarget(256, 300, 256, 40, 768, 30);
  Player& c = *pair.checker;
  Player& hurt = *pair.target;
  simtest::ContactRecords records;
  for (Player* p : {&c, &hurt}) {
    p->checking_strength = ToFixed(80);
    p->roughness = 50;
    p->mass = ToFixed(90);
    p->speed_limit = ToFixed(40);
    p->puck_control = 70;
    p->requests = 0;
    p->entry->handedness = 0;
  }
  records.Set(c, 200, 30, 60);
  records.Set(hurt, 200, 30, 30);
  PuckTo(0, 300);
  Take(&hurt);
  Refresh();
  c.requests = game::kRequestCheck;
  c.move_kind = 4;
  c.SetAnimState(game::AC_CHECK_SHOULDER_LEFT, 0, 1, 1.0f);
  c.check_target = &hurt;
  c.check_target_slot = hurt.slot;
  {
    simtest::ScriptedRandom words{0, 0, 1, 0, 0, 10, 3, 0};
    c.ResolveCheck();
  }
  ASSERT_NE(hurt.requests & game::kRequestInjured, 0u);
  ASSERT_NE(hurt.entry->state & game::TeamRosterEntry::kInjured, 0);
  events->Clear();

  simtest::ScriptedCoreRandom roll{3, 20};
  int whistle = -1, reported = -1, limping = -1, door = -1;
  const game::RinkVector bench = game::BenchDoor(hurt.side, hurt.slot);
  for (int f = 0; f < 900 && door < 0; ++f) {
    MatchFrame();
    if (whistle < 0 && match->situation == game::kSituationInjuryStop) whistle = f;
    if (reported < 0 && events->Count(core::kEvtInjury) != 0) reported = f;
    if (limping < 0 && hurt.current_action == game::AC_SKATE_AWKWARDLY) limping = f;
    if (door < 0 && ((hurt.requests & game::kRequestClimbOff) != 0 || hurt.x <= bench.x)) door = f;
  }
  // The whistle stops the clock before he skates off; he limps all the way.
  ASSERT_GE(reported, 0);
  ASSERT_GE(whistle, reported);
  ASSERT_GT(limping, whistle);
  ASSERT_GT(door, limping);
  EXPECT_NE(game::g_PeriodClock->GetState(), game::GameClock::kRunning);
  EXPECT_EQ(hurt.current_action, game::AC_CLIMB_OFF_ICE);
  EXPECT_EQ(events->Count(core::kEvtInjury), 1);
  const simtest::RecordedEvent* e = events->Last(core::kEvtInjury);
  EXPECT_EQ(e->flags, 1);
  EXPECT_EQ(e->slots & 0xFFu, hurt.roster_index);
  EXPECT_EQ(e->value, 60);
  using W = core::InjuryEvent;
  EXPECT_EQ(e->payload.at(W::kPlayerId), hurt.PlayerId());
  EXPECT_EQ(e->payload.at(W::kLengthDays), 21u);
  EXPECT_EQ(e->payload.at(W::kKind), 1u);
  EXPECT_EQ(e->payload.at(W::kInjuryCode), 46u);
  EXPECT_EQ(roll.left(), 0u);
  EXPECT_EQ(hurt.requests & game::kRequestKnockedDown, 0u);
}

}  // namespace
