// Body checks and falls: looking for a check and choosing it, pressing it home, the
// check clip's handler; the hit reactions, the fall's spin and its crash into the
// boards, lying and getting up, the injury roll and report, and the whistle for an
// injured player.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "game/action_codes.h"
#include "game/anim_controller.h"
#include "game/anim_library.h"
#include "game/contact_play.h"
#include "game/game_controller.h"
#include "game/play_helpers.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/sim_events.h"
#include "game/sim_random.h"
#include "game/team.h"
#include "game/team_roster.h"
#include "input/controller.h"
#include "support/anim_fields.h"
#include "support/sim_fixture.h"
#include "support/skater_scenario.h"

namespace {

using game::Player;
using game::ToFixed;
using simtest::ScriptedCoreRandom;
using simtest::ScriptedRandom;

using BodyCheck = simtest::SkaterScenario;

TEST_F(BodyCheck, LookForBodyCheckCones) {
  // From the centre heading +y: 128 either side beyond 500, 192 within it, under 1000.
  struct Case {
    std::int32_t bearing, distance;
    bool starts;
  };
  // The first two rows sit either side of 128 in the far cone (120 and 135 off at distance 900),
  // the next two either side of 192 in the near one (185 and 200 off at 450), and the last two
  // either side of the range limit.
  const Case cases[] = {
      {256 + 120, 900, true},  {256 + 135, 900, false}, {256 - 185, 450, true},
      {256 - 200, 450, false}, {256, 999, true},        {256, 1010, false},
  };
  for (const Case& k : cases) {
    // A fresh match for each case, so a request or target left by one successful check cannot make
    // the next case pass.
    Rebuild();
    CheckPair pair = CheckerAndTarget(k.bearing, k.distance, 256, 0, 0, 0);
    ScriptedRandom words{0, 0x7FFFFFFF};
    EXPECT_EQ(pair.checker->LookForBodyCheck(), k.starts) << k.bearing << " " << k.distance;
    // Comparing against k.starts tests both ways: a refused check must also leave check_target off
    // the pair's target and the request bit clear.
    EXPECT_EQ(pair.checker->check_target == pair.target, k.starts);
    EXPECT_EQ((pair.checker->requests & game::kRequestCheck) != 0, k.starts);
  }
}

// Runs one start per row and checks the clip, the kind of move, the state the check leaves on the
// checker and the number of random words used. Headings go round in 1024 units, so an a near 512
// means he comes from behind and an a near 0 from the front.
TEST_F(BodyCheck, StartBodyCheckChoosesByTheSideHeComesFrom) {
  // The victim at the centre faces +y; the checker stands 400 away along hv (the
  // heading from the victim to him) and faces 412 round from hv (s > 0) or 612 (s < 0).
  struct Case {
    const char* name;
    std::int32_t a;  // hv - 256
    // The first word drawn. With flagB clear, 19 gives the harder choice and 18 the milder one,
    // both from behind and from the side; with flagB set, even 0 gets the harder one.
    std::uint32_t r;
    bool aggressive;
    std::int32_t speed;
    bool s_positive;
    std::uint8_t hand;
    std::uint32_t chance_word;  // drawn only from behind
    std::int16_t clip;
    std::int32_t kind;
  };
  using namespace game;
  // Bounds to keep: a chance word of 2047 is under the 2048 chance and makes the check illegal,
  // while 2048 is not; likewise 4096 misses the aggressive chance of 4096. In the hip band, speed
  // 52 still throws the hip and 53 does not. In the elbow rows, s > 0 gives the left elbow with
  // hand 0 and the right one with hand 1.
  const Case cases[] = {
      {"behind, the chance: illegal", 450, 0, false, 0, true, 0, 2047, AC_CHECK_SLASH, 3},
      {"behind, no chance, r 19", 450, 19, false, 0, true, 0, 2048, AC_CHECK_CROSS, 1},
      {"behind, no chance, r 18", 450, 18, false, 0, true, 0, 2048, AC_CHECK_TWO_HAND_SHOVE, 5},
      {"behind, aggressive", 450, 0, true, 0, true, 0, 4096, AC_CHECK_CROSS, 1},
      {"side, r 19, right hand, s > 0", 256, 19, false, 0, true, 0, 0, AC_CHECK_ELBOW_LEFT, 0},
      {"side, r 19, left hand, s > 0", 256, 19, false, 0, true, 1, 0, AC_CHECK_ELBOW_RIGHT, 0},
      {"side, r 18", 256, 18, false, 0, false, 0, 0, AC_CHECK_SHOULDER_RIGHT, 4},
      {"side, aggressive", 256, 0, true, 0, false, 0, 0, AC_CHECK_ELBOW_RIGHT, 0},
      {"hip band, slow, s > 0", 160, 0, false, 52, true, 0, 0, AC_CHECK_HIP_LEFT, 6},
      {"hip band, slow, s < 0", 340, 0, false, 0, false, 0, 0, AC_CHECK_HIP_RIGHT, 6},
      {"hip band at 53, r 16", 160, 16, false, 53, true, 0, 0, AC_CHECK_TWO_HAND_SHOVE, 5},
      {"front, r 15, s < 0", 100, 15, false, 0, false, 0, 0, AC_CHECK_SHOULDER_LEFT, 4},
      {"front, r 15, s > 0", 100, 15, false, 0, true, 0, 0, AC_CHECK_SHOULDER_RIGHT, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Rebuild();
    Player* v = Skater(1, 1, 0, 0, 256);
    const std::int32_t hv = 256 + k.a;
    game::RinkVector at;
    game::PolarToVector(at, hv, ToFixed(400));
    // Facing hv - 512 would point straight at the victim, so 412 and 612 put him 100 units off on
    // either side, which sets the sign of s. The shifts drop the fraction of the position, so the
    // real heading can differ slightly from hv; the rows therefore keep clear of the window's
    // edges, which the next test sets exactly.
    Player* c = Skater(0, 1, at.x >> 16, at.y >> 16, hv - (k.s_positive ? 412 : 612));
    c->speed = ToFixed(k.speed);
    c->entry->flagB = k.aggressive ? 1 : 0;
    c->entry->handedness = k.hand;
    Refresh();
    events->Clear();
    ScriptedRandom words{k.r};
    // The order matters: r is taken first, the chance word second. Pushing the second word for the
    // other rows would leave it unused and fail the left() check below.
    if (k.a > 384) words.Push(k.chance_word);
    c->StartBodyCheck(*v);
    // Posted events are counted after delivery, so Deliver has to come before the Count and Last
    // calls below.
    events->Deliver();
    EXPECT_EQ(words.left(), 0u);
    EXPECT_EQ(c->current_action, k.clip);
    EXPECT_EQ(c->move_kind, k.kind);
    EXPECT_EQ(c->requests & game::kRequestCheck, game::kRequestCheck);
    EXPECT_EQ(c->puck_lockout_timer, 20480);
    EXPECT_EQ(c->action, &Player::BodyCheckAction);
    EXPECT_EQ(c->base_speed, c->speed_limit);
    // The chance is stored for a check from behind even when the roll fails, as with chance word
    // 2048, and stays 0 for the side, hip and front rows.
    EXPECT_EQ(c->penalty_chance, k.a > 384 ? (k.aggressive ? 4096 : 2048) : 0);
    EXPECT_EQ(events->Count(core::kEvtIllegalStick), k.kind == 3 ? 1 : 0);
    if (k.kind == 3) {
      EXPECT_EQ(events->Last(core::kEvtIllegalStick)->value, 100);
    }
  }
}

TEST_F(BodyCheck, TheSideWindowIsOpenFrom191To321) {
  // The angle between the victim's facing and the heading to the checker, set exactly:
  // the victim is turned against the registry's own heading. A slow checker at 190 or
  // 322 throws the hip; inside the window (r 19) the elbow.
  struct Case {
    std::int32_t a;
    std::int16_t clip;
    std::int32_t kind;
  };
  using namespace game;
  const Case cases[] = {
      {190, AC_CHECK_HIP_LEFT, 6},
      {191, AC_CHECK_ELBOW_LEFT, 0},
      {321, AC_CHECK_ELBOW_LEFT, 0},
      {322, AC_CHECK_HIP_LEFT, 6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.a);
    Rebuild();
    Player* v = Skater(1, 1, 0, 0, 256);
    Player* c = Skater(0, 1, 300, 250, 0);
    // The hip needs a slow checker; at 53 or more the table above gives a shove in the same band,
    // and the edges of the window would show up as a different clip.
    c->speed = 0;
    c->entry->flagB = 0;
    c->entry->handedness = 0;
    Refresh();
    const game::RegistryPair* pair = game::play::PairOf(*v, c);
    ASSERT_NE(pair, nullptr);
    const std::int32_t hv = pair->heading;
    // Turning the victim instead of moving the checker avoids rounding: the registry heading
    // depends on the two positions, so it still holds after both facings are changed. With a = 190
    // the angle measured from his facing to hv is exactly 190.
    v->facing = static_cast<std::uint16_t>(game::MaskHeading(hv - k.a));
    c->facing = static_cast<std::uint16_t>(game::MaskHeading(hv - 412));  // s > 0
    // Guards the setup itself: if wrapping or rounding changed the angle, a row would test the
    // wrong side of its edge.
    ASSERT_EQ(Abs(AngleDelta(v->facing, hv)), k.a);
    // 19 is the lowest r seen to give the elbow from the side, where 18 gives the shoulder. The
    // hip rows use the same word, which shows that a slow checker in the hip band throws the hip
    // whatever this r would have chosen elsewhere.
    ScriptedRandom words{19};
    c->StartBodyCheck(*v);
    EXPECT_EQ(words.left(), 0u);
    EXPECT_EQ(c->current_action, k.clip);
    EXPECT_EQ(c->move_kind, k.kind);
  }
}

TEST_F(BodyCheck, HeadingAndSpeedAtTheStart) {
  struct Case {
    const char* name;
    bool backwards;
    std::int32_t distance;
    std::int32_t facing_off;  // his facing from hv - 512 (facing the victim)
    // The direction he is moving in, set apart from where he faces. The forward rows turn by the
    // heading's distance from 256: 156 is 100 off and goes half way, to 206, while 86 is 170 off
    // and stays.
    std::int32_t heading;
    std::int32_t heading_after;
    // Three codes rather than speeds, because the limit belongs to the player and is not known
    // until he is built.
    std::int32_t speed_after;  // 2 his limit, 1 half of it, 0 unchanged (0)
    bool still_backwards;
  };
  // The victim stands 256 along from him: hv - 512 = 256.
  const Case cases[] = {
      {"forward, 100 off: half the turn", false, 600, 0, 156, 206, 2, false},
      {"forward, 170 off: no turn", false, 600, 0, 86, 86, 2, false},
      {"backwards, near, facing him", true, 600, 30, 0, 256, 1, false},
      {"backwards, too far", true, 700, 30, 0, 0, 0, true},
      {"backwards, facing away", true, 600, 60, 0, 0, 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Rebuild();
    Player* c = Skater(0, 1, 0, 0, k.heading);
    Player* v = Skater(1, 1, 0, k.distance, 768);  // facing him: the front row, one word
    c->facing = game::MaskHeading(256 + k.facing_off);
    c->skating_backwards = k.backwards ? 1 : 0;
    // Starting from rest makes the results distinct: the forward rows jump to the full limit, the
    // backwards row that turns gets half of it, and an untouched speed still reads 0.
    c->speed = 0;
    Refresh();
    ScriptedRandom words{0};
    c->StartBodyCheck(*v);
    EXPECT_EQ(c->heading, k.heading_after);
    EXPECT_EQ(c->speed, k.speed_after == 2 ? c->speed_limit : k.speed_after == 1 ? c->speed_limit / 2 : 0);
    EXPECT_EQ(c->skating_backwards != 0, k.still_backwards);
    // Both wishes follow the heading in each row, even where it did not change, so no older turn
    // goes on during the check.
    EXPECT_EQ(c->desired_heading, c->heading);
    EXPECT_EQ(c->target_facing, c->heading);
  }
}

TEST_F(BodyCheck, BodyCheckActionPressesAndTheClipEnds) {
  struct Case {
    std::int32_t target_heading;
    std::int32_t target_speed;
    std::int32_t friction_ticks;
    bool half;
  };
  // The checker heads 216 with the target at bearing 256. A target crossing at speed 30 takes 20
  // ticks of friction and halves the checker's base speed. One moving straight away at 30, or
  // crossing at 21, takes 10 ticks and leaves the checker at his limit plus burst, so both the
  // angle and the speed count.
  const Case cases[] = {{0, 30, 20, true}, {256, 30, 10, false}, {0, 21, 10, false}};
  for (const Case& k : cases) {
    Rebuild();
    CheckPair pair = CheckerAndTarget(256, 600, 216, 20, k.target_heading, k.target_speed);
    Player& c = *pair.checker;
    c.check_target = pair.target;
    c.check_target_slot = pair.target->slot;
    c.BodyCheckAction();
    // He was 40 units off the bearing and one call brings him 20 closer, while desired_heading
    // already holds the full 256.
    EXPECT_EQ(c.heading, 216 + 20);
    EXPECT_EQ(c.desired_heading, 256);
    // Speeds are 16.16 fixed point, so 20 ticks take 336480, about 5.1 units, off the target's 30.
    EXPECT_EQ(pair.target->speed, ToFixed(k.target_speed) - 16824 * k.friction_ticks);
    EXPECT_EQ(c.base_speed, k.half ? c.speed_limit / 2 : c.speed_limit + c.burst_speed);
    EXPECT_EQ(pair.target->desired_heading, k.target_heading);
  }
  // Without a target he stops pressing.
  Player* c = Skater(0, 2, 0, -3000, 256);
  // The burst is switched on first so that the drop of burst_frames to 0 below comes from
  // BodyCheckAction.
  c->BurstOn();
  const std::int32_t burst = c->burst_speed;
  c->BodyCheckAction();
  EXPECT_EQ(c->burst_frames, 0);
  EXPECT_LE(c->burst_speed, burst);
  // The clip: its event frame resolves the check; its end lets him skate on.
  Rebuild();
  CheckPair pair = CheckerAndTarget(256, 300, 256, 40, 768, 10);
  c = pair.checker;
  c->requests = game::kRequestCheck | game::kRequestStoppage;
  c->check_target = pair.target;
  c->SetAnimState(game::AC_CHECK_SHOULDER_LEFT, 0, 1, 1.0f);
  // The trace is a global, so it is cleared to make sure that the step read below was written by
  // this event and not by an earlier check.
  game::g_CheckTrace = {};
  {
    // The scope limits the scripted words to the event step. Twenty zeros are a generous supply;
    // how many are used is not checked here.
    ScriptedRandom words;
    for (int i = 0; i < 20; ++i) words.Push(0);
    c->OnCheckAnim(game::kAnimStepEvent);
  }
  EXPECT_EQ(game::g_CheckTrace.step, 28);
  // Resolving the check may have changed requests and speeds, so known values are put back before
  // the end step is tested: speed 20 must come out as 15, and a running burst must be cut to 0.
  c->requests = game::kRequestCheck | game::kRequestStoppage;
  c->speed = ToFixed(20);
  c->burst_frames = 5;
  c->OnCheckAnim(game::kAnimStepEnded);
  EXPECT_EQ(c->current_action, game::AC_SKATE_FORWARD);
  EXPECT_EQ(c->requests & game::kRequestCheck, 0u);
  EXPECT_EQ(c->puck_lockout_timer, 0);
  EXPECT_EQ(c->burst_frames, 0);
  EXPECT_EQ(c->speed, ToFixed(15));
  // 10 is none of the kinds that the start tables expect, so a finished check cannot be mistaken
  // for one under way.
  EXPECT_EQ(c->move_kind, 10);
}

// Fixture for falls and injuries. Its tests change globals that outlive a match (the clip library,
// the injury release and the pads), so TearDown resets these before the base class takes down the
// rest.
class FallInjury : public simtest::SkaterScenario {
 protected:
  void TearDown() override {
    game::g_AnimLibrary.Free();
    game::g_InjuryRelease = 0;
    for (int c = 0; c < 3; ++c) input::GetController(c)->ClearState();
    SkaterScenario::TearDown();
  }
  // Puts a home skater at centre, facing 256, straight into the given clip without playing out a
  // hit. An injured one also carries the request to leave the ice, which outlasts the fall, as the
  // getting-up test shows.
  Player* Down(std::int16_t state, bool injured) {
    Player* p = Skater(0, 1, 0, 0, 256);
    p->requests = game::kRequestKnockedDown | (injured ? game::kRequestInjured | game::kRequestLeaveIce : 0u);
    p->SetAnimState(state, 0, 0, 1.0f);
    return p;
  }
};

TEST_F(FallInjury, HitReactionsEndLyingOnBackOrStomach) {
  using namespace game;
  struct Case {
    std::int16_t state;
    int result;
    std::int32_t z;
    bool injured;
    std::int16_t next;
    std::int32_t facing;
  };
  // Height decides some of these: the hip-right clip ends lying at z 10, the hip-to-stomach clip
  // stays in place at 11 and the flip at 20, but the hip-left and from-behind clips go down even
  // at 50 and 30. The flip turns him half round, 256 + 512 = 768, at its event and at its end,
  // even when he is still too high to lie down.
  const Case cases[] = {
      {AC_CHECKED_HIP_LEFT, kAnimStepEnded, 50, false, AC_LAY_FLAT_ON_BACK, 256},
      {AC_CHECKED_HIP_LEFT, kAnimStepEvent, 0, false, AC_CHECKED_HIP_LEFT, 256},
      {AC_CHECKED_HIP_TO_BACK, kAnimStepEnded, 0, true, AC_LAY_FLAT_ON_BACK_INJURED, 256},
      {AC_CHECKED_HIP_RIGHT, kAnimStepEnded, 10, false, AC_LAY_FLAT_ON_BACK, 256},
      {AC_CHECKED_HIP_TO_STOMACH, kAnimStepEnded, 11, false, AC_CHECKED_HIP_TO_STOMACH, 256},
      {AC_HIT_FROM_FRONT, kAnimStepEnded, 0, true, AC_LAY_FLAT_ON_BACK_INJURED, 256},
      {AC_HIT_FROM_FRONT_FLIP, kAnimStepEvent, 0, false, AC_HIT_FROM_FRONT_FLIP, 768},
      {AC_HIT_FROM_FRONT_FLIP, kAnimStepEnded, 0, false, AC_LAY_FLAT_ON_BACK, 768},
      {AC_HIT_FROM_FRONT_FLIP, kAnimStepEnded, 20, false, AC_HIT_FROM_FRONT_FLIP, 768},
      {AC_HIT_FROM_BEHIND, kAnimStepEnded, 30, false, AC_LAY_FLAT_ON_STOMACH, 256},
      {AC_TRIPPED_FROM_BEHIND, kAnimStepEnded, 0, true, AC_LAY_FLAT_ON_STOMACH_INJURED, 256},
  };
  for (const Case& k : cases) {
    Rebuild();
    Player* p = Down(k.state, k.injured);
    p->z = ToFixed(k.z);
    p->OnHitAnim(k.result);
    EXPECT_EQ(p->current_action, k.next) << k.state << " " << k.result;
    EXPECT_EQ(p->facing, k.facing) << k.state;
    if (k.facing != 256) {
      EXPECT_EQ(p->target_facing, k.facing);
      // spin_angle has to turn along with facing, because FallingAction takes facing from its
      // upper bits; left at 256 it would swing him back on the next call.
      EXPECT_EQ(p->spin_angle, k.facing << 16);
    }
  }
}

TEST_F(FallInjury, FallingSpinsDownAndEndsOnceStandingOnTheIce) {
  Player* p = Down(game::AC_HIT_FROM_FRONT, false);
  // The angle carries 16 fraction bits. 1023.5 plus a rate of 2 gives 1025.5, which wraps at 1024
  // to 1.5, so the facing becomes 1.
  p->spin_angle = (1023 << 16) + 0x8000;
  p->spin_rate = 0x20000;
  p->base_speed = ToFixed(10);
  p->FallingAction();
  EXPECT_EQ(p->spin_angle, (1 << 16) + 0x8000);  // through 0, kept to 26 bits
  EXPECT_EQ(p->facing, 1);
  EXPECT_EQ(p->target_facing, 1);
  // The rate started at 512 * 256 and has lost 12 parts in 256. The angle above moved by the full
  // 2 units, so the decay comes after the move.
  EXPECT_EQ(p->spin_rate, 512 * 244);
  EXPECT_EQ(p->base_speed, 0);
  EXPECT_EQ(p->desired_heading, p->heading);
  struct Case {
    std::int16_t state;
    std::int32_t z;
    std::int32_t vertical;
    bool done;
  };
  // A standing player is done at z 0, or at a height of up to 10 while moving down. At exactly 10
  // without downward speed he is not, nor one fraction step above 10; and a hit clip on the ice
  // does not end the fall.
  const Case cases[] = {
      {game::AC_STAND_READY, 0, 0, true},
      {game::AC_STAND_READY, ToFixed(10), -1, true},
      {game::AC_STAND_READY, ToFixed(10), 0, false},
      {game::AC_STAND_READY, ToFixed(10) + 1, -1, false},
      {game::AC_HIT_FROM_FRONT, 0, 0, false},
  };
  for (const Case& k : cases) {
    // Both bits are set again for each row, since a row that ends the fall clears them.
    p->requests = game::kRequestKnockedDown | game::kRequestInjured;
    p->SetAnimState(k.state, 0, 0, 1.0f);
    p->z = k.z;
    p->vertical_speed = k.vertical;
    p->FallingAction();
    EXPECT_EQ((p->requests & (game::kRequestKnockedDown | game::kRequestInjured)) == 0, k.done) << k.state;
  }
}

TEST_F(FallInjury, BoardsHitOneUnitEitherSideOfEachBound) {
  // The library is emptied and given just this clip, so that the controller has a real event time
  // ahead of it; the crash into the boards is raised only before that event.
  game::g_AnimLibrary.Free();
  game::g_AnimLibrary.AllocLists();
  game::g_AnimLibrary.Add(
      game::AnimRecord::FromFields(support::AnimFields("AC_HIT_FROM_BEHIND", "hitbehind", 0, 20, 0, 10, 20, 0, 0, 0)));
  struct Case {
    std::int32_t x, y, facing;
    bool hits;
  };
  // Facing 0 is +x, 256 is +y, 512 is -x and 768 is -y. The facing windows are open 127 units
  // either side of straight at the boards: 385 to 639 hits at -x, while 384 and 640 miss.
  // Positions exactly on a bound miss as well.
  const Case cases[] = {
      // The -x boards: x < -4200, 3300 < |y| < 7300, facing 385..639.
      {-4201, 5000, 512, true},
      {-4200, 5000, 512, false},
      {-4201, 3300, 512, false},
      {-4201, 3301, 512, true},
      {-4201, 7299, 512, true},
      {-4201, 7300, 512, false},
      {-4201, -5000, 512, true},
      {-4201, 2000, 512, false},
      {-4201, 5000, 384, false},
      {-4201, 5000, 385, true},
      {-4201, 5000, 639, true},
      {-4201, 5000, 640, false},
      // The +x boards: 1300 < |y| < 7300, facing below 128 or above 896.
      {4201, 1301, 0, true},
      {4201, 1300, 0, false},
      {4200, 5000, 0, false},
      {4201, 5000, 127, true},
      {4201, 5000, 128, false},
      {4201, 5000, 897, true},
      {4201, 5000, 896, false},
      // The ends: |y| > 9300, |x| < 2100, facing the near end.
      {2099, 9301, 256, true},
      {2100, 9301, 256, false},
      {0, 9300, 256, false},
      {0, 9301, 128, false},
      {0, 9301, 129, true},
      {0, 9301, 383, true},
      {0, 9301, 384, false},
      {0, -9301, 768, true},
      {0, -9301, 640, false},
      {0, -9301, 641, true},
      {0, -9301, 256, false},
      {0, 9301, 768, false},
  };
  for (const Case& k : cases) {
    Rebuild();
    Player* p = Down(game::AC_HIT_FROM_BEHIND, false);
    // Without an event still to come no row could hit, and the misses would pass for the wrong
    // reason.
    ASSERT_GT(p->anim_controller->TimeToEvent(), 0.0f);
    p->SetPosition(ToFixed(k.x), ToFixed(k.y), 0);
    p->facing = static_cast<std::uint16_t>(k.facing);
    // FallingAction works facing out again from spin_angle, so setting facing alone would be lost.
    // The zero rate below keeps an edge value such as 385 from moving before it is tested.
    p->spin_angle = k.facing << 16;
    p->spin_rate = 0;
    events->Clear();
    p->FallingAction();
    events->Deliver();
    EXPECT_EQ(events->Count(core::kEvtPlayerImpact), k.hits ? 1 : 0) << k.x << " " << k.y << " " << k.facing;
    EXPECT_EQ(p->boards_hit_timer, k.hits ? 2048 : 0);
    if (!k.hits) continue;
    EXPECT_EQ(events->Last(core::kEvtPlayerImpact)->value, 250);
    // Once per 2048 units of timer 1.
    events->Clear();
    // The player has not moved and still meets the bounds; the running boards_hit_timer is what
    // holds back a second impact.
    p->FallingAction();
    events->Deliver();
    EXPECT_EQ(events->Count(core::kEvtPlayerImpact), 0);
  }
  // Not when injured, nor past the clip's event frame.
  Rebuild();
  Player* p = Down(game::AC_HIT_FROM_BEHIND, true);
  p->SetPosition(ToFixed(-4201), ToFixed(5000), 0);
  // The angle alone is enough here, as FallingAction sets facing from it. Place and facing match a
  // row that hits, so the injury is the one thing that prevents the impact.
  p->spin_angle = 512 << 16;
  p->FallingAction();
  EXPECT_EQ(p->boards_hit_timer, 0);
  p->requests &= ~game::kRequestInjured;
  // With the injured bit cleared above, the clip time is now the only obstacle.
  p->anim_controller->channel0.time = 11.0f;
  p->FallingAction();
  EXPECT_EQ(p->boards_hit_timer, 0);
}

TEST_F(FallInjury, StumblingCarrierPassesByZone) {
  // A computer carrier stumbling in his own half looks for a forward pass; a team-mate
  // up the ice gets it.
  match->puck_zone = 2;  // onside for the home team up to 2800
  Player* p = Down(game::AC_STUMBLE, false);
  Player* mate = Skater(0, 2, 0, 1500, 256);
  PuckTo(0, 0);
  Take(p);
  // Refresh comes after the skaters and the puck are placed, so that the search for a receiver
  // works from their present positions.
  Refresh();
  ScriptedRandom words;
  // A supply of zeros for whatever the pass draws; the number used is not part of this test.
  for (int i = 0; i < 40; ++i) words.Push(0);
  p->FallingAction();
  EXPECT_EQ(puck().carrier, nullptr);
  EXPECT_EQ(puck().pass_target, mate);
  EXPECT_EQ(p->desired_heading, p->heading);
  // Not stumbling: no pass.
  Rebuild();
  match->puck_zone = 2;
  p = Down(game::AC_HIT_FROM_FRONT, false);
  Skater(0, 2, 0, 1500, 256);
  PuckTo(0, 0);
  Take(p);
  Refresh();
  p->FallingAction();
  // The scene is the same but for the clip, so keeping the puck shows that the stumble is what
  // allows the pass.
  EXPECT_EQ(puck().carrier, p);
}

TEST_F(FallInjury, StumblingPersonPassesWhereHeAims) {
  // A person stumbling with the puck gets one lifted pass away with pass or flip: to
  // the team-mate his direction points at, or along his heading with no direction. The
  // pass plays no clip (he stays in the stumble) and his own wish is left as it was.
  struct Case {
    const char* name;
    std::uint32_t button;  // 0: nothing pressed
    std::uint32_t direction;  // a pad button, or 0 for none
    int receiver;  // 0 none (he keeps it), 1 the mate to his right, 2 the mate ahead
  };
  const Case cases[] = {
      {"pass, aiming right", input::kButtonPass, input::kButtonRight, 1},
      {"flip, aiming up the ice", input::kButtonFlip, input::kButtonUp, 2},
      {"pass, no direction: along his heading", input::kButtonPass, 0, 2},
      {"direction only, no button", 0, input::kButtonRight, 0},
      {"shoot is not a pass", input::kButtonSlapShot, input::kButtonRight, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Rebuild();
    // The pads are global and Rebuild is not relied on to reset them; a button held in one row
    // would otherwise aim the next.
    for (int c = 0; c < 3; ++c) input::GetController(c)->ClearState();
    AttachHuman(0, 1, 0);
    input::Controller* pad = input::GetController(0);
    Player* p = Down(game::AC_STUMBLE, false);
    // The pad has to drive the stumbling skater himself, so it is bound to his slot once Down has
    // created him.
    game::g_Teams[0]->BindController(p->slot, game::g_Teams[0]->controllers[0]);
    Player* right = Skater(0, 2, 1500, 0, 256);
    Player* ahead = Skater(0, 3, 0, 1500, 256);
    PuckTo(0, 0);
    Take(p);
    Refresh();
    if (k.direction != 0) pad->held[k.direction] = 1;
    if (k.button != 0) Press(pad, k.button);
    p->FallingAction();
    // Indexed by k.receiver. With no direction the pass follows his heading of 256, straight up
    // +y, and so finds the mate ahead at (0, 1500).
    Player* const want[] = {nullptr, right, ahead};
    if (k.receiver == 0) {
      EXPECT_EQ(puck().carrier, p);
    } else {
      EXPECT_EQ(puck().carrier, nullptr);
      EXPECT_EQ(puck().pass_target, want[k.receiver]);
      EXPECT_GT(puck().vertical_speed, 0);
    }
    EXPECT_EQ(p->current_action, game::AC_STUMBLE);
    EXPECT_EQ(p->desired_heading, 256);  // the fall keeps him on his heading
  }
}

TEST_F(FallInjury, InjuredPlayerBringsTheWhistle) {
  // Side 0 defends -y. The injured player lies at centre with his timer under 512.
  enum Control { kNobody, kOwnCarrier, kOwnLoose, kOpponent };
  struct Case {
    const char* name;
    Control control;
    bool winding;
    std::int16_t countdown;
    std::int32_t puck_y;
    std::int16_t timer;
    bool live;
    bool whistle;
  };
  // The whistle needs live play and a timer under 512. His own side must have the puck with no
  // shot winding up or counting down, or an opponent must carry it outside the zone the injured
  // player defends: at y -2799 play stops, at -2800 it goes on.
  const Case cases[] = {
      {"own carrier", kOwnCarrier, false, 0, 0, 0, true, true},
      {"own carrier winding up", kOwnCarrier, true, 0, 0, 0, true, false},
      {"own, loose, no shot", kOwnLoose, false, 0, 0, 0, true, true},
      {"own, loose, a shot on", kOwnLoose, false, 5, 0, 0, true, false},
      {"opponent out of his zone", kOpponent, false, 0, -2799, 0, true, true},
      {"opponent in his zone", kOpponent, false, 0, -2800, 0, true, false},
      {"nobody", kNobody, false, 0, 0, 0, true, false},
      {"timer still 512", kOwnCarrier, false, 0, 0, 512, true, false},
      {"play stopped", kOwnCarrier, false, 0, 0, 0, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Rebuild();
    Player* p = Down(game::AC_LAY_FLAT_ON_BACK_INJURED, true);
    p->knock_down_timer = k.timer;
    Player* mate = Skater(0, 2, 1000, k.puck_y, 256);
    Player* other = Skater(1, 2, -1000, k.puck_y, 768);
    PuckTo(0, k.puck_y);
    if (k.control == kOwnCarrier) Take(mate);
    if (k.control == kOpponent) Take(other);
    // His team controls the puck although nobody carries it, which sets this case apart from
    // kOwnCarrier.
    if (k.control == kOwnLoose) puck().controlling_team = p->team;
    if (k.winding) mate->requests |= game::kRequestShotWindup;
    puck().shot_countdown = k.countdown;
    if (!k.live) gc().situation = game::kSituationPuckHeld;
    Refresh();
    p->InjuredDownAction();
    EXPECT_EQ(gc().situation == game::kSituationInjuryStop, k.whistle);
    // In live play the timer goes back up to 512 whether or not the whistle blew, so the question
    // comes up again only after it has run down. With play stopped it stays at 0.
    EXPECT_EQ(p->knock_down_timer, k.live ? 512 : 0);
    if (k.whistle) {
      // The stoppage is placed where the injured player lies, not at the puck, which is elsewhere
      // in the opponent rows.
      EXPECT_EQ(gc().stoppage_x, p->x);
      EXPECT_EQ(gc().stoppage_y, p->y);
    }
  }
}

TEST_F(FallInjury, LyingUntilTheTimerOrTheReleaseThenTheReport) {
  using namespace game;
  struct Case {
    const char* name;
    std::int16_t state;
    std::int16_t timer;
    std::uint16_t release;
    std::int16_t next;
    bool report;
  };
  // At the end of the lying clip a timer of 1024 or less lets him up and 1025 does not. The
  // release overrides the timer for the injured player, even at 3000, but does nothing for the
  // uninjured one at 1025.
  const Case cases[] = {
      {"back, 1024", AC_LAY_FLAT_ON_BACK, 1024, 0, AC_GET_UP_FROM_BACK, false},
      {"back, 1025", AC_LAY_FLAT_ON_BACK, 1025, 1, AC_LAY_FLAT_ON_BACK, false},
      {"stomach, 0", AC_LAY_FLAT_ON_STOMACH, 0, 0, AC_GET_UP_FROM_STOMACH, false},
      {"injured, 1025", AC_LAY_FLAT_ON_BACK_INJURED, 1025, 0, AC_LAY_FLAT_ON_BACK_INJURED, false},
      {"injured, released", AC_LAY_FLAT_ON_BACK_INJURED, 3000, 1, AC_GET_UP_FROM_BACK_INJURED, true},
      {"injured, stomach, 1024", AC_LAY_FLAT_ON_STOMACH_INJURED, 1024, 0, AC_GET_UP_FROM_STOMACH_INJURED, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Rebuild();
    Player* p = Down(k.state, k.state == AC_LAY_FLAT_ON_BACK_INJURED || k.state == AC_LAY_FLAT_ON_STOMACH_INJURED);
    p->knock_down_timer = k.timer;
    p->action_word = 70;  // the hit's grade: severity + 2
    game::g_InjuryRelease = k.release;
    events->Clear();
    ScriptedCoreRandom core{1, 30, 12};  // severity 1 + 2 = 3: 30 + 15, kind 29 + 3
    p->OnLayFlatAnim(kAnimStepEvent);
    // The clip's event step must change nothing; getting up is decided at its end.
    EXPECT_EQ(p->current_action, k.state);
    p->OnLayFlatAnim(kAnimStepEnded);
    events->Deliver();
    EXPECT_EQ(p->current_action, k.next);
    EXPECT_EQ(events->Count(core::kEvtInjury), k.report ? 1 : 0);
    // The injury is rolled on getting up and for injured players alone, so the other rows must
    // leave the core random sequence untouched.
    EXPECT_EQ(core.draws(), k.report ? 3 : 0);
    if (!k.report) continue;
    // The roll of the record's own injury resistance.
    const simtest::RecordedEvent& e = *events->Last(core::kEvtInjury);
    using W = core::InjuryEvent;
    EXPECT_EQ(e.value, 70);
    EXPECT_EQ(e.slots & 0xFFu, p->roster_index);
    EXPECT_EQ(e.flags, 0);
    EXPECT_EQ(e.payload.at(W::kHomeFlag), 1u);
    EXPECT_EQ(e.payload.at(W::kPlayerId), p->PlayerId());
    const std::int32_t resistance =
        static_cast<std::int32_t>(p->entry->record.Raw(game::GamePlayerRecord::injuryResistance));
    // The same three words are played again through RollInjury with the record's own resistance,
    // so the payload is compared with a real roll and the test does not depend on what resistance
    // the roster gives this player.
    ScriptedCoreRandom again{1, 30, 12};
    const game::InjuryRoll roll = game::RollInjury(&game::SimCoreRandom, resistance, 70);
    EXPECT_EQ(e.payload.at(W::kLengthDays), static_cast<std::uint32_t>(roll.duration));
    EXPECT_EQ(e.payload.at(W::kKind), static_cast<std::uint32_t>(roll.unit));
    EXPECT_EQ(e.payload.at(W::kInjuryCode), static_cast<std::uint32_t>(roll.kind));
  }
}

// The words are drawn in the order severity, length, kind. Resistance and grade then shift the
// severity, and the row reached sets the ranges: severity 2 with length word 30 and kind word 4
// gives 14 + 30 = 44 and 24 + 4 = 28.
TEST_F(FallInjury, RollInjuryTable) {
  struct Case {
    std::int32_t resistance, grade;
    // The count differs by row: severity 5 takes no kind word, and severity 0 with a d below 2
    // takes an extra one for the short length. That makes two to four words, and left() must come
    // out as 0.
    std::vector<std::uint32_t> words;
    std::int32_t duration, unit, kind;
  };
  // Going by the rows, resistance 50 adds 1 and 79 adds nothing, while grades 51, 66 and 81 add 1,
  // 2 and 3. The result is held within the table: 5 + 1 + 3 still reads the row for severity 5,
  // and resistance 80 does not push severity 0 below it.
  const Case cases[] = {
      {60, 0, {0, 4, 10}, 4, 1, 10},     // severity 0, d 4
      {60, 0, {0, 1, 2, 0}, 3, 0, 0},    // severity 0, d below 2: 1 to 3, unit 0
      {60, 0, {1, 30, 12}, 30, 1, 23},   // severity 1
      {60, 0, {1, 32, 0}, 1, 3, 11},     // severity 1, d below 2: 1, unit 3
      {60, 0, {2, 30, 4}, 44, 1, 28},    // severity 2
      {60, 0, {3, 15, 8}, 45, 1, 37},    // severity 3: the last kind is 37, never 38
      {60, 0, {4, 210, 6}, 255, 1, 45},  // severity 4
      {60, 0, {5, 254}, 255, 1, 46},     // severity 5: kind 46 without a word
      {80, 50, {0, 2, 0}, 2, 1, 0},      // a strong record keeps severity 0 at 0
      {50, 81, {0, 0, 0}, 45, 1, 39},    // a weak one and a hard hit: 0 + 1 + 3
      {79, 51, {4, 0}, 1, 1, 46},        // 4 + 1
      {60, 66, {3, 0}, 1, 1, 46},        // 3 + 2
      {0, 100, {5, 0}, 1, 1, 46},        // 5 + 1 + 3: the last row
  };
  for (const Case& k : cases) {
    ScriptedCoreRandom core;
    for (std::uint32_t w : k.words) core.Push(w);
    const game::InjuryRoll roll = game::RollInjury(&game::SimCoreRandom, k.resistance, k.grade);
    EXPECT_EQ(roll.duration, k.duration) << k.words[0] << " " << k.resistance << " " << k.grade;
    EXPECT_EQ(roll.unit, k.unit) << k.words[0];
    EXPECT_EQ(roll.kind, k.kind) << k.words[0];
    EXPECT_EQ(core.left(), 0u);
  }
  // Over every severity and kind word, kind 38 never comes up.
  for (std::uint32_t sev = 0; sev < 6; ++sev) {
    for (std::uint32_t w = 0; w < 20; ++w) {
      // Resistance 60 and grade 0 add no shift, so sev is the row actually used. Four words cover
      // the longest roll; shorter ones leave some over, which is not checked here.
      ScriptedCoreRandom core{sev, w, w, w};
      EXPECT_NE(game::RollInjury(&game::SimCoreRandom, 60, 0).kind, 38);
    }
  }
}

TEST_F(FallInjury, GettingUp) {
  Player* p = Down(game::AC_GET_UP_FROM_STOMACH, false);
  p->OnGetUpAnim(game::kAnimStepEvent);
  // From the stomach the event step swaps in a second clip, and it is that clip's end which stands
  // him up. The clip from the back, tested below, stays the same through its event.
  EXPECT_EQ(p->current_action, game::AC_GET_UP_FROM_STOMACH_NO_ADJ);
  p->puck_lockout_timer = 500;
  p->OnGetUpAnim(game::kAnimStepEnded);
  EXPECT_EQ(p->current_action, game::AC_STAND_READY);
  EXPECT_EQ(p->facing, 256);
  EXPECT_EQ(p->puck_lockout_timer, 0);
  // From the back he turns round; at a held faceoff he goes to it.
  Rebuild();
  p = Down(game::AC_GET_UP_FROM_BACK_INJURED, true);
  p->requests |= game::kRequestFaceoffDraw;
  gc().situation = game::kSituationFaceoffHeld;
  p->OnGetUpAnim(game::kAnimStepEvent);
  EXPECT_EQ(p->current_action, game::AC_GET_UP_FROM_BACK_INJURED);
  p->OnGetUpAnim(game::kAnimStepEnded);
  EXPECT_EQ(p->current_action, game::AC_STAND_READY);
  EXPECT_EQ(p->facing, 768);
  // As with the flip, the spin angle turns with the facing; the FallingAction call below would
  // otherwise turn him back to 256.
  EXPECT_EQ(p->spin_angle, 768 << 16);
  // The request for the draw is exchanged for one to skate to the faceoff, as he has only just got
  // up and is not in place for it.
  EXPECT_EQ(p->requests & game::kRequestFaceoffDraw, 0u);
  EXPECT_NE(p->requests & game::kRequestGoToFaceoff, 0u);
  // Standing on the ice ends the fall; the injured player keeps his way off the ice.
  p->FallingAction();
  EXPECT_EQ(p->requests & (game::kRequestKnockedDown | game::kRequestInjured), 0u);
  // Clearing this bit together with the injured one would keep a hurt player in the game once he
  // stood up.
  EXPECT_NE(p->requests & game::kRequestLeaveIce, 0u);
}

TEST_F(FallInjury, TheReleaseOfOneMatchDoesNotCarryIntoTheNext) {
  game::GameEvent* e = game::PostGameEvent(core::kEvtInjuryRelease, 0, nullptr, 0);
  ASSERT_NE(e, nullptr);
  // The release takes effect when the event is delivered, not when it is posted.
  events->Deliver();
  EXPECT_EQ(game::g_InjuryRelease, 1);
  Rebuild();
  EXPECT_EQ(game::g_InjuryRelease, 0);
  Player* p = Down(game::AC_LAY_FLAT_ON_BACK_INJURED, true);
  // One above the 1024 at which the timer lets him up, so a release left over from the previous
  // match is the only thing that could raise him and send the report.
  p->knock_down_timer = 1025;
  events->Clear();
  p->OnLayFlatAnim(game::kAnimStepEnded);
  events->Deliver();
  EXPECT_EQ(p->current_action, game::AC_LAY_FLAT_ON_BACK_INJURED);
  EXPECT_EQ(events->Count(core::kEvtInjury), 0);
}

}  // namespace
