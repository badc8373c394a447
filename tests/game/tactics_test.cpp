// The computer skater's tactics: the carry up ice, the chase, the zone defence, the
// point and blue-line holds, the cover and the pressure value.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/action_codes.h"
#include "game/game_controller.h"
#include "game/object_registry.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/team.h"
#include "support/sim_fixture.h"
#include "support/skater_scenario.h"

namespace {

using game::Player;
using game::ToFixed;
using simtest::ScriptedRandom;

std::string Name(game::PlayerAction a) { return game::PlayerActionName(a); }

class Tactics : public simtest::SkaterScenario {
 protected:
  void SetUp() override {
    SkaterScenario::SetUp();
    ClockRunning(true);
  }
  // Side 0 attacks +y with end flag 0, -y with end flag 1.
  void Ends(std::uint32_t side0_end) {
    game::g_Teams[0]->end_flag = side0_end;
    game::g_Teams[1]->end_flag = side0_end ^ 1u;
  }
  void PuckAt(std::int32_t x, std::int32_t y) {
    puck().x = ToFixed(x);
    puck().y = ToFixed(y);
  }
};

TEST_F(Tactics, CarryUpIceFollowsTheLanesToTheShot) {
  struct Row {
    std::string name;
    std::uint32_t end;
    std::int32_t y, stored_y;
    std::uint16_t side_bit;
    std::vector<std::uint32_t> words;
    std::int32_t tx, ty;  // whole units, plus the jitter below
    std::int32_t jitter;
    std::uint16_t side_after;
  };
  const Row rows[] = {
      {"first lane, no flip", 0, 0, 0, 0, {1, 0x10000}, 500, 3000, 0x10000, 0},
      {"first lane, the side flips", 0, 0, 0, 0, {0, 0}, -500, 3000, 0, 1},
      {"second lane drawn", 0, 3000, 3000, 0, {0}, -500, 4500, 0, 0},
      {"lane kept", 0, 3000, 4500, 0, {}, 777, 4500, 0, 0},
      {"end 1: a new lane", 1, -3000, -3000, 0, {0}, 500, -4500, 0, 0},
      {"end 1: lane kept", 1, -3000, -4500, 0, {}, 777, -4500, 0, 0},
      {"end 1: side bit set", 1, -5000, -4500, 1, {0}, 100, -5800, 0, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Rebuild();
    Ends(r.end);
    Player* p = Skater(0, 1, 0, r.y, r.end == 0 ? 256 : 768);
    Take(p);
    Refresh();
    p->requests = game::kRequestCarryUpIce;
    p->action_word = r.side_bit;
    p->target_x = ToFixed(777);
    p->target_y = ToFixed(r.stored_y);
    {
      ScriptedRandom words;
      for (std::uint32_t w : r.words) words.Push(w);
      EXPECT_EQ(p->CarryUpIceAction(), 1);
      EXPECT_EQ(words.left(), 0u);
    }
    const std::int32_t jitter = r.end == 0 ? r.jitter : -r.jitter;
    EXPECT_EQ(p->target_x, ToFixed(r.tx) + jitter);
    EXPECT_EQ(p->target_y, ToFixed(r.ty));
    EXPECT_EQ(p->action_word & 1, r.side_after);
    EXPECT_NE(p->requests & game::kRequestCarryUpIce, 0u);
  }
  // Every lane passed: the shot starts and the carry is over, at either end.
  for (std::uint32_t end : {0u, 1u}) {
    Rebuild();
    Ends(end);
    Player* p = Skater(0, 1, 0, end == 0 ? 6500 : -6500, end == 0 ? 256 : 768);
    Take(p);
    Refresh();
    p->requests = game::kRequestCarryUpIce;
    p->CarryUpIceAction();
    EXPECT_EQ(p->requests & game::kRequestCarryUpIce, 0u) << "end " << end;
  }
  // Off the puck he skates to it and forgets the lane.
  Rebuild();
  Player* q = Skater(0, 1, 0, 0);
  PuckAt(1200, -800);
  Refresh();
  q->action_word = 1;
  q->timer0 = 300;
  q->CarryUpIceAction();
  EXPECT_EQ(q->target_x, ToFixed(1200));
  EXPECT_EQ(q->target_y, ToFixed(-800));
  EXPECT_EQ(q->action_word, 0);
  EXPECT_EQ(q->timer0, 0);
}

TEST_F(Tactics, PursuePuckBranches) {
  Ends(0);
  // A loose puck: stop by it within 300, else skate hard to it.
  for (int distance : {250, 285, 320, 2000}) {
    Rebuild();
    Ends(0);
    Player* p = Skater(0, 1, 0, 0);
    PuckTo(0, distance);
    Refresh();
    p->PursuePuck();
    EXPECT_EQ(Name(p->action), distance < 300 ? "StopAndFace" : "UpdateSkating");
    EXPECT_EQ(p->burst_wanted, distance < 300 ? 0 : 1);
    EXPECT_EQ(p->target_y, ToFixed(distance));
  }
  // A team-mate has it: the chase timer stops.
  Rebuild();
  Ends(0);
  Player* p = Skater(0, 1, 0, 0);
  Take(Skater(0, 2, 500, 0));
  p->timer0 = 4000;
  p->PursuePuck();
  EXPECT_EQ(p->timer0, 0);

  // The opposing carrier: far, behind him or close in front, puck nearer or farther.
  struct Row {
    std::string name;
    std::int32_t cx, cy;  // the carrier
    std::int32_t px, py;  // the puck
    std::int32_t facing;  // the chaser's
    std::vector<std::uint32_t> words;
    std::string action;  // "" not looked at
    bool hook, check, stick;
  };
  const Row rows[] = {
      {"far away: chase where he will be", 0, 1500, 0, 1600, 256, {}, "UpdateSkating", false, false, false},
      {"close but behind: skate at him", 0, -500, 0, -800, 256, {}, "UpdateSkating", false, false, false},
      {"puck nearer, out of reach: skate at it", 0, 780, 0, 650, 768, {}, "UpdateSkating", false, false, false},
      {"facing his own end, hooks", 0, -500, 0, -800, 768, {1, 5}, "", true, false, false},
      {"facing his own end, no hook drawn: checks", 0, -500, 0, -800, 768, {0}, "", false, true, false},
      {"facing up ice: checks", 0, 500, 0, 800, 256, {}, "", false, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Rebuild();
    Ends(0);
    Player* chaser = Skater(0, 1, 0, 0, r.facing);
    Player* carrier = Skater(1, 1, r.cx, r.cy, 256);
    Take(carrier);
    PuckAt(r.px, r.py);
    Refresh();
    chaser->action = nullptr;
    chaser->target_x = chaser->target_y = ToFixed(9999);
    match->frame_counter = 100;  // nobody hooked lately
    {
      ScriptedRandom words;
      for (std::uint32_t w : r.words) words.Push(w);
      if (r.check) {
        for (int i = 0; i < 32; ++i) words.Push(0);  // the check's own draws
      }
      chaser->PursuePuck();
    }
    if (!r.action.empty()) {
      EXPECT_EQ(Name(chaser->action), r.action);
    }
    EXPECT_EQ((chaser->requests & game::kRequestHookOrBlock) != 0, r.hook);
    EXPECT_EQ(chaser->check_target == carrier, r.hook || r.check);
    if (r.action == "UpdateSkating" && r.name.rfind("puck", 0) == 0) {
      EXPECT_EQ(chaser->target_x, ToFixed(r.px));
      EXPECT_EQ(chaser->target_y, ToFixed(r.py));
    } else if (r.action == "UpdateSkating") {
      EXPECT_EQ(chaser->target_x, ToFixed(r.cx));
      EXPECT_EQ(chaser->target_y, ToFixed(r.cy));
    }
  }
}

// Close behind the carrier with the puck nearer and in front: a stick check when
// (word & 63) + puck control - roughness - 50 is above 0, else a body check.
TEST_F(Tactics, PursuePuckRollsStickCheckAgainstBodyCheck) {
  struct Row {
    std::uint32_t word;
    std::int32_t control, roughness;
    bool body_check;
  };
  const Row rows[] = {{1, 50, 0, false}, {0, 50, 0, true}, {64, 50, 0, true}, {0, 80, 29, false}, {10, 80, 40, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.word << " " << r.control << " " << r.roughness);
    Rebuild();
    Ends(0);
    Player* chaser = Skater(0, 1, 0, 0, 256);
    Player* carrier = Skater(1, 1, 0, 780, 256);
    Take(carrier);
    PuckAt(0, 450);
    Refresh();
    chaser->puck_control = r.control;
    chaser->roughness = r.roughness;
    match->frame_counter = 100;
    {
      ScriptedRandom words{r.word};
      for (int i = 0; i < 32; ++i) words.Push(0);  // the check's own draws
      chaser->PursuePuck();
    }
    EXPECT_EQ(chaser->check_target == carrier && (chaser->requests & game::kRequestCheck) != 0, r.body_check);
  }
}

TEST_F(Tactics, PursueActionRunsOnlyInsideItsTimerWindow) {
  struct Row {
    std::int16_t timer;
    int carrier_side;  // -1 loose
    std::int32_t result;
  };
  const Row rows[] = {{0, -1, 0}, {1, -1, 1}, {10240, -1, 1}, {10241, -1, 0}, {5000, 1, 1}, {5000, 0, 0}};
  for (const Row& r : rows) {
    Rebuild();
    Player* p = Skater(0, 1, 0, 0);
    if (r.carrier_side >= 0) Take(Skater(r.carrier_side, 2, 3000, 0));
    PuckAt(3000, 0);
    Refresh();
    p->requests = game::kRequestPursue;
    p->timer0 = r.timer;
    EXPECT_EQ(p->PursueAction(), r.result) << r.timer << " " << r.carrier_side;
    EXPECT_EQ((p->requests & game::kRequestPursue) != 0, r.result == 1);
  }
}

TEST_F(Tactics, DefendZoneSlowsShortOfAGuardPointUpIce) {
  // The guard point lies 5/16 of the way from the puck to his own net, some 300 up ice
  // from him: he slows to a quarter of his limit and stops gaining ground in y.
  for (std::uint32_t end : {0u, 1u}) {
    SCOPED_TRACE(end);
    Rebuild();
    Ends(end);
    const std::int32_t s = end == 0 ? 1 : -1;
    Player* p = Skater(0, 3, 1000, s * -250, end == 0 ? 256 : 768);
    PuckTo(0, s * 4000);
    Refresh();
    p->speed = ToFixed(20);
    p->speed_limit = ToFixed(40);
    p->DefendZone();
    EXPECT_EQ(Name(p->action), "UpdateSkating");
    EXPECT_NEAR(p->second_target_y, s * ToFixed(4000 - 12600 * 5 / 16), ToFixed(150));
    EXPECT_EQ(p->base_speed, ToFixed(10));
    EXPECT_EQ(p->speed, ToFixed(20) - ToFixed(20) / 16);
    EXPECT_EQ(p->target_y, p->y);
  }
}

TEST_F(Tactics, DefendZoneChoices) {
  // Near the puck and facing it: a stick check (a poke, with no slash drawn).
  Ends(0);
  Player* p = Skater(0, 3, 0, 0, 256);
  PuckTo(0, 500);
  Refresh();
  {
    ScriptedRandom words{32767};
    for (int i = 0; i < 8; ++i) words.Push(0);
    p->DefendZone();
  }
  EXPECT_EQ(Name(p->action), "Poke");
  // The puck close to his net: he chases it.
  Rebuild();
  Ends(0);
  p = Skater(0, 3, 0, -5000, 256);
  PuckTo(1000, -7500);
  Refresh();
  p->DefendZone();
  EXPECT_EQ(Name(p->action), "UpdateSkating");
  EXPECT_EQ(p->burst_wanted, 1);
  // At his guard point, the carrier winding up in front of him and out of stick
  // reach: he drops to block the shot.
  Rebuild();
  Ends(0);
  Player* carrier = Skater(1, 1, 0, 2000, 768);
  Take(carrier);
  PuckAt(0, 1900);
  carrier->requests |= game::kRequestShotWindup;
  const std::int32_t guard_y = 1900 - (1900 + 8600) * 5 / 16;
  p = Skater(0, 3, 0, guard_y, 256);
  Refresh();
  p->timer0 = 2000;  // no block draw
  p->DefendZone();
  EXPECT_EQ(Name(p->action), "HookOrBlock");
}

TEST_F(Tactics, HoldPointShuttlesBetweenThePointAndBehindIt) {
  struct Row {
    std::uint32_t end;
    std::int32_t target_y;  // whole units, at the target
    std::int32_t next_x, next_y;
  };
  // Left defence: (-2000, -2300) for end flag 0.
  const Row rows[] = {
      {0, -2300, -2000, -3800},
      {0, -3800, -2000, -2300},
      {1, 2300, 2000, 3800},
      {1, 3800, 2000, 2300},
  };
  for (const Row& r : rows) {
    Rebuild();
    Ends(r.end);
    Player* p = Skater(0, 3, r.next_x, r.target_y);
    Refresh();
    p->target_x = ToFixed(r.next_x);
    p->target_y = ToFixed(r.target_y);
    EXPECT_EQ(p->HoldPointPosition(), 1);
    EXPECT_EQ(p->target_x, ToFixed(r.next_x));
    EXPECT_EQ(p->target_y, ToFixed(r.next_y)) << r.end << " " << r.target_y;
  }
}

TEST_F(Tactics, CheckOffsideHold) {
  for (std::uint32_t end : {0u, 1u}) {
    SCOPED_TRACE(end);
    const std::int32_t s = end == 0 ? 1 : -1;
    // A non-carrier ahead of the puck who would be past the blue line in 20 ticks.
    Rebuild();
    Ends(end);
    Player* p = Skater(0, 1, 0, s * 900, end == 0 ? 256 : 768);
    PuckTo(0, 0);
    Refresh();
    p->speed = ToFixed(100);
    EXPECT_EQ(p->CheckOffsideHold(), 1);
    EXPECT_EQ(p->timer0, 2048);
    EXPECT_NE(p->requests & game::kRequestHoldBlueLine, 0u);
    // Slow, or behind the puck: nothing.
    p->requests = 0;
    p->speed = ToFixed(5);
    EXPECT_EQ(p->CheckOffsideHold(), 0);
    p->speed = ToFixed(100);
    PuckTo(0, s * 1500);
    EXPECT_EQ(p->CheckOffsideHold(), 0);
    EXPECT_EQ(p->requests, 0u);
    // The carrier short of the line with a team-mate past it: both hold.
    Rebuild();
    Ends(end);
    Player* c = Skater(0, 1, 0, s * 2000, end == 0 ? 256 : 768);
    Player* mate = Skater(0, 2, 2000, s * 3500);
    Take(c);
    PuckAt(0, s * 2000);
    Refresh();
    EXPECT_EQ(c->CheckOffsideHold(), 0);
    EXPECT_EQ(c->timer0, 6144);
    EXPECT_NE(c->requests & game::kRequestHoldBlueLine, 0u);
    EXPECT_NE(mate->requests & game::kRequestHoldBlueLine, 0u);
  }
}

TEST_F(Tactics, HoldBlueLineChoosesTheCheapestHeading) {
  struct Row {
    std::uint32_t end;
    std::int32_t x, y, heading, puck_x;
    std::int32_t chosen;
  };
  const Row rows[] = {
      {0, 0, 2000, 256, 3000, 0},        // +y costs 200, -y 10, -x 5: +x
      {0, 0, 2700, 256, 3000, 896},      // past 2656: +x turns down the diagonal (-y costs 10)
      {0, -2000, 2000, 512, 3000, 768},  // going -x: +x costs 60, -x 5, -y 0
      {0, 3600, 2000, 0, -3000, 768},    // at the right boards going +x: +x 55, -x 60, -y 0
      {0, 0, 2700, 256, 300, 0},         // in the puck's lane -y costs 60: no diagonal open
      {1, 0, -2000, 768, 3000, 0},       // end 1: -y costs 200, +y 10
      {1, 0, -2700, 768, 3000, 128},     // past 2656: +x turns up the diagonal (+y costs 10)
  };
  for (const Row& r : rows) {
    Rebuild();
    Ends(r.end);
    Player* p = Skater(0, 1, r.x, r.y, r.heading);
    PuckTo(r.puck_x, 0);
    Refresh();
    p->requests = game::kRequestHoldBlueLine;
    p->timer0 = 1000;
    p->speed_limit = ToFixed(30);
    EXPECT_EQ(p->HoldBlueLineAction(), 1);
    EXPECT_EQ(p->desired_heading, r.chosen) << r.end << " " << r.x << "," << r.y << " h" << r.heading;
    EXPECT_EQ(p->target_facing, r.chosen);
    EXPECT_EQ(p->base_speed, ToFixed(15));
    EXPECT_NE(p->requests & game::kRequestHoldBlueLine, 0u);
  }
  // Never straight into the attacking zone: every other way costs less than 200.
  for (std::uint32_t end : {0u, 1u}) {
    Rebuild();
    Ends(end);
    Player* p = Skater(0, 1, 0, 0);
    for (std::int32_t x = -4000; x <= 4000; x += 400) {
      for (std::int32_t h = 0; h < 1024; h += 32) {
        p->SetPosition(ToFixed(x), ToFixed(end == 0 ? 2000 : -2000), 0);
        p->SetHeading(h);
        PuckTo(x + 200, 0);
        p->timer0 = 1000;
        p->HoldBlueLineAction();
        EXPECT_NE(p->desired_heading, end == 0 ? 256 : 768) << x << " " << h;
      }
    }
  }
  // Without its timer, or with the puck past the line, the hold ends; deep in the
  // zone he holds his point instead.
  Rebuild();
  Ends(0);
  Player* p = Skater(0, 3, 0, 3500);
  Refresh();
  p->requests = game::kRequestHoldBlueLine;
  p->timer0 = 0;
  p->target_x = ToFixed(50);
  p->target_y = ToFixed(-9000);
  p->HoldBlueLineAction();
  EXPECT_EQ(p->requests & game::kRequestHoldBlueLine, 0u);
  EXPECT_EQ(p->target_x, ToFixed(-2000));  // the left defence's point
}

TEST_F(Tactics, HoldBlueLineTurnsTheCarrierTowardHisOwnEnd) {
  Ends(0);
  Player* p = Skater(0, 1, 0, 2000, 0);
  Take(p);
  Refresh();
  p->requests = game::kRequestHoldBlueLine;
  p->timer0 = 1000;  // the timer runs beyond 1800: no pass
  p->HoldBlueLineAction();
  // 0 + (2 * -256) / 3 = -170.
  EXPECT_EQ(p->desired_heading, 1024 - 170);
  EXPECT_NE(p->requests & game::kRequestHoldBlueLine, 0u);
}

TEST_F(Tactics, CoverAndShadow) {
  Ends(0);
  Player* p = Skater(0, 1, 0, 0, 256);
  Skater(1, 0, 3000, 0);             // out of range
  Player* o = Skater(1, 2, 0, 600);  // in front
  Refresh();
  p->speed = 0;
  EXPECT_EQ(p->PickOpponentToCover(), 1);
  EXPECT_EQ(p->action_word, 2);
  EXPECT_NE(p->requests & game::kRequestCover, 0u);
  EXPECT_EQ(p->timer0, 5120);
  EXPECT_EQ(p->move_kind, 9);
  // Too fast to pick anyone.
  p->requests = 0;
  p->speed = p->speed_limit;
  EXPECT_EQ(p->PickOpponentToCover(), 0);
  EXPECT_EQ(p->requests, 0u);
  // A slot word out of range becomes 0; slot 0 is taken: he follows that man.
  p->action_word = 40;
  p->ShadowOpponent();
  EXPECT_EQ(p->action_word, 0);
  // An empty slot moves on to the first occupied one.
  p->action_word = 4;
  p->target_x = p->target_y = 0;
  p->ShadowOpponent();
  EXPECT_EQ(p->action_word, 0);
  p->action_word = 2;
  p->ShadowOpponent();
  EXPECT_EQ(p->target_x, o->x);
  EXPECT_EQ(p->target_y, o->y);
  // The cover ends once its timer runs low, forgetting the script's resume point.
  p->requests = game::kRequestCover;
  p->move_kind = 9;
  p->timer0 = 1000;
  p->script_target = 77;
  p->CoverOpponentAction();
  EXPECT_EQ(p->requests & game::kRequestCover, 0u);
  EXPECT_EQ(p->move_kind, 0);
  EXPECT_EQ(p->script_target, 0);
}

TEST_F(Tactics, PressureValue) {
  struct Opp {
    int slot;
    std::int32_t x, y;
    bool person;
  };
  struct Row {
    std::string name;
    std::vector<Opp> opponents;
    std::int32_t value;
  };
  // He stands at the centre heading +y.
  const Row rows[] = {
      {"nobody near", {{1, 0, 2500, false}}, 0},
      {"one in front at 640", {{1, 0, 640, false}}, 95 - 20},
      {"one behind at 960", {{1, 0, -960, false}}, 70 - 30},
      {"behind but too far", {{1, 0, -1200, false}}, 0},
      {"beside: neither in front nor behind", {{1, 640, 0, false}}, 0},
      {"the goalie 1600 ahead", {{5, 0, 1600, false}}, 0},
      {"a person's goalie 1600 ahead", {{5, 0, 1600, true}}, 30},
      {"two close in front: at most 100", {{1, 0, 320, false}, {2, 100, 320, false}}, 100},
  };
  game::TeamController human;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Rebuild();
    Player* p = Skater(0, 1, 0, 0, 256);
    for (const Opp& o : r.opponents) {
      Player* q = Skater(1, o.slot, o.x, o.y);
      if (o.person) q->controller = &human;
    }
    Refresh();
    match->frame_counter = 100;
    p->pressure_stamp = 50;
    EXPECT_EQ(p->PressureValue(), r.value);
    EXPECT_EQ(p->pressure_value, r.value);
    EXPECT_EQ(p->pressure_stamp, 100);
    for (Player* q : game::g_Teams[1]->on_ice) {
      if (q != nullptr) q->controller = nullptr;
    }
  }
  // Worked out at most every other frame, the stamp wrapping round.
  Rebuild();
  Player* p = Skater(0, 1, 0, 0, 256);
  Player* q = Skater(1, 1, 0, 640);
  Refresh();
  match->frame_counter = 0;
  p->pressure_stamp = 65535;
  p->pressure_value = 12;
  EXPECT_EQ(p->PressureValue(), 12);  // 1 past the stamp
  match->frame_counter = 1;
  EXPECT_EQ(p->PressureValue(), 75);  // 2 past
  q->SetPosition(0, ToFixed(320), 0);
  Refresh();
  match->frame_counter = 2;
  EXPECT_EQ(p->PressureValue(), 75);
  match->frame_counter = 3;
  EXPECT_EQ(p->PressureValue(), 85);
}

TEST_F(Tactics, ThePlayScriptReadsThePressure) {
  // Under pressure above 35 the script covers a man, else it holds.
  for (std::int32_t oy : {640, 2500}) {
    Rebuild();
    UseScript("if scoring_above 35\n queue cover\n pick\nend\nqueue hold\npick\n");
    ClockRunning(true);
    Player* p = Skater(0, 1, 0, 0, 256);
    Skater(1, 1, 0, oy);
    Refresh();
    match->frame_counter = 2;
    p->pressure_stamp = 0;
    game::DecidePlayerAI(*p);
    EXPECT_EQ(p->ai_behaviour, oy == 640 ? 12 : 6) << oy;
    EXPECT_EQ(Name(p->action), oy == 640 ? "PickOpponentToCover" : "StopAndFace") << oy;
  }
}

}  // namespace
