// The goalie: save starts and which move he plays, the contact test, holds and
// rebounds, taking the puck, the save event, his positioning, puck handling,
// reactions, the knock-down, his movement and his animation handlers. Expected values
// are worked by hand from the goalie's rules.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/event_catalogue.h"
#include "game/action_codes.h"
#include "game/anim_controller.h"
#include "game/anim_library.h"
#include "game/game_controller.h"
#include "game/game_player_record.h"
#include "game/goalie.h"
#include "game/object_registry.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/team.h"
#include "input/controller.h"
#include "support/sim_fixture.h"
#include "support/skater_scenario.h"

namespace {

using game::Player;
using game::ToFixed;
using simtest::ScriptedRandom;

// A pad a test presses by hand: no button map, buttons by logical number.
class HandPad final : public input::Controller {
 public:
  bool HasButtonMap() const override { return false; }
  const std::uint8_t* GetButtonMap() const override { return nullptr; }
  std::uint8_t GetPressedCount() const override { return 0; }
  std::int16_t GetFirstPressedButton() const override { return -1; }
  void Poll() override {}
};

// The float formulas convert under round-toward-zero, as the game thread runs them.
class TruncatingRound {
 public:
  TruncatingRound() : saved_(std::fegetround()) { std::fesetround(FE_TOWARDZERO); }
  ~TruncatingRound() { std::fesetround(saved_); }

 private:
  int saved_;
};

class GoalieFixture : public simtest::SkaterScenario {
 protected:
  // The side's goalie in slot 5 in front of his net: end flag 0 at (0, -8000) facing
  // up ice, end flag 1 at (0, 8000) facing down. Ratings stored 0, style 0, flagA 1.
  Player* Goalie(int side, std::uint32_t end = 0) {
    game::g_Teams[side]->end_flag = end;
    game::g_Teams[side ^ 1]->end_flag = end ^ 1u;
    Player* g = Skater(side, 5, 0, end == 0 ? -8000 : 8000, end == 0 ? 256 : 768);
    g->target_facing = g->facing;
    for (const auto* f : {&game::GamePlayerRecord::R1, &game::GamePlayerRecord::R2, &game::GamePlayerRecord::R3,
                          &game::GamePlayerRecord::R4, &game::GamePlayerRecord::R5}) {
      SetRating(g, *f, 0);
    }
    g->goalie_bonus = 0;
    g->entry->flagA = 1;
    g->requests = 0;
    g->move_kind = 0;
    g->timer0 = 0;
    game::g_FrameTicks = 2;
    g->SetAnimState(game::AC_CROUCH_GOALIE, 0, 1, 1.0f);
    return g;
  }
  static void SetRating(Player* p, const game::GamePlayerRecord::Field& f, std::uint32_t stored) {
    auto* bytes = const_cast<std::uint8_t*>(p->entry->record.bytes());
    std::uint8_t* w = bytes + 4 * f.word;
    std::uint32_t v =
        std::uint32_t{w[0]} | std::uint32_t{w[1]} << 8 | std::uint32_t{w[2]} << 16 | std::uint32_t{w[3]} << 24;
    const std::uint32_t mask = ((1u << f.width) - 1u) << f.bit;
    v = (v & ~mask) | ((stored << f.bit) & mask);
    for (int i = 0; i < 4; ++i) w[i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  // A flat shot at the goalie's end: the puck at (x, +-5500) at 1000 a tick straight
  // down the rink, lifted so that it arrives at height z (2 ticks away), shot by the
  // other side.
  void ShotAt(const Player* g, std::int32_t x, std::int32_t z, std::int32_t y = 5500) {
    const bool end1 = g->team->end_flag != 0;
    PlacePuck(x, end1 ? y : -y, 0, ToFixed(1000), end1 ? 256 : 768);
    puck().z = ToFixed(z);
    puck().vertical_speed = 2 * 29189;
    puck().shot_countdown = 200;
    puck().last_carrier_side = g->side ^ 1;
    puck().last_carrier_slot = -1;
    Refresh();
  }
};

// ---------------------------------------------------------------- saves

class GoalieSaves : public GoalieFixture {};

TEST_F(GoalieSaves, EachStyleGroupOnBothSidesAndEnds) {
  // Reach 2 (crossing 400 aside), low: row 8 on side s = 0, 17 on s = 1. The style
  // groups play rows 8 and 17 as these clips.
  struct Row {
    std::int32_t style;
    int anim8, anim17;
  };
  const Row styles[] = {{0, game::AC_SAVE_RIGHT_SKATE, game::AC_SAVE_LEFT_SKATE},
                        {20, game::AC_SAVE_RIGHT_SKATE, game::AC_SAVE_LEFT_SKATE},
                        {40, game::AC_SAVE_LEG_SPLITS_BLOCKER, game::AC_SAVE_LEG_SPLITS_GLOVE},
                        {60, game::AC_SAVE_RIGHT_SKATE, game::AC_SAVE_LEFT_SKATE}};
  for (std::uint32_t end : {0u, 1u}) {
    for (std::int32_t x : {400, -400}) {
      for (std::uint8_t flag_a : {0, 1}) {
        for (const Row& r : styles) {
          Rebuild();
          ScriptedRandom words({127});
          Player* g = Goalie(0, end);
          g->entry->flagA = flag_a;
          g->goalie_bonus = r.style;
          gc().last_touch_y = end == 0 ? -ToFixed(5000) : ToFixed(5000);  // near: his own style
          ShotAt(g, x, 0);
          SCOPED_TRACE(testing::Message()
                       << "end " << end << " x " << x << " flagA " << int(flag_a) << " style " << r.style);
          ASSERT_EQ(g->GoalieTryStartSave(0), 1);
          const int side = (end == 0) == (x < 0) ? 1 : 0;
          const int s = side ^ (flag_a == 0 ? 1 : 0);
          EXPECT_EQ(g->save_row, s == 0 ? 8 : 17);
          EXPECT_EQ(g->current_action, s == 0 ? r.anim8 : r.anim17);
          EXPECT_EQ(g->speed, ToFixed(30));
          EXPECT_EQ(g->requests, game::kRequestGoalieSave);
          // Side 1 dives along facing + 256, side 0 along facing - 256.
          const int facing = end == 0 ? 256 : 768;
          EXPECT_EQ(g->heading, game::MaskHeading(side == 1 ? facing + 256 : facing - 256));
        }
      }
    }
  }
}

TEST_F(GoalieSaves, StartsAndRefusals) {
  // Goalie at end 0, facing 256; shots arrive low unless said otherwise.
  struct Row {
    const char* name;
    std::int32_t x, z, hint;
    std::int32_t puck_heading;  // 0: straight at the goal line
    bool teammate_touch;
    int started;
    std::int32_t row;  // -1: not checked
  };
  const Row rows[] = {
      {"reach 2 at 320", 320, 0, 0, 0, false, 1, 8},
      {"reach 1 at 319", 319, 0, 0, 0, false, 1, 7},
      {"reach 1 at 199", 199, 0, 0, 0, false, 1, 7},
      {"reach 0 at 198", 198, 0, 0, 0, false, 1, 6},
      {"low below 150", 400, 149, 0, 0, false, 1, 8},
      {"middle at 150", 400, 150, 0, 0, false, 1, 5},
      {"middle at 279", 400, 279, 0, 0, false, 1, 5},
      {"high at 280", 400, 280, 0, 0, false, 1, 2},
      {"high at 549", 400, 549, 0, 0, false, 1, 2},
      {"over at 550", 400, 550, 0, 0, false, 0, -1},
      {"path wide of the 600 line", 601, 0, 0, 0, false, 0, -1},
      {"puck going away", 400, 0, 0, 256, false, 0, -1},
      {"hint 1 refuses side 0", 400, 0, 1, 0, false, 0, -1},
      {"hint -1 keeps side 0", 400, 0, -1, 0, false, 1, 8},
      {"hint -1 refuses side 1", -400, 0, -1, 0, false, 0, -1},
      {"hint 1 keeps side 1", -400, 0, 1, 0, false, 1, 17},
      {"a team-mate's puck", 400, 0, 0, 0, true, 0, -1},
  };
  for (const Row& r : rows) {
    Rebuild();
    SCOPED_TRACE(r.name);
    ScriptedRandom words({127});
    Player* g = Goalie(0);
    ShotAt(g, r.x, r.z);
    if (r.puck_heading != 0) puck().heading = static_cast<std::uint16_t>(r.puck_heading);
    if (r.teammate_touch) {
      Player* mate = Skater(0, 0, 2000, -2000);
      puck().last_carrier_side = 0;
      puck().last_carrier_slot = mate->roster_index;
    }
    EXPECT_EQ(g->GoalieTryStartSave(r.hint), r.started);
    if (r.row >= 0) {
      EXPECT_EQ(g->save_row, r.row);
    }
    if (r.started == 0) {
      EXPECT_EQ(g->requests, 0u);
    }
  }
}

TEST_F(GoalieSaves, ScreeningWithAScriptedWord) {
  // A skater on the line from the goalie to the puck, 1200 out: the word mod 5 = 1
  // leaves the goalie guessing (row 6, reach 0, high class 2); 0 does not (row 8).
  for (std::uint32_t word : {1u, 0u}) {
    Rebuild();
    ScriptedRandom words({word, 127});
    Player* g = Goalie(0);
    Skater(1, 0, 160, -6800);  // on the ray to the puck at (400, -5000)
    ShotAt(g, 400, 0, 5000);
    ASSERT_EQ(g->GoalieTryStartSave(0), 1);
    EXPECT_EQ(g->save_row, word == 1 ? 6 : 8);
    EXPECT_EQ(g->speed, ToFixed(word == 1 ? 0 : 30));
  }
}

TEST_F(GoalieSaves, QuickCaseDesperationAndPostFlag) {
  // No shot in flight, the puck 500 away: only with the post flag (or a carrier
  // winding up within 300 of the middle) does he throw himself across.
  for (bool post : {false, true}) {
    for (std::uint8_t flag_a : {1, 0}) {
      Rebuild();
      Player* g = Goalie(0);
      g->entry->flagA = flag_a;
      PuckTo(600, -7700);
      Refresh();
      gc().goalie_post_flag = post ? 1 : 0;
      SCOPED_TRACE(testing::Message() << "post " << post << " flagA " << int(flag_a));
      if (!post) {
        EXPECT_EQ(g->GoalieTryStartSave(0), 0);
        continue;
      }
      ASSERT_EQ(g->GoalieTryStartSave(0), 1);
      // Standing still: motion heading 0 is right of his facing, side 0.
      EXPECT_EQ(g->facing, 164);
      EXPECT_EQ(g->heading, game::MaskHeading(164 - 256));
      EXPECT_EQ(g->save_row, flag_a == 1 ? 18 : 19);
      EXPECT_EQ(g->current_action, flag_a == 1 ? game::AC_SAVE_STACK_PADS_RIGHT : game::AC_SAVE_STACK_PADS_LEFT);
    }
  }
  // The far end uses its own facing values.
  Rebuild();
  Player* g = Goalie(0, 1);
  PuckTo(600, 7700);
  Refresh();
  gc().goalie_post_flag = 1;
  ASSERT_EQ(g->GoalieTryStartSave(0), 1);
  EXPECT_EQ(g->facing, 860);
}

TEST_F(GoalieSaves, MoveHeadingSnapsSquareOrStraightBack) {
  struct Row {
    std::int32_t facing, x;
    std::uint16_t heading;
  };
  // facing 300, side 0: 44 stays; facing 440, side 0: 184 becomes 128.
  for (const Row& r : {Row{300, 100, 44}, Row{440, 200, 128}}) {
    Rebuild();
    ScriptedRandom words({127, 127});
    Player* g = Goalie(0);
    g->facing = g->target_facing = static_cast<std::uint16_t>(r.facing);
    ShotAt(g, r.x, 0);
    ASSERT_EQ(g->GoalieTryStartSave(0), 1) << r.facing;
    EXPECT_EQ(g->heading, r.heading) << r.facing;
  }
  // The bounds of the square band, the dive's low nine bits (facing - 256 either side)
  // at 128, 129, 256 and 257: a low shot across the crease from his left, the goalie
  // turned to meet it.
  const Row bounds[] = {{384, 0, 128}, {385, 0, 128}, {512, 0, 128}, {513, 0, 384}};
  for (const Row& r : bounds) {
    Rebuild();
    ScriptedRandom words({127, 127});
    Player* g = Goalie(0);
    g->facing = g->target_facing = static_cast<std::uint16_t>(r.facing);
    PlacePuck(-1500, -8000, 0, ToFixed(1000), 0);
    puck().vertical_speed = 29189;
    puck().shot_countdown = 200;
    puck().last_carrier_side = 1;
    puck().last_carrier_slot = -1;
    Refresh();
    ASSERT_EQ(g->GoalieTryStartSave(0), 1) << r.facing;
    EXPECT_EQ(g->heading & 511, r.heading) << r.facing;
  }
}

TEST_F(GoalieSaves, SaveTimerFromTheRatingAndNotWhileChallenging) {
  TruncatingRound round;
  struct Row {
    std::uint32_t stored_g;
    std::int32_t move_kind;
    std::int16_t timer;
  };
  for (const Row& r : {Row{0, 0, 5734}, Row{63, 0, 1350}, Row{20, 0, 3345}, Row{0, 55, -7}}) {
    Rebuild();
    ScriptedRandom words({127});
    Player* g = Goalie(0);
    SetRating(g, game::GamePlayerRecord::R2, r.stored_g);
    g->move_kind = r.move_kind;
    g->timer0 = -7;
    ShotAt(g, 400, 0);
    ASSERT_EQ(g->GoalieTryStartSave(0), 1);
    EXPECT_EQ(g->timer0, r.timer) << r.stored_g;
  }
}

TEST_F(GoalieSaves, BeatenMarkWithTheHumanSpeedBands) {
  // Reach 2, Q 40: total = bonus + 25, less the distance / 128. The mark is set when
  // the word & 127 is below that.
  struct Row {
    bool human;
    std::int32_t speed;
    std::int32_t bonus;
  };
  const Row rows[] = {{false, 200, 0}, {true, 148, 0},  {true, 149, 6}, {true, 178, 6},
                      {true, 179, 10}, {true, 189, 10}, {true, 190, 13}};
  for (const Row& r : rows) {
    for (int below : {1, 0}) {
      Rebuild();
      Player* g = Goalie(0);
      if (r.human) g->team->controller_count = 1;
      PlacePuck(400, -6500, 0, ToFixed(r.speed), 768);
      puck().shot_countdown = 200;
      puck().last_carrier_side = 1;
      Refresh();
      const std::int32_t d = game::g_ObjectRegistry->GetPair(g->registry_slot, puck().registry_slot)->distance;
      const std::int32_t threshold = r.bonus + 25 - (d >> 16) / 128;
      ScriptedRandom words({static_cast<std::uint32_t>(threshold - below)});
      g->beaten_mark = 7;
      ASSERT_EQ(g->GoalieTryStartSave(0), 1);
      EXPECT_EQ(g->beaten_mark, below) << r.speed << " human " << r.human;
      g->team->controller_count = 0;
    }
  }
}

// ---------------------------------------------------------------- contact and outcome

class GoalieSaveContact : public GoalieFixture {
 protected:
  // A goalie at end 0 in save row `row`, the puck crossing his line x units aside
  // at 20 a tick, shot from far up ice.
  Player* Crossing(std::int32_t row, std::int32_t x, std::int32_t z = 0) {
    Player* g = Goalie(0);
    g->save_row = row;
    g->requests = game::kRequestGoalieSave;
    PlacePuck(x, -7990, z, ToFixed(20), 768);
    puck().StorePrevious();
    puck().shot_countdown = 100;
    puck().shot_origin_x = 0;
    puck().shot_origin_y = -ToFixed(2000);
    gc().last_touch_y = ToFixed(1000);  // the other half: no miss roll
    Refresh();
    return g;
  }
  // The goalie of end 0, set to save (row 4), meets a carrier of the other side winding
  // up at (x, y) facing `facing`: the puck is not free, yet the goalie takes it. Returns
  // the carrier; the events of the contact wait to be delivered.
  Player* KnockWindUpLoose(Player* g, std::int32_t x, std::int32_t y, std::int32_t facing) {
    Player* shooter = Skater(1, 0, x, y, facing);
    game::g_Teams[1]->last_touch = shooter->roster_index;
    PuckTo(x, y);
    Take(shooter);
    shooter->requests |= game::kRequestShotWindup;
    g->requests = game::kRequestGoalieSave;
    g->save_row = 4;
    Refresh();
    events->Clear();
    EXPECT_EQ(g->GoalieHandleLoosePuck(), 0);  // not a free puck
    EXPECT_EQ(puck().carrier, g);
    return shooter;
  }
};

TEST_F(GoalieSaveContact, ReachPerDifficulty) {
  // Row 8 (reach 500, low): + L/2 + Q/2 = 540, less 5, 20, or 150 (+100 without a
  // person on the other team at difficulty 0).
  struct Row {
    std::uint8_t difficulty;
    bool human_opponent;
    std::int32_t reach;
  };
  for (const Row& r : {Row{2, false, 535}, Row{1, false, 520}, Row{0, true, 390}, Row{0, false, 490}}) {
    for (int over : {0, 1}) {
      Rebuild();
      Options(1, r.difficulty);
      ScriptedRandom words({127, 0, 0, 0, 0});
      Player* g = Crossing(8, r.reach - 1 + 2 * over);
      if (r.human_opponent) game::g_Teams[1]->controller_count = 1;
      SCOPED_TRACE(testing::Message() << "difficulty " << int(r.difficulty) << " over " << over);
      EXPECT_EQ(g->GoalieTestSaveContact(), over == 0 ? 1 : 0);
      EXPECT_EQ(puck().shot_countdown, over == 0 ? 0 : 100);
      game::g_Teams[1]->controller_count = 0;
    }
  }
}

TEST_F(GoalieSaveContact, BothMissesFromHisOwnHalf) {
  // A long reach misses a puck above H + 310; a short one misses a low puck against a
  // middle row when the word divides evenly.
  Rebuild();
  Options(1, 2);
  Player* g = Crossing(8, 100, 311);
  gc().last_touch_y = -ToFixed(3000);
  EXPECT_EQ(g->GoalieTestSaveContact(), 0);
  EXPECT_EQ(puck().shot_countdown, 100);

  for (std::uint32_t word : {0u, 1u}) {
    Rebuild();
    Options(1, 2);
    // Row 3: reach 229 + 10 + 10 + 20 - 5 = 264; n = 6000 / 128 + 1 + 16 = 63.
    g = Crossing(3, 100, 0);
    puck().shot_origin_y = -ToFixed(2000);
    gc().last_touch_y = -ToFixed(3000);
    ScriptedRandom words({word == 0 ? 63u : 64u, 127, 0, 0, 0, 0});
    EXPECT_EQ(g->GoalieTestSaveContact(), word == 0 ? 0 : 1) << word;
  }
}

TEST_F(GoalieSaveContact, AContactSettlesTheShot) {
  Options(1, 2);
  // Hold: style 0 row 9 holds 90; S 40 gives c = 68, + release value 0; word 0 holds.
  ScriptedRandom words({0});
  Player* shooter = Skater(1, 0, 0, -2000);
  game::g_Teams[1]->last_touch = shooter->roster_index;
  Player* g = Crossing(9, 100);
  events->Clear();
  ASSERT_EQ(g->GoalieTestSaveContact(), 1);
  EXPECT_EQ(puck().carrier, g);
  EXPECT_TRUE(puck().IsHidden());
  EXPECT_EQ(puck().x, ToFixed(100));
  EXPECT_EQ(puck().y, -ToFixed(8000));
  EXPECT_EQ(puck().shot_countdown, 0);
  events->Deliver();
  EXPECT_EQ(events->Count(core::kEvtSave), 1);
}

TEST_F(GoalieSaveContact, NoCrossingChecksTheNetOnly) {
  Options(1, 2);
  Player* g = Crossing(8, 900);
  events->Clear();
  EXPECT_EQ(g->GoalieTestSaveContact(), 0);
  events->Deliver();
  EXPECT_EQ(events->Count(core::kEvtSave), 0);
  EXPECT_EQ(puck().carrier, nullptr);
}

TEST_F(GoalieSaveContact, OutcomeWorkedByHand) {
  // Row 9 (style 0): f = 90. S 40: 40 * 127 / 100 = 50; speed 100: (212 - 50) * 50
  // / 106 = 76, * 90 / 100 = 68.
  struct Row {
    bool near;             // released within 1200: c * 0.6 = 40
    std::int32_t release;  // added when far
    bool human;            // r + 32
    std::uint32_t word;
    std::int32_t outcome;
  };
  const Row rows[] = {{false, 5, false, 73, 0}, {false, 5, false, 74, 90}, {true, 5, false, 40, 0},
                      {true, 5, false, 41, 90}, {true, 0, true, 8, 0},     {true, 0, true, 9, 90}};
  for (const Row& r : rows) {
    Rebuild();
    Player* g = Goalie(0);
    g->save_row = 9;
    if (r.human) g->team->controller_count = 1;
    PlacePuck(0, -7500, 0, ToFixed(100), 768);
    puck().shot_origin_y = r.near ? -ToFixed(7000) : -ToFixed(2000);
    puck().release_value = r.release;
    ScriptedRandom words({r.word});
    EXPECT_EQ(g->GoalieSaveOutcome(), r.outcome) << r.word;
    g->team->controller_count = 0;
  }
  // Hold factor 1 released close: c is 1, so with a person on his team (r >= 32) the
  // puck is never held.
  Rebuild();
  Player* g = Goalie(0);
  g->save_row = 8;
  g->team->controller_count = 1;
  PlacePuck(0, -7500, 0, 0, 768);
  puck().shot_origin_y = -ToFixed(7000);
  ScriptedRandom words({0});
  EXPECT_EQ(g->GoalieSaveOutcome(), 1);
  g->team->controller_count = 0;
}

TEST_F(GoalieSaveContact, ResolveHoldsOrRebounds) {
  TruncatingRound round;
  // A bad hold (row 0, f = -35): words outcome 127, speed 7 then 0 (/ 4), jump 25,
  // lift 1 (/ 4).
  {
    ScriptedRandom words({127, 7, 0, 25, 1});
    Player* g = Goalie(0);
    g->save_row = 0;
    PlacePuck(0, -7800, 50, ToFixed(100), 768);
    puck().shot_origin_y = -ToFixed(2000);
    puck().shot_countdown = 100;
    g->GoalieResolveSave();
    EXPECT_EQ(puck().carrier, nullptr);
    EXPECT_EQ(puck().speed, ToFixed(107 / 4 + 5));
    EXPECT_EQ(puck().vertical_speed, ToFixed(107 / 4 + 5) / 4);
    EXPECT_EQ(puck().deflection_countdown, 3072);
    EXPECT_EQ(puck().shot_countdown, 50);
    EXPECT_EQ(g->puck_lockout_timer, 1024);  // 409.6 x 100 / 40
    EXPECT_EQ(gc().out_of_play_y, g->y);
    EXPECT_EQ(gc().out_of_play_team, 0);
    // Reflected about 236 + 256 = 492: 2 x 492 - 768 = 216.
    EXPECT_EQ(puck().heading, 216);
  }
  // A good hold dropped (row 9, f = 90): words outcome 127, speed 3 and 1 (/ 8); a puck
  // at height 100 drops.
  {
    Rebuild();
    ScriptedRandom words({127, 3, 1});
    Player* g = Goalie(0);
    g->save_row = 9;
    PlacePuck(0, -7800, 100, ToFixed(100), 768);
    puck().shot_origin_y = -ToFixed(2000);
    g->GoalieResolveSave();
    EXPECT_EQ(puck().speed, ToFixed(103 / 8));
    EXPECT_EQ(puck().vertical_speed, -ToFixed(15));
    EXPECT_EQ(words.left(), 0u);
  }
  // Held: the goalie takes it.
  {
    Rebuild();
    ScriptedRandom words({0});
    Player* g = Goalie(0);
    g->save_row = 9;
    g->requests = game::kRequestGoalieSave;
    PlacePuck(0, -7800, 0, ToFixed(100), 768);
    puck().shot_origin_y = -ToFixed(2000);
    g->GoalieResolveSave();
    EXPECT_EQ(puck().carrier, g);
    EXPECT_TRUE(puck().IsHidden());
    EXPECT_EQ(g->possession_timer, 2048);
  }
}

TEST_F(GoalieSaveContact, ReboundHeadingAndSpeed) {
  struct Row {
    std::uint32_t end;
    std::uint8_t beaten;
    std::int32_t puck_heading;
    std::vector<std::uint32_t> words;
    std::uint16_t heading;
  };
  const Row rows[] = {
      // Row 9 at end 0: a = 266 + 256 = 522; 2a - 768 = 276.
      {0, 0, 768, {}, 276},
      // Nearly along the goal line (& 511 above 448): sent back.
      {0, 0, 1000, {}, 488},
      // End 1: a = 768 - 266 = 502; 2a - 256 = 748.
      {1, 0, 256, {}, 748},
      // Beaten: 3 % 40 + 6000 / 64 = 96, not below 15: reflected as usual.
      {0, 1, 768, {3}, 276},
  };
  for (const Row& r : rows) {
    Rebuild();
    ScriptedRandom words;
    for (std::uint32_t w : r.words) words.Push(w);
    Player* g = Goalie(0, r.end);
    g->save_row = 9;
    g->beaten_mark = r.beaten;
    PlacePuck(0, r.end == 0 ? -7800 : 7800, 0, ToFixed(100), r.puck_heading);
    puck().shot_origin_y = r.end == 0 ? -ToFixed(1800) : ToFixed(1800);
    EXPECT_EQ(g->GoalieReboundHeading(), r.heading) << r.puck_heading;
  }
  // Beaten from close in: 3 + 300 / 64 = 7 < 15: past him, turned by (32 - 24) = 8.
  Rebuild();
  ScriptedRandom words({3, 32});
  Player* g = Goalie(0);
  g->save_row = 9;
  g->beaten_mark = 1;
  PlacePuck(0, -7800, 0, ToFixed(100), 768);
  puck().shot_origin_y = -ToFixed(7700);
  EXPECT_EQ(g->GoalieReboundHeading(), 776);
}

TEST_F(GoalieSaveContact, GainPuckEndsChallengesAndReactions) {
  struct Row {
    std::int32_t move_kind;
    std::uint32_t requests;
    int anim;
    std::int32_t move_after;
    std::uint32_t requests_after;
  };
  const Row rows[] = {
      {55, 0, game::AC_CROUCH_GOALIE, 0, 0},
      {29, game::kRequestGoalieReaction, game::AC_CROUCH_GOALIE, 0, 0},
      {29, game::kRequestGoalieReaction, game::AC_SIGNAL_ICING_GOALIE, 29, game::kRequestGoalieReaction},
  };
  for (const Row& r : rows) {
    Rebuild();
    Player* g = Goalie(0);
    g->move_kind = r.move_kind;
    g->requests = r.requests;
    g->SetAnimState(r.anim, 0, 1, 1.0f);
    gc().goalie_hold = 900;
    PlacePuck(0, -7800, 0, ToFixed(30), 768);
    g->GoalieGainPuck();
    EXPECT_EQ(puck().carrier, g);
    EXPECT_EQ(puck().speed, 0);
    EXPECT_FALSE(puck().IsHidden());  // no save move ran
    EXPECT_EQ(gc().goalie_hold, 0);
    EXPECT_EQ(g->possession_timer, 2048);
    EXPECT_EQ(g->move_kind, r.move_after);
    EXPECT_EQ(g->requests, r.requests_after);
  }
}

TEST_F(GoalieSaveContact, HandleLoosePuckCases) {
  struct Row {
    const char* name;
    std::int32_t px, py, speed;
    std::uint32_t requests;
    std::int16_t lockout;
    std::int32_t origin_y;
    int taken;
    bool carrier_after;
  };
  const Row rows[] = {
      {"slow free puck within 300", 200, -7800, 100, 0, 0, -7000, 1, true},
      {"fast free puck within 100", 0, -7910, 200, 0, 0, -7000, 1, true},
      {"fast free puck at 200", 0, -7800, 200, 0, 0, -7000, 0, false},
      {"saving: only slower than 100", 0, -7900, 120, game::kRequestGoalieSave, 0, -7000, 0, false},
      {"saving: slow within 150", 0, -7900, 90, game::kRequestGoalieSave, 0, -7000, 1, true},
      {"from the far half within 600", 500, -7800, 200, 0, 0, ToFixed(10), 1, true},
      {"lock-out running", 0, -7900, 10, 0, 5, -7000, 0, false},
      {"leaving the ice", 0, -7900, 10, game::kRequestLeaveIce, 0, -7000, 0, false},
      {"told to take it", 2000, -6000, 300, game::kRequestStoppage, 0, -7000, 1, true},
  };
  for (const Row& r : rows) {
    Rebuild();
    Player* g = Goalie(0);
    g->requests = r.requests;
    g->puck_lockout_timer = r.lockout;
    PlacePuck(r.px, r.py, 0, ToFixed(r.speed), 768);
    puck().shot_origin_y = r.origin_y;
    Refresh();
    EXPECT_EQ(g->GoalieHandleLoosePuck(), r.taken) << r.name;
    EXPECT_EQ(puck().carrier == g, r.carrier_after) << r.name;
  }
}

TEST_F(GoalieSaveContact, ACarriedPuckIsKnockedLooseSaveEventFirst) {
  const Player* shooter = KnockWindUpLoose(Goalie(0), 50, -7900, 768);
  EXPECT_EQ(shooter->puck_lockout_timer, 1024);
  events->Deliver();
  EXPECT_EQ(events->Count(core::kEvtSave), 1);
}

// A puck played from behind the goal line he guards cannot go in from there: he still
// stops it (and here holds it), but no save, so no shot on goal, is posted. At both
// ends, against a puck played from the slot and from on the line.
TEST_F(GoalieSaveContact, NoSaveForAPuckPlayedFromBehindHisGoalLine) {
  struct Row {
    std::uint32_t end;
    std::int32_t release_y;  // seen from end 0: his goal line at -8600
    int saves;
  };
  for (const Row& r : {Row{0, -2000, 1}, Row{0, -8600, 1}, Row{0, -8601, 0}, Row{0, -9500, 0}, Row{1, -7000, 1},
                       Row{1, -8700, 0}}) {
    Rebuild();
    Options(1, 2);
    ScriptedRandom words({0});  // row 9 holds
    Player* shooter = Skater(1, 0, 0, 0);
    game::g_Teams[1]->last_touch = shooter->roster_index;
    Player* g = Goalie(0, r.end);
    const std::int32_t sign = r.end == 0 ? 1 : -1;
    g->save_row = 9;
    g->requests = game::kRequestGoalieSave;
    PlacePuck(100, sign * -7990, 0, ToFixed(20), r.end == 0 ? 768 : 256);
    puck().StorePrevious();
    puck().shot_countdown = 100;
    puck().shot_origin_y = sign * ToFixed(r.release_y);
    gc().last_touch_y = sign * ToFixed(1000);
    Refresh();
    events->Clear();
    SCOPED_TRACE(testing::Message() << "end " << r.end << " released at " << r.release_y);
    ASSERT_EQ(g->GoalieTestSaveContact(), 1);
    EXPECT_EQ(puck().carrier, g);
    EXPECT_EQ(puck().shot_countdown, 0);
    events->Deliver();
    EXPECT_EQ(events->Count(core::kEvtSave), r.saves);
  }
  // A carrier winding up behind the net has his puck knocked off his stick: no save.
  Rebuild();
  Player* g = Goalie(0);
  g->y = -ToFixed(8650);
  KnockWindUpLoose(g, 50, -8700, 256);
  events->Deliver();
  EXPECT_EQ(events->Count(core::kEvtSave), 0);
}

TEST_F(GoalieSaveContact, SaveEventForBothSidesAndAHumanShooter) {
  for (int side : {0, 1}) {
    Rebuild();
    Player* g = Goalie(side, side == 0 ? 0 : 1);
    g->goalie_bonus = 20;
    Player* shooter = Skater(side ^ 1, 2, 0, 0);
    game::TeamController human;
    human.settings_slot = 3;
    shooter->controller = &human;
    game::g_Teams[side ^ 1]->last_touch = shooter->roster_index;
    game::g_LastShotSpeed = 77;
    events->Clear();
    // Row 13 under style 20 is row 10: save kind 3; row 13's own event flag is 1.
    g->GoaliePostSaveEvent(13);
    events->Deliver();
    shooter->controller = nullptr;
    ASSERT_EQ(events->Count(core::kEvtSave), 1);
    const simtest::RecordedEvent& e = *events->Last(core::kEvtSave);
    using W = core::SaveEvent;
    EXPECT_EQ(e.value, 77);
    EXPECT_EQ(e.flags & 1, side);
    EXPECT_EQ(e.slots & 0xFF, shooter->roster_index);
    EXPECT_EQ(e.param3, static_cast<std::uint16_t>(g->roster_index << (8 * side)));
    EXPECT_EQ(e.param5, 3u | (1u << 16));
    EXPECT_EQ(e.payload[W::kGoalieHomeFlag], side == 0 ? 1u : 0u);
    EXPECT_EQ(e.payload[W::kGoalieId], g->PlayerId());
    EXPECT_EQ(e.payload[W::kShooterId], shooter->PlayerId());
    EXPECT_EQ(e.payload[W::kShooterController], 3u);
    EXPECT_EQ(e.payload[W::kShotSpeed], 77u);
    EXPECT_EQ(e.payload[W::kSaveKind], 3u);
    EXPECT_EQ(e.payload[W::kEventFlag], 1u);
    game::g_LastShotSpeed = 0;
  }
}

TEST_F(GoalieSaveContact, NoShooterNoEvent) {
  // A penalty shot's reset touch (255), an index past the roster, and a last toucher
  // who has gone off while someone else took his slot.
  Player* g = Goalie(0);
  Player* first = Skater(1, 0, 0, 0);
  const std::uint8_t first_index = first->roster_index;
  for (std::uint8_t touch : {std::uint8_t{255}, std::uint8_t{game::kRosterSize}}) {
    game::g_Teams[1]->last_touch = touch;
    events->Clear();
    g->GoaliePostSaveEvent(8);
    events->Deliver();
    EXPECT_EQ(events->Count(core::kEvtSave), 0) << int(touch);
  }
  game::TeamRosterEntry* first_entry = first->entry;
  game::g_Teams[1]->RemoveFromIce(0);
  const std::uint8_t state = first_entry->state;
  first_entry->state = 0;  // someone else takes the slot
  Skater(1, 0, 0, 0);
  first_entry->state = state;
  game::g_Teams[1]->last_touch = first_index;
  events->Clear();
  g->GoaliePostSaveEvent(8);
  events->Deliver();
  EXPECT_EQ(events->Count(core::kEvtSave), 0);
}

// ---------------------------------------------------------------- positioning

class GoaliePositioning : public GoalieFixture {};

TEST_F(GoaliePositioning, DepthHomeAndFacingAtBothEnds) {
  struct Row {
    const char* name;
    std::int32_t px, py;  // end 0 values; negated y at end 1
    bool carried_far;     // an opponent carries it in the far half
    std::int32_t target_x, target_y;
    std::int32_t result;
  };
  const Row rows[] = {
      // Depth 3400: out by 3400 / 8 = 425.
      {"slow puck up the slot", 0, -5000, false, 0, -7975, 0},
      // At the goal line (depth below 200) and near: the predicted spot itself.
      {"loose in the crease", 0, -8300, false, 0, -8300, 1},
      // A carried puck in the far half: home point.
      {"far half", 1000, 2000, true, 0, -7600, 0},
  };
  for (std::uint32_t end : {0u, 1u}) {
    for (const Row& r : rows) {
      Rebuild();
      Options(1, 2);
      Player* g = Goalie(0, end);
      const std::int32_t sign = end == 0 ? 1 : -1;
      if (r.carried_far) {
        Player* c = Skater(1, 0, r.px, sign * r.py);
        PuckTo(r.px, sign * r.py);
        Take(c);
      } else {
        PlacePuck(r.px, sign * r.py, 0, 0, 0);
      }
      Refresh();
      SCOPED_TRACE(testing::Message() << r.name << " end " << end);
      EXPECT_EQ(g->GoalieChoosePosition(), r.result);
      EXPECT_EQ(g->target_x, ToFixed(r.target_x));
      EXPECT_EQ(g->target_y, sign * ToFixed(r.target_y));
      if (r.carried_far) {
        EXPECT_EQ(g->second_target_y, sign * ToFixed(-7600));
      } else if (r.py == -5000) {
        EXPECT_EQ(g->target_facing, end == 0 ? 256 : 768);  // straight at the puck
      }
    }
  }
}

TEST_F(GoaliePositioning, ChallengeAndPostFlagThenCleared) {
  Options(1, 2);
  Player* g = Goalie(0);
  Player* c = Skater(1, 0, 1000, -8500, 900);
  PuckTo(1000, -8500);
  Take(c);
  c->heading = 900;  // coming round the net from the right
  Refresh();
  EXPECT_EQ(g->GoalieChoosePosition(), 1);
  EXPECT_EQ(gc().goalie_post_flag, 1);
  EXPECT_EQ(g->target_facing, 16);  // h above 768: along the goal line
  c->heading = 300;
  EXPECT_EQ(g->GoalieChoosePosition(), 1);  // no challenge, but the puck is near
  EXPECT_EQ(gc().goalie_post_flag, 0);
}

TEST_F(GoaliePositioning, LateralTargetsForSlowFastAndHeldPucks) {
  struct Row {
    const char* name;
    std::int32_t x, speed, heading;
    std::uint8_t blue_line_code;
    std::int32_t target_x;  // whole units; 999: unchanged
  };
  const Row rows[] = {
      {"slow, wide", 2000, 0, 0, 0, 450},
      {"slow, wide left", -2000, 0, 0, 0, -450},
      {"slow, inside: half of it", 300, 0, 0, 0, 150},
      // 9 ticks at 50 to the right: predicted 750, outside the bound.
      {"fast, going wide", 300, 50, 0, 0, 450},
      {"fast, going wide, held at the line", 300, 50, 0, 1, 999},
  };
  for (const Row& r : rows) {
    Rebuild();
    Options(1, 2);
    Player* g = Goalie(0);
    g->target_x = ToFixed(999);
    PlacePuck(r.x, -5000, 0, ToFixed(r.speed), r.heading);
    puck().blue_line_code = r.blue_line_code;
    Refresh();
    g->GoalieChoosePosition();
    EXPECT_EQ(g->target_x, ToFixed(r.target_x)) << r.name;
  }
}

TEST_F(GoaliePositioning, BehindTheGoalLineStartsALateralMove) {
  Options(1, 2);
  Player* g = Goalie(0);
  g->SetPosition(-ToFixed(300), -ToFixed(8430), 0);
  g->target_y = -ToFixed(8430);
  PlacePuck(1000, -9500, 0, 0, 0);
  g->GoalieSetLateralTarget(ToFixed(450), ToFixed(1000), -ToFixed(1100));
  EXPECT_EQ(g->current_action, game::AC_LATERAL_LEFT_RIGHT_GOALIE);
  EXPECT_NE(g->requests & game::kRequestCheck, 0u);
  EXPECT_EQ(g->target_x, ToFixed(450));
  EXPECT_EQ(g->second_target_x, ToFixed(450));
}

TEST_F(GoaliePositioning, ThePuckOnTopOfHimAndAStoppedShotDoNotDivideByZero) {
  Options(1, 2);
  Player* g = Goalie(0);
  Player* c = Skater(1, 0, 0, -8000, 900);
  Take(c);
  puck().SetPosition(g->x, g->y, 0);
  Refresh();
  g->GoalieChoosePosition();
  EXPECT_LE(game::Abs(g->target_x), ToFixed(450));

  Rebuild();
  g = Goalie(0);
  ScriptedRandom words({127, 127});
  PlacePuck(100, -8000, 0, 0, 768);
  puck().shot_countdown = 100;
  puck().last_carrier_side = 1;
  Refresh();
  g->GoalieTryStartSave(0);  // t counts as 1
  SUCCEED();
}

TEST_F(GoaliePositioning, PokeCheckRefusalsAndStart) {
  struct Row {
    const char* name;
    std::int32_t x, y, z, speed;
    int result;
  };
  const Row rows[] = {
      {"pokes", 400, -7000, 0, 20, 1},     {"in the air", 400, -7000, 101, 20, 0},
      {"too fast", 400, -7000, 0, 54, 0},  {"in the middle", 250, -7000, 0, 20, 0},
      {"too close", 400, -7700, 0, 20, 0}, {"behind his facing", 400, -8600, 0, 20, 0},
  };
  for (const Row& r : rows) {
    Rebuild();
    Player* g = Goalie(0);
    PlacePuck(r.x, r.y, r.z, ToFixed(r.speed), 0);
    EXPECT_EQ(g->GoalieTryPokeCheck(0, ToFixed(r.x), ToFixed(r.y)), r.result) << r.name;
    if (r.result == 1) {
      EXPECT_EQ(g->current_action, game::AC_CHECK_POKE_GOALIE);
      EXPECT_EQ(g->requests, game::kRequestPoke);
      EXPECT_EQ(g->target_x, ToFixed(r.x));
    }
  }
}

TEST_F(GoaliePositioning, PushOutStartsAndEnds) {
  Player* g = Goalie(0);
  g->speed_limit = ToFixed(40);
  Player* mate = Skater(0, 0, 0, 0);
  Take(mate);
  Player* o = Skater(1, 0, 300, -7900);
  g->target_x = g->x;
  g->target_y = g->y;
  Refresh();
  g->GoalieFindPushOutTarget();
  EXPECT_EQ(g->current_action, game::AC_PUSH_OUT_OF_CREASE_GOALIE);
  EXPECT_EQ(g->requests, game::kRequestShotWindup);
  EXPECT_EQ(g->move_kind, 54);
  EXPECT_EQ(g->speed, ToFixed(10));
  EXPECT_EQ(g->push_out_player, o);
  // Within 400 to 800 he follows; at 800 he stops pushing.
  o->SetPosition(ToFixed(500), -ToFixed(7900), 0);
  Refresh();
  EXPECT_EQ(g->GoaliePushOutAction(), 1);
  EXPECT_EQ(g->base_speed, ToFixed(10));
  EXPECT_EQ(g->move_kind, 54);
  o->SetPosition(ToFixed(900), -ToFixed(7900), 0);
  Refresh();
  g->GoaliePushOutAction();
  EXPECT_EQ(g->move_kind, 0);
  EXPECT_EQ(g->base_speed, 1);
}

TEST_F(GoaliePositioning, PlayPuckPassesUpAClearLane) {
  struct Row {
    const char* name;
    std::vector<std::uint32_t> words;
    std::vector<std::pair<std::int32_t, std::int32_t>> opponents;
    int passed;
  };
  // Lane 1 spans x -1633.33 to 1633.33; the team-mate stands at (0, -5000).
  const Row rows[] = {
      {"clear lane, word 3 redrawn", {3, 1}, {}, 1},
      {"another lane", {0}, {}, 0},
      {"two opponents in the lane", {1}, {{1000, -4000}, {-1000, -6000}}, 0},
      {"an opponent in the corridor", {1}, {{300, -6000}}, 0},
      {"one opponent beside the corridor", {1}, {{1200, -6000}}, 1},
  };
  for (const Row& r : rows) {
    Rebuild();
    ScriptedRandom words;
    for (std::uint32_t w : r.words) words.Push(w);
    Player* g = Goalie(0);
    g->SetPosition(0, -ToFixed(8500), 0);
    Take(g);
    Skater(0, 0, 0, -5000);
    int slot = 0;
    for (const auto& [ox, oy] : r.opponents) Skater(1, slot++, ox, oy);
    Refresh();
    EXPECT_EQ(g->GoaliePlayPuck(), r.passed) << r.name;
  }
}

TEST_F(GoaliePositioning, CoverDecisionAndTheHoldCounter) {
  struct Row {
    int near;
    std::vector<std::uint32_t> words;
    bool covers;
  };
  for (const Row& r : {Row{3, {}, true}, Row{2, {}, false}, Row{1, {2}, true}, Row{1, {3}, false}}) {
    Rebuild();
    ScriptedRandom words;
    for (std::uint32_t w : r.words) words.Push(w);
    Player* g = Goalie(0);
    Take(g);
    for (int k = 0; k < r.near; ++k) Skater(1, k, -400 + 400 * k, -7500);
    Refresh();
    g->GoalieDecideCover();
    EXPECT_EQ((g->requests & game::kRequestGoalieCover) != 0, r.covers) << r.near;
    if (r.covers) {
      EXPECT_EQ(gc().goalie_hold, 3072);
      EXPECT_EQ(g->current_action, game::AC_SMOTHER_FROM_CROUCH_GOALIE);
    }
  }
  // Covering: the hold counter jumps to 4916 once the clip has ended, then runs on
  // until play is frozen (event 91) and he gets up.
  Rebuild();
  Player* g = Goalie(0);
  Take(g);
  g->GoalieCoverPuck();
  g->speed = ToFixed(10);
  g->anim_controller->last_result = game::kAnimStepEnded;
  events->Clear();
  g->GoalieCoverAction();
  EXPECT_EQ(g->speed, ToFixed(10) - 538368);
  EXPECT_EQ(gc().goalie_hold, 4916 + 68);
  EXPECT_EQ(g->current_action, game::AC_SMOTHER_FROM_CROUCH_GOALIE);
  int frames = 0;
  while (gc().situation == game::kSituationLivePlay && frames++ < 100) g->GoalieCoverAction();
  EXPECT_EQ(gc().situation, game::kSituationPuckHeld);
  EXPECT_EQ(g->current_action, game::AC_SMOTHER_RECOVER_GOALIE);
  events->Deliver();
  EXPECT_EQ(events->Count(core::kEvtGoalieHold), 1);
}

TEST_F(GoaliePositioning, PuckBehindTheNetAndGoingAfterIt) {
  struct Row {
    const char* name;
    std::int32_t heading;
    bool opponent_in_zone;
    bool icing;
    bool deepest_opponent;
    bool goes;
  };
  const Row rows[] = {
      {"dumped in round the boards", 768, false, false, false, true},
      {"off the line by 45", 768 + 45, false, false, false, false},
      {"an opponent in his zone", 768, true, false, false, false},
      {"icing: a team-mate deepest", 768, false, true, false, false},
      {"icing: an opponent deepest", 768, false, true, true, true},
  };
  for (std::uint32_t end : {0u, 1u}) {
    for (const Row& r : rows) {
      Rebuild();
      setup->icing = r.icing ? 1 : 0;
      Player* g = Goalie(0, end);
      const std::int32_t sign = end == 0 ? 1 : -1;
      PlacePuck(2500, sign * -1000, 0, ToFixed(60), end == 0 ? r.heading : 1024 - r.heading);
      if (r.opponent_in_zone) Skater(1, 0, 0, sign * -4000);
      gc().last_touch_y = sign * ToFixed(1000);
      gc().last_touch_team = 1;
      // The deepest skater, further towards his goal than anyone: y -2000.
      Skater(r.deepest_opponent ? 1 : 0, 1, 3000, sign * -2000);
      Skater(r.deepest_opponent ? 0 : 1, 2, 3000, sign * 1000);
      Refresh();
      for (int pass = 0; pass < 3; ++pass) game::g_ObjectRegistry->SortPass();
      game::ConsiderPuckBehindNet(*g);
      EXPECT_EQ((g->requests & game::kRequestStoppage) != 0, r.goes) << r.name << " end " << end;
      setup->icing = 0;
    }
  }
  setup->icing = 0;
  // Going after it: the boards beside the net for a fast puck, the puck when slow.
  Rebuild();
  Player* g = Goalie(0);
  g->speed_limit = ToFixed(40);
  g->GoalieSetGoAfterPuck();
  PlacePuck(2500, -9000, 0, ToFixed(40), 768);
  g->GoalieGoAfterPuckAction();
  EXPECT_EQ(g->target_x, ToFixed(1400));
  EXPECT_EQ(g->target_y, -ToFixed(10000));
  EXPECT_EQ(g->base_speed, ToFixed(20));
  puck().speed = ToFixed(39);
  g->GoalieGoAfterPuckAction();
  EXPECT_EQ(g->target_x, puck().x);
  Take(Skater(1, 0, 2500, -9000));
  g->GoalieGoAfterPuckAction();
  EXPECT_EQ(g->requests & game::kRequestStoppage, 0u);
}

TEST_F(GoaliePositioning, ReactionByMoveKindAndSituation) {
  struct Row {
    const char* name;
    std::int32_t move_kind;
    std::uint16_t situation;
    int anim;
    std::uint32_t requests;  // after, from 0x8000
    int anim_after;
  };
  const Row rows[] = {
      {"icing: signal", 29, 1, game::AC_CROUCH_GOALIE, game::kRequestGoalieReaction, game::AC_SIGNAL_ICING_GOALIE},
      {"slam the stick", 30, 1, game::AC_CROUCH_GOALIE, game::kRequestGoalieReaction, game::AC_SLAM_STICK_GOALIE},
      {"to the faceoff", 31, 1, game::AC_CROUCH_GOALIE, game::kRequestGoToFaceoff, game::AC_CROUCH_GOALIE},
      {"stoppage 4 crouched", 32, 4, game::AC_CROUCH_GOALIE, game::kRequestGoToFaceoff, game::AC_CROUCH_GOALIE},
      {"stoppage 4 standing", 32, 4, game::AC_SKATE_CASUAL_GOALIE, game::kRequestGoalieReaction,
       game::AC_SKATE_CASUAL_GOALIE},
      {"offside", 32, 32, game::AC_CROUCH_GOALIE, game::kRequestGoToFaceoff, game::AC_CROUCH_GOALIE},
      {"skate-out stretch", 32, 8192, game::AC_CROUCH_GOALIE, game::kRequestGoalieReaction, game::AC_STRETCH_GOALIE},
      {"scraping", 32, 32, game::AC_SCRAPE_GOALIE, game::kRequestGoalieReaction, game::AC_SCRAPE_GOALIE},
      {"anything else", 12, 1, game::AC_CROUCH_GOALIE, 0, game::AC_CROUCH_GOALIE},
  };
  for (const Row& r : rows) {
    Rebuild();
    ScriptedRandom words({0});
    Player* g = Goalie(0);
    g->SetPosition(ToFixed(100), g->y, 0);
    g->move_kind = r.move_kind;
    g->requests = game::kRequestGoalieReaction;
    g->SetAnimState(r.anim, 0, 1, 1.0f);
    gc().situation = r.situation;
    gc().pending_calls = game::kPendingIcing;
    g->target_facing = 999;
    g->GoalieReactionAction();
    EXPECT_EQ(g->requests, r.requests) << r.name;
    EXPECT_EQ(g->current_action, r.anim_after) << r.name;
    EXPECT_EQ(g->target_facing, r.move_kind == 32 ? 999 : 384) << r.name;
  }
}

TEST_F(GoaliePositioning, StoppageBehaviour) {
  Player* g = Goalie(0);
  g->action = nullptr;
  g->GoalieStoppageBehaviour();
  EXPECT_EQ(g->action, &Player::GoalieThink);  // live play
  // A stoppage while a skater still moves: a chance of 1 in 128 to fidget.
  for (std::uint32_t word : {128u, 1u}) {
    Rebuild();
    g = Goalie(0);
    Player* s = Skater(1, 0, 0, 0);
    s->speed = s->base_speed = ToFixed(30);
    gc().situation = game::kSituationOffside;
    ScriptedRandom words({word});
    g->action = nullptr;
    g->GoalieStoppageBehaviour();
    EXPECT_EQ(g->action, nullptr);
    EXPECT_EQ(g->move_kind, word == 128 ? 32 : 0);
    EXPECT_EQ(g->puck_lockout_timer, word == 128 ? 6144 : 0);
  }
}

TEST_F(GoaliePositioning, AHumanGoalie) {
  Player* g = Goalie(0);
  g->speed_limit = ToFixed(40);
  g->speed_limit_puck = ToFixed(30);
  game::TeamController person;
  HandPad device;
  person.device = &device;
  g->controller = &person;
  // Button 8 without the puck hands the person to a skater.
  PlacePuck(0, 0, 0, 0, 0);
  Refresh();
  device.went_down[input::kButtonPass] = 1;
  EXPECT_EQ(g->GoalieHumanAction(), game::kRequestSwitchPlayer);
  device.went_down[input::kButtonPass] = 0;
  // With the puck in his crease, pushing into the net is turned out: down-left (640)
  // becomes 384.
  g->SetPosition(0, -ToFixed(8200), 0);
  Take(g);
  device.held[input::kButtonDown] = 1;
  device.held[input::kButtonLeft] = 1;
  EXPECT_EQ(g->GoalieHumanAction(), 1);
  EXPECT_EQ(g->desired_heading, 384);
  EXPECT_EQ(g->target_facing, 384);
  EXPECT_EQ(g->base_speed, ToFixed(30));
  g->controller = nullptr;
}

TEST_F(GoaliePositioning, KnockDown) {
  struct Row {
    const char* name;
    int direction;
    bool carries;
    bool opponents;
    std::uint32_t word;
    bool knocked;
  };
  const Row rows[] = {
      {"from the front: nothing", 2, true, true, 0, false},
      {"from behind, carrying", 4, true, true, 0, true},
      {"from the right, a team-mate", 6, false, false, 0, true},
  };
  for (const Row& r : rows) {
    Rebuild();
    ScriptedRandom words({r.word, r.word, r.word});
    Player* g = Goalie(0);
    Player* checker = Skater(r.opponents ? 1 : 0, 0, 0, -7700);
    checker->speed = ToFixed(20);
    g->speed = ToFixed(10);
    g->requests = 0xFFFFFFFFu & ~game::kRequestKnockedDown;
    g->timer0 = 500;
    if (r.carries) Take(g);
    checker->GoalieKnockDown(0, r.direction, *g, 100);
    SCOPED_TRACE(r.name);
    if (!r.knocked) {
      EXPECT_EQ(g->timer0, 500);
      continue;
    }
    EXPECT_EQ(g->requests, (0xFFFFFFFFu & ~game::kRequestKnockedDown & 0xFF826BFFu) | game::kRequestKnockedDown);
    EXPECT_EQ(g->timer0, 0);
    EXPECT_EQ(g->current_action, game::AC_CHECKED_BACK_GOALIE);
    if (r.carries) {
      EXPECT_EQ(puck().carrier, nullptr);
      EXPECT_EQ(puck().heading, 100);
      EXPECT_EQ(puck().speed, ToFixed(15));
      EXPECT_EQ(g->puck_lockout_timer, 2048);
    }
  }
}

TEST_F(GoaliePositioning, MoveToTargetAndTurnAndMove) {
  Player* g = Goalie(0);
  g->speed_limit = ToFixed(40);
  g->acceleration = ToFixed(2);
  // Target 1600 straight up: 1600 / 16 = 100 is over the limit: the limit, and no
  // push-off (not 200 across).
  g->target_x = 0;
  g->target_y = -ToFixed(6400);
  g->GoalieMoveToTarget(0, 0);
  EXPECT_EQ(g->desired_heading, 256);
  EXPECT_EQ(g->base_speed, ToFixed(40));
  EXPECT_EQ(g->speed, 0);
  // 1000 across while standing: he turns at once and pushes off at half his limit.
  g->target_x = ToFixed(1000);
  g->target_y = g->y;
  g->heading = 256;
  g->GoalieMoveToTarget(0, 0);
  EXPECT_EQ(g->heading, 0);
  EXPECT_EQ(g->speed, ToFixed(20));
  // 24 away, fast: 3 is below twice his acceleration: stand.
  g->target_x = ToFixed(24);
  g->speed = 0;
  g->GoalieMoveToTarget(0, 1);
  EXPECT_EQ(g->base_speed, 0);
  // Turn and move: straight on at 10 towards 20 gains 2 x 2 = 4 a frame; the facing
  // turns 42 at most.
  g->SetPosition(0, -ToFixed(8000), 0);
  g->heading = g->desired_heading = 0;
  g->speed = ToFixed(10);
  g->base_speed = ToFixed(20);
  g->facing = 256;
  g->target_facing = 0;
  game::g_FrameTicks = 2;
  g->GoalieTurnAndMove();
  EXPECT_EQ(g->speed, ToFixed(14));
  EXPECT_EQ(g->facing, 256 - 42);
  EXPECT_EQ(g->x, ToFixed(28));
  // A turn back brakes by 2 x acceleration x ticks; at 0 he turns a quarter.
  g->desired_heading = 512;
  g->speed = ToFixed(8);
  g->GoalieTurnAndMove();
  EXPECT_EQ(g->speed, 0);
  EXPECT_EQ(g->heading, 768);  // an even difference turns by -256
}

// ---------------------------------------------------------------- handlers

class GoalieHandlers : public GoalieFixture {};

TEST_F(GoalieHandlers, StanceTransitions) {
  struct Row {
    const char* name;
    int anim;
    int call;
    std::int32_t speed, target_speed;
    int anim_after;
    std::int32_t motion_class;
  };
  const Row rows[] = {
      {"crouch sets off", game::AC_CROUCH_GOALIE, 0, 0, ToFixed(16), game::AC_TRANS_CROUCH_TO_SKATE, 4},
      {"crouch stays", game::AC_CROUCH_GOALIE, 0, 0, ToFixed(15), game::AC_CROUCH_GOALIE, -1},
      {"skating stops", game::AC_SKATE_CASUAL_GOALIE, 0, ToFixed(9), ToFixed(9), game::AC_TRANS_SKATE_TO_CROUCH, 5},
      {"skating goes on", game::AC_SKATE_CASUAL_GOALIE, 0, ToFixed(10), 0, game::AC_SKATE_CASUAL_GOALIE, -1},
      {"push ends", game::AC_TRANS_CROUCH_TO_SKATE, game::kAnimStepEnded, 0, 0, game::AC_SKATE_CASUAL_GOALIE, 3},
      {"push runs", game::AC_TRANS_CROUCH_TO_SKATE, 0, 0, 0, game::AC_TRANS_CROUCH_TO_SKATE, -1},
      {"settle ends", game::AC_TRANS_SKATE_TO_CROUCH, game::kAnimStepEnded, 0, 0, game::AC_CROUCH_GOALIE, 2},
      {"anything else", game::AC_SLAM_STICK_GOALIE, 0, 0, 0, game::AC_CROUCH_GOALIE, 2},
  };
  for (const Row& r : rows) {
    Rebuild();
    Player* g = Goalie(0);
    g->SetAnimState(r.anim, 0, 1, 1.0f);
    g->motion_class = -1;
    g->speed = r.speed;
    g->base_speed = r.target_speed;
    g->GoalieUpdateStanceAnimation(r.call);
    EXPECT_EQ(g->current_action, r.anim_after) << r.name;
    EXPECT_EQ(g->motion_class, r.motion_class) << r.name;
  }
}

TEST_F(GoalieHandlers, MoveSaveSignalAndSmotherHandlers) {
  struct Row {
    const char* name;
    void (Player::*handler)(int);
    int anim;
    int call;
    std::int32_t move_kind;
    std::uint32_t requests;
    std::uint32_t requests_after;
    int anim_after;
    std::int32_t move_after;
  };
  using P = Player;
  const std::uint32_t all = game::kRequestPoke | game::kRequestKnockedDown | game::kRequestCheck |
                            game::kRequestShotWindup | game::kRequestGoalieSave | game::kRequestGoalieCover |
                            game::kRequestGoalieReaction;
  const Row rows[] = {
      {"poke check", &P::GoalieOnMoveAnim, game::AC_CHECK_POKE_GOALIE, 2, 0, all, all & ~game::kRequestPoke,
       game::AC_CROUCH_GOALIE, 0},
      {"knocked back", &P::GoalieOnMoveAnim, game::AC_CHECKED_BACK_GOALIE, 1, 0, all, all & ~game::kRequestKnockedDown,
       game::AC_CROUCH_GOALIE, 0},
      {"push-out", &P::GoalieOnMoveAnim, game::AC_PUSH_OUT_OF_CREASE_GOALIE, 1, 0, all, all & ~game::kRequestShotWindup,
       game::AC_CROUCH_GOALIE, 0},
      {"save at its event frame", &P::GoalieOnSaveAnim, game::AC_SAVE_BUTTERFLY, 2, 55, all, all,
       game::AC_SAVE_BUTTERFLY, 55},
      {"save ends", &P::GoalieOnSaveAnim, game::AC_SAVE_BUTTERFLY, 1, 55, all,
       all & ~(game::kRequestKnockedDown | game::kRequestGoalieSave), game::AC_CROUCH_GOALIE, 0},
      {"icing signal at its event", &P::GoalieOnSignalAnim, game::AC_SIGNAL_ICING_GOALIE, 2, 29, all, all,
       game::AC_SIGNAL_ICING_GOALIE, 29},
      {"icing signal ends, puck not theirs", &P::GoalieOnSignalAnim, game::AC_SIGNAL_ICING_GOALIE, 1, 29, all,
       all & ~game::kRequestGoalieReaction, game::AC_CROUCH_GOALIE, 0},
      {"icing recovery at any call", &P::GoalieOnSignalAnim, game::AC_SIGNAL_ICING_RECOVER_GOALIE, 2, 29, all,
       all & ~game::kRequestGoalieReaction, game::AC_CROUCH_GOALIE, 0},
      {"slam", &P::GoalieOnSignalAnim, game::AC_SLAM_STICK_GOALIE, 2, 30, 0, game::kRequestGoToFaceoff,
       game::AC_CROUCH_GOALIE, 30},
      {"stoppage fidget at its event", &P::GoalieOnSignalAnim, game::AC_TRANS_STAND_TO_DOWN_GOALIE, 2, 32, all, all,
       game::AC_TRANS_STAND_TO_DOWN_GOALIE, 32},
      {"stoppage fidget ends", &P::GoalieOnSignalAnim, game::AC_TRANS_STAND_TO_DOWN_GOALIE, 1, 32, all,
       all & ~game::kRequestGoalieReaction, game::AC_CROUCH_GOALIE, 32},
      {"signal, other command", &P::GoalieOnSignalAnim, game::AC_SLAM_STICK_GOALIE, 1, 12, all, all,
       game::AC_SLAM_STICK_GOALIE, 12},
      {"smother recovery at its event", &P::GoalieOnSmotherRecoverAnim, game::AC_SMOTHER_RECOVER_GOALIE, 2, 0, all, all,
       game::AC_SMOTHER_RECOVER_GOALIE, 0},
      {"smother recovery ends", &P::GoalieOnSmotherRecoverAnim, game::AC_SMOTHER_RECOVER_GOALIE, 1, 0, all,
       all & ~game::kRequestGoalieCover, game::AC_CROUCH_GOALIE, 0},
  };
  for (const Row& r : rows) {
    Rebuild();
    Player* g = Goalie(0);
    g->SetAnimState(r.anim, 0, 1, 1.0f);
    g->move_kind = r.move_kind;
    g->requests = r.requests;
    puck().state = game::Puck::kFree | game::Puck::kHidden;
    (g->*r.handler)(r.call);
    EXPECT_EQ(g->requests, r.requests_after) << r.name;
    EXPECT_EQ(g->current_action, r.anim_after) << r.name;
    EXPECT_EQ(g->move_kind, r.move_after) << r.name;
  }
  // A save's end shows the caught puck again.
  Rebuild();
  Player* g = Goalie(0);
  g->SetAnimState(game::AC_SAVE_BUTTERFLY, 0, 1, 1.0f);
  puck().state = game::Puck::kFree | game::Puck::kHidden;
  g->GoalieOnSaveAnim(game::kAnimStepEnded);
  EXPECT_FALSE(puck().IsHidden());
}

TEST_F(GoalieHandlers, ALateralMoveEndsFacingAlongTheGoalLine) {
  for (std::uint32_t end : {0u, 1u}) {
    for (int anim : {game::AC_LATERAL_LEFT_RIGHT_GOALIE, game::AC_LATERAL_RIGHT_LEFT_GOALIE}) {
      Rebuild();
      Player* g = Goalie(0, end);
      g->SetAnimState(anim, 0, 1, 1.0f);
      g->requests = game::kRequestCheck;
      g->GoalieOnMoveAnim(game::kAnimStepEvent);
      const bool lr = anim == game::AC_LATERAL_LEFT_RIGHT_GOALIE;
      EXPECT_EQ(g->facing, (lr == (end == 1)) ? 512 : 0) << end << " " << anim;
      EXPECT_EQ(g->requests, 0u);
      EXPECT_EQ(g->current_action, game::AC_CROUCH_GOALIE);
    }
  }
}

TEST_F(GoalieHandlers, EachGoalieFamilyReachesItsHandler) {
  using K = game::AnimEventKind;
  struct Row {
    K kind;
    int anim;
    std::int32_t move_kind;
    int anim_after;
  };
  const Row rows[] = {
      {K::kSave, game::AC_SAVE_BUTTERFLY, 0, game::AC_CROUCH_GOALIE},
      {K::kSmotherRecover, game::AC_SMOTHER_RECOVER_GOALIE, 0, game::AC_CROUCH_GOALIE},
      {K::kSignal, game::AC_SLAM_STICK_GOALIE, 32, game::AC_CROUCH_GOALIE},
      {K::kGoalieMove, game::AC_PUSH_OUT_OF_CREASE_GOALIE, 0, game::AC_CROUCH_GOALIE},
      {K::kStanceAnimation, game::AC_TRANS_SKATE_TO_CROUCH, 0, game::AC_CROUCH_GOALIE},
  };
  for (const Row& r : rows) {
    Rebuild();
    Player* g = Goalie(0);
    g->SetAnimState(r.anim, 0, 1, 1.0f);
    g->move_kind = r.move_kind;
    g->OnAnimEvent(r.kind, game::kAnimStepEnded);
    EXPECT_EQ(g->current_action, r.anim_after) << static_cast<int>(r.kind);
  }
}

}  // namespace

// ---------------------------------------------------------------- scenarios

// Whole frames of play: both teams think, then the frame's passes run.
class GoalieScenario : public GoalieFixture {
 protected:
  template <typename Done>
  int PlayUntil(int limit, Done done) {
    for (int i = 1; i <= limit; ++i) {
      Think();
      Frame();
      if (done()) return i;
    }
    return limit + 1;
  }
  static bool InSave(const Player* g) {
    return (g->current_action >= game::AC_SAVE_BUTTERFLY && g->current_action <= game::AC_SAVE_STANDING_TRAP) ||
           g->current_action == game::AC_SAVE_DESP_STACK_PADS_LEFT ||
           g->current_action == game::AC_SAVE_DESP_STACK_PADS_RIGHT;
  }
};

TEST_F(GoalieScenario, AShotFromTheSlotIsSavedAtBothEnds) {
  for (std::uint32_t end : {0u, 1u}) {
    Rebuild();
    Options(1, 2);
    Player* g = Goalie(0, end);
    for (const auto* f : {&game::GamePlayerRecord::R1, &game::GamePlayerRecord::R2, &game::GamePlayerRecord::R3,
                          &game::GamePlayerRecord::R4, &game::GamePlayerRecord::R5}) {
      SetRating(g, *f, 63);
    }
    const std::int32_t toward = end == 0 ? -1 : 1;  // his goal line is at toward * 8000
    Player* shooter = Skater(1, 0, 300, toward * 5000, end == 0 ? 768 : 256);
    game::g_Teams[1]->last_touch = shooter->roster_index;
    PuckTo(300, toward * 5000);
    Take(shooter);
    Refresh();
    ShootAndRelease(shooter, 150, toward * 8700, 0, ToFixed(300), 95);
    events->Clear();
    bool saved = false;
    const int frames = PlayUntil(40, [&] {
      saved = saved || InSave(g);
      return events->Count(core::kEvtSave) > 0;
    });
    EXPECT_LE(frames, 40) << "end " << end;
    EXPECT_TRUE(saved) << "end " << end;
    EXPECT_EQ(events->Count(core::kEvtGoal), 0) << "end " << end;
    // Held, or sent back out of the crease.
    if (puck().carrier != g) {
      EXPECT_EQ(puck().carrier, nullptr);
      EXPECT_LT(std::abs(puck().y), ToFixed(8000)) << "end " << end;
    }
  }
}
