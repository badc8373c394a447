// Body-check resolution: one table of scripted checks (the geometry, the ratings, the
// words drawn) with the values each one worked with and what it did to both players,
// the penalty shot, and the order in which a resolution draws its words.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/event_catalogue.h"
#include "core/game_setup.h"
#include "game/action_codes.h"
#include "game/contact_play.h"
#include "game/game_controller.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/team.h"
#include "game/team_roster.h"
#include "support/contact_records.h"
#include "support/sim_fixture.h"
#include "support/skater_scenario.h"

namespace {

using game::Player;
using game::ToFixed;
using simtest::ScriptedCoreRandom;
using simtest::ScriptedRandom;

class CheckResolution : public simtest::SkaterScenario {
 protected:
  void SetUp() override {
    SkaterScenario::SetUp();
    saved_penalties_ = setup->penalties;
    saved_injuries_ = setup->injuries;
    saved_penalty_shots_ = setup->penalty_shots;
    setup->penalties = 2;
    setup->injuries = 0;
    Options(setup->offsides, 1);
  }
  void TearDown() override {
    setup->penalties = saved_penalties_;
    setup->injuries = saved_injuries_;
    setup->penalty_shots = saved_penalty_shots_;
    SkaterScenario::TearDown();
  }

  // Ratings both players take unless a row says otherwise.
  void Rate(Player& p, std::int32_t strength, std::int32_t roughness, std::int32_t mass) {
    p.checking_strength = ToFixed(strength);
    p.roughness = roughness;
    p.mass = ToFixed(mass);
    p.speed_limit = ToFixed(40);
    p.puck_control = 70;
    p.requests = 0;
    p.entry->handedness = 0;
  }

  simtest::ContactRecords records;

 private:
  std::uint8_t saved_penalties_ = 0;
  std::uint8_t saved_injuries_ = 0;
  std::uint8_t saved_penalty_shots_ = 0;
};

// A check along +y into a target 300 ahead. Unless a row says otherwise the checker
// (strength 80, roughness 50, mass 90, weight 200) skates at 40 and shoulders a
// target (mass 90, weight 200) who faces him and skates at him at 10: a = 256, d = 0,
// s = 20.0, F = 2 + 2 + 2 + 1 + 1 = 8, P = -2 + 1 + 1 + 2 = 2 and, the computer's
// team taking 1.0 off, Q = 50 x 666 / 65536 x 1.0 + 0.7.
struct Row {
  const char* name;
  std::int32_t facing = 768;  // the target's facing and heading
  std::int32_t target_speed = 10;
  int target_slot = 1;
  std::int32_t strength = 80;
  std::int32_t mass = 90, target_mass = 90;
  std::uint32_t weight = 200, target_weight = 200;
  std::int16_t action = game::AC_CHECK_SHOULDER_LEFT;
  std::int32_t move_kind = 4;
  std::uint16_t test_mark = 0;
  std::uint8_t injuries = 0;        // the option
  std::int32_t injured_so_far = 0;  // the match's injuries, home side
  std::vector<std::uint32_t> words = {};
  std::vector<std::uint32_t> core_words = {};
  // The trace.
  int step = 28;
  std::int32_t index = 0, k = 0, H = 472115, Q = 79175, T = 1023;
  std::uint32_t flags = 0x20;
  std::int32_t reaction = game::AC_HIT_FROM_FRONT, type = 13, value = 263;
  std::int32_t t = ToFixed(10);
  // The target's state afterwards.
  bool down = true;
  bool injured = false;
  bool checker_down = false;
  std::int32_t vertical_speed = 0;
};

TEST_F(CheckResolution, ScriptedChecksTable) {
  using game::AC_CHECKED_HIP_TO_STOMACH;
  using game::AC_HIT_FROM_FRONT_FLIP;
  using game::AC_STUMBLE;
  using game::AC_TRIPPED_FROM_BEHIND;
  const std::vector<Row> rows = {
      // k = 1 is flipped to 0 by an odd word; the front reaction kept by 1 % 4.
      {.name = "head-on hard hit", .words = {0, 1, 1, 0}},
      // 30 x 666 / 65536 x 8 + 0.7 = 3.14: a stumble, 1228 down, graded 30 (H + 5).
      {.name = "light hit stumbles",
       .strength = 30,
       .words = {0, 0, 0},
       .H = 205715,
       .T = 1228,
       .flags = 0,
       .reaction = AC_STUMBLE,
       .value = 244},
      // From behind (F = -2.5 + 2 + 2 + 1 + 1, P = 2 + 1 + 1 + 2): word 0 is not 1 mod 24.
      {.name = "from behind stays up",
       .facing = 256,
       .words = {0},
       .step = 14,
       .index = 4,
       .H = 232355,
       .Q = 212375,
       .T = 0,
       .flags = 4,
       .reaction = 0,
       .type = 0,
       .value = 0,
       .down = false},
      // The one word in 48: tripped (k = 5), 409 down, no lift for a slow target.
      {.name = "from behind knocked down",
       .facing = 256,
       .words = {1, 1},
       .index = 4,
       .k = 5,
       .H = 232355,
       .Q = 212375,
       .T = 409,
       .flags = 0x24,
       .reaction = AC_TRIPPED_FROM_BEHIND,
       .value = 204},
      // A hip check: k odd from the right (e >= 0) turns him onto his stomach, value
      // 150 + RandomRange(100).
      {.name = "hip check",
       .action = game::AC_CHECK_HIP_LEFT,
       .move_kind = 6,
       .words = {0, 1, 0, 0},
       .core_words = {42},
       .k = 1,
       .reaction = AC_CHECKED_HIP_TO_STOMACH,
       .type = 11,
       .value = 192},
      // Fast at him: lifted 53 x 20 / 100 = 10 and, the option on, hurt (R 10 < 72 - 30);
      // the grade (3 + 8 H) whole is 60.
      {.name = "lift and injury",
       .target_speed = 30,
       .injuries = 1,
       .words = {0, 0, 1, 0, 0, 10, 3, 0},
       .k = 1,
       .T = 3399,
       .flags = 0x30,
       .reaction = AC_HIT_FROM_FRONT_FLIP,
       .injured = true,
       .vertical_speed = ToFixed(10)},
      {.name = "lift without injury",
       .target_speed = 30,
       .words = {0, 0, 1, 0, 0, 0},
       .k = 1,
       .T = 3399,
       .reaction = AC_HIT_FROM_FRONT_FLIP,
       .vertical_speed = ToFixed(10)},
      // One injury already in the match: nobody is lifted.
      {.name = "lift stopped by the injury count",
       .target_speed = 30,
       .injured_so_far = 1,
       .words = {0, 0, 1, 0, 0},
       .k = 1,
       .reaction = AC_HIT_FROM_FRONT_FLIP},
      // Weightless records: the momentum divisor is 1, no share for the target, and a
      // target weight of 0 makes wt wrap past the checker's as 16 bits: the checker falls.
      {.name = "zero mass and a light checker falls",
       .mass = 0,
       .target_mass = 0,
       .target_weight = 0,
       .words = {0, 1, 1, 5, 0},
       .flags = 0x60,
       .t = 0,
       .checker_down = true},
      // A goalie from behind: knocked down by the goalie rules (the penalty roll's word
      // 31 calls nothing), no knock-down time.
      {.name = "goalie target",
       .facing = 256,
       .target_slot = 5,
       .words = {1, 31},
       .index = 4,
       .H = 232355,
       .Q = 212375,
       .T = 0,
       .flags = 0xA4,
       .reaction = 0,
       .value = 100},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Rebuild();
    Options(setup->offsides, 1);
    setup->injuries = r.injuries;
    league.injuries[1] = r.injured_so_far;
    CheckPair pair = CheckerAndTarget(256, 300, 256, 40, r.facing, r.target_speed, r.target_slot);
    Player& c = *pair.checker;
    Player& tg = *pair.target;
    Rate(c, r.strength, 50, r.mass);
    Rate(tg, 80, 50, r.target_mass);
    records.Set(c, r.weight, 30, 60);
    records.Set(tg, r.target_weight, 30, 30);
    c.requests = game::kRequestCheck;
    c.move_kind = r.move_kind;
    c.current_action = r.action;
    c.check_target = &tg;
    c.check_target_slot = tg.slot;
    gc().penalty_test_mark = r.test_mark;
    ScriptedRandom words;
    for (std::uint32_t w : r.words) words.Push(w);
    ScriptedCoreRandom core;
    for (std::uint32_t w : r.core_words) core.Push(w);
    events->Clear();

    c.ResolveCheck();
    events->Deliver();

    const game::CheckTrace& tr = game::g_CheckTrace;
    EXPECT_EQ(tr.step, r.step);
    EXPECT_EQ(tr.a, 256);
    EXPECT_EQ(tr.d, 0);
    EXPECT_EQ(tr.s, ToFixed(20));
    EXPECT_EQ(tr.t, r.t);
    EXPECT_EQ(tr.u, r.t - ToFixed(20));
    EXPECT_EQ(tr.index, r.index);
    EXPECT_EQ(tr.k, r.k);
    EXPECT_EQ(tr.H, r.H);
    EXPECT_EQ(tr.Q, r.Q);
    EXPECT_EQ(tr.T, r.T);
    EXPECT_EQ(tr.flags, r.flags);
    EXPECT_EQ(tr.reaction, r.reaction);
    EXPECT_EQ(tr.type, r.type);
    EXPECT_EQ(tr.value, r.value);
    EXPECT_EQ(words.left(), 0u);
    EXPECT_EQ(core.left(), 0u);
    // Both players.
    EXPECT_EQ((tg.requests & game::kRequestKnockedDown) != 0, r.down);
    EXPECT_EQ((tg.requests & game::kRequestInjured) != 0, r.injured);
    EXPECT_EQ((tg.entry->state & game::TeamRosterEntry::kInjured) != 0, r.injured);
    EXPECT_EQ((c.requests & game::kRequestKnockedDown) != 0, r.checker_down);
    EXPECT_EQ(tg.vertical_speed, r.vertical_speed);
    if (r.step == 28) {
      EXPECT_EQ(tg.knock_down_timer, r.T);
      EXPECT_EQ(tg.recent_hit_timer, r.T + 3072);
      EXPECT_EQ(c.check_target, nullptr);
      EXPECT_EQ(c.speed, ToFixed(20));  // held to half his limit
    }
    if (r.injured) {
      EXPECT_EQ(tg.action_word, 60);
    }
    if (r.target_slot == 5) {
      EXPECT_EQ(tg.current_action, game::AC_CHECKED_BACK_GOALIE);
    } else if (r.reaction != 0) {
      EXPECT_EQ(tg.current_action, r.reaction);
    }
    // The contact event for hard hits only, with the flags and the graded value.
    const simtest::RecordedEvent* e = events->Last(r.type != 0 ? r.type : 13);
    if ((r.flags & 0x20) != 0) {
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->value, r.value);
      EXPECT_EQ(e->payload.at(core::CheckEvent::kFlags) & 0xFFu, r.flags | 1u);
    } else {
      EXPECT_EQ(e, nullptr);
    }
  }
}

TEST_F(CheckResolution, StopsBeforeTheHitEndOnlyTheMomentum) {
  struct Case {
    const char* name;
    std::int32_t bearing;    // to the target
    std::uint32_t requests;  // the checker's
    int step;
  };
  const Case cases[] = {
      {"128 to 255 off the line", 256 + 200, game::kRequestCheck, 5},
      {"256 or more off the line", 256 + 300, game::kRequestCheck, 3},
      {"no checking request", 256, 0, 5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Rebuild();
    CheckPair pair = CheckerAndTarget(k.bearing, 300, 256, 40, 768, 10);
    Rate(*pair.checker, 80, 50, 90);
    Rate(*pair.target, 80, 50, 90);
    pair.checker->requests = k.requests;
    pair.checker->check_target = pair.target;
    ScriptedRandom none;
    pair.checker->ResolveCheck();
    EXPECT_EQ(game::g_CheckTrace.step, k.step);
    EXPECT_EQ(pair.target->requests & game::kRequestKnockedDown, 0u);
    EXPECT_EQ(pair.checker->check_target, pair.target);
    // Within 256 of head-on the two share the momentum.
    EXPECT_EQ(pair.target->impulse_size != 0, k.step == 5);
  }
}

TEST_F(CheckResolution, FromBehindDrawsAPenaltyWhenTheTestMarkIsSet) {
  CheckPair pair = CheckerAndTarget(256, 300, 256, 40, 256, 10);
  Rate(*pair.checker, 80, 50, 90);
  Rate(*pair.target, 80, 50, 90);
  pair.checker->requests = game::kRequestCheck;
  pair.checker->check_target = pair.target;
  gc().penalty_test_mark = 1;
  pair.checker->entry->state |= game::TeamRosterEntry::kBeyondBlueLine;
  ScriptedRandom words{0};
  pair.checker->ResolveCheck();
  EXPECT_EQ(game::g_CheckTrace.step, 14);
  EXPECT_EQ(pair.checker->team->DelayedPenaltyCount(), 1);
  // At centre ice he is not beyond his attacking blue line.
  EXPECT_EQ(pair.checker->entry->state & game::TeamRosterEntry::kBeyondBlueLine, 0);
  EXPECT_EQ(pair.target->requests & game::kRequestKnockedDown, 0u);
}

TEST_F(CheckResolution, TheComputerOnHardKnocksDownFromBehindAndStripsTheCarrier) {
  // K: difficulty 2 and no person on the checker's team. From behind goes on without
  // the 1-in-48 word, and the light hit's carrier loses the puck on word % 70 < 30.
  Options(setup->offsides, 2);
  CheckPair pair = CheckerAndTarget(256, 300, 256, 40, 256, 10);
  Rate(*pair.checker, 30, 50, 90);
  Rate(*pair.target, 80, 50, 90);
  pair.checker->requests = game::kRequestCheck;
  pair.checker->check_target = pair.target;
  PuckTo(0, 300);
  Take(pair.target);
  ScriptedRandom words{0, 29, 0};
  pair.checker->ResolveCheck();
  const game::CheckTrace& tr = game::g_CheckTrace;
  EXPECT_EQ(tr.K, 1);
  EXPECT_EQ(tr.index, 4);
  EXPECT_EQ(tr.reaction, game::AC_STUMBLE);
  EXPECT_EQ(puck().carrier, nullptr);
  EXPECT_EQ(puck().speed, pair.target->speed);
  EXPECT_EQ(pair.checker->puck_lockout_timer, 1228);
  EXPECT_EQ(pair.target->puck_lockout_timer, 614);
  EXPECT_EQ(words.left(), 0u);
}

TEST_F(CheckResolution, ACarrierStoppedOnAClearRunGetsAPenaltyShot) {
  // Side 1 attacks -y: its carrier at (0, -6000) skates at the net with the puck over
  // the blue line; side 0's checker meets him head-on, its goalie in net and its other
  // skater far up the ice. The hit (7.2) becomes 3.5 with Q 0: no penalty call.
  Player* carrier = Skater(1, 1, 0, -6000, 768);
  Player* c = Skater(0, 1, 0, -6300, 256);
  Skater(0, 5, 0, -8000, 256);
  Skater(0, 2, 0, 0, 256);
  Rate(*c, 80, 0, 90);  // roughness 0: Q is the bare 0.7 (P - N is -2 here)
  Rate(*carrier, 80, 50, 90);
  c->speed = ToFixed(40);
  carrier->speed = ToFixed(10);
  c->requests = game::kRequestCheck;
  c->move_kind = 4;
  c->check_target = carrier;
  PuckTo(0, -6000);
  Take(carrier);
  puck().blue_line_code = 1;
  Refresh();
  events->Clear();
  ScriptedRandom words;
  for (int i = 0; i < 8; ++i) words.Push(0);
  c->ResolveCheck();
  events->Deliver();
  const game::CheckTrace& tr = game::g_CheckTrace;
  EXPECT_EQ(tr.step, 28);
  EXPECT_EQ(tr.H, 0x38000);
  EXPECT_EQ(tr.Q, 0);
  EXPECT_EQ(tr.flags & 8, 0u);
  EXPECT_EQ(tr.value, 204);
  EXPECT_EQ(gc().penalty_shot_side, 1);
  EXPECT_EQ(gc().penalty_shot_slot, 1);
  EXPECT_EQ(puck().controlling_team, nullptr);
  const simtest::RecordedEvent* e = events->Last(core::kEvtPenaltyShotAwarded);
  ASSERT_NE(e, nullptr);
  using W = core::PenaltyShotAwardedEvent;
  EXPECT_EQ(e->payload.at(W::kHomeFlag), 0u);
  EXPECT_EQ(e->payload.at(W::kPlayerId), carrier->PlayerId());
  EXPECT_EQ(e->payload.at(W::kController), 0u);
  EXPECT_EQ(e->payload.at(W::kPeriod), static_cast<std::uint32_t>(game::g_PeriodNumber));
  EXPECT_EQ(e->flags & 1, 1);
  EXPECT_EQ(e->slots & 0xFFu, carrier->roster_index);
  EXPECT_EQ((e->slots >> 8) & 0xFFFFu, carrier->PlayerId());
  EXPECT_EQ(e->param3 & 0xFFu, 0u);
  EXPECT_EQ(events->Count(core::kEvtPenaltyAssessed), 0);
}

TEST_F(CheckResolution, DrawOrderFollowsTheSteps) {
  // A hip check from the right with a lift and an injury: the step 14 word, the core
  // value word, the reaction word, L1, the lift, R, the grade, then step 26's two.
  setup->injuries = 1;
  CheckPair pair = CheckerAndTarget(256, 300, 256, 40, 768, 30);
  Player& c = *pair.checker;
  Rate(c, 80, 50, 90);
  Rate(*pair.target, 80, 50, 90);
  records.Set(c, 100, 30, 60);
  records.Set(*pair.target, 250, 30, 0);
  c.requests = game::kRequestCheck;
  c.move_kind = 6;
  c.current_action = game::AC_CHECK_HIP_LEFT;
  c.check_target = pair.target;
  std::string order;
  ScriptedRandom words{0, 1, 0, 0, 10, 3, 0, 0};
  ScriptedCoreRandom core{7};
  words.order = &order;
  core.order = &order;
  c.ResolveCheck();
  EXPECT_EQ(order, "RCRRRRRRR");
  EXPECT_EQ(game::g_CheckTrace.flags, 0x70u);
  EXPECT_EQ(game::g_CheckTrace.value, 157);
}

}  // namespace
