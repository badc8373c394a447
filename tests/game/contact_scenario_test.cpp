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
                             "AC_POKE_RECOVER"}) {
      game::g_AnimLibrary.Add(game::AnimRecord::FromFields(support::AnimFields(code, "clip", 0, 8, 0, 4, 8, 0, 0, 0)));
    }
  }
  void TearDown() override {
    game::g_AnimLibrary.Free();
    game::g_TimerStep = saved_step_;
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

 private:
  std::int16_t saved_step_ = 0;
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

}  // namespace
