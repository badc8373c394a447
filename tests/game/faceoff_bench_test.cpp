// Faceoffs and bench trips: the skate to the faceoff place, the box and the bench,
// the stances, the taker's readiness and draw, the doors, the climbs over the boards
// and the carrier who plays the puck up ice before he changes.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "core/event_catalogue.h"
#include "game/action_codes.h"
#include "game/anim_controller.h"
#include "game/anim_library.h"
#include "game/game_clock.h"
#include "game/game_controller.h"
#include "game/game_player_record.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/rink.h"
#include "game/situation.h"
#include "game/team.h"
#include "game/team_roster.h"
#include "support/sim_fixture.h"
#include "support/skater_scenario.h"

namespace {

using game::Player;
using game::ToFixed;
using simtest::ScriptedRandom;

class FaceoffAction : public simtest::SkaterScenario {
 protected:
  // A skater heading for his faceoff place at whole-unit (px, py).
  Player* Heading(int slot, std::int32_t x, std::int32_t y, std::int32_t px, std::int32_t py, int role = 2) {
    Player* p = Skater(0, slot, x, y);
    p->target_x = ToFixed(px);
    p->target_y = ToFixed(py);
    p->faceoff_role = role;
    p->requests = game::kRequestGoToFaceoff;
    return p;
  }
  void Stoppage() {
    gc().situation = game::kSituationFaceoffPreparation;
    ClockRunning(false);
  }
};

TEST_F(FaceoffAction, ArrivalDropsEveryOtherRequestAndTakesTheStance) {
  struct Row {
    const char* what;
    std::int32_t dx, dy;
    int role;
    std::int16_t state;
    bool arrived;
    std::int16_t stance;
  };
  const Row rows[] = {
      {"taker skating", 199, 99, 1, game::AC_SKATE_1HAND_SLOW, true, game::AC_FACEOFF_DROP_STICK_ON_KNEES},
      {"taker standing", 0, 0, 1, game::AC_STAND_READY, true, game::AC_FACEOFF_DROP_STICK_ON_KNEES},
      {"taker already ready", 0, 0, 1, game::AC_FACEOFF_READY_TO_DRAW, true, game::AC_FACEOFF_READY_TO_DRAW},
      {"winger fidgeting", -199, 0, 2, game::AC_FACEOFF_FIDGIT, true, game::AC_FACEOFF_FIDGIT},
      {"winger skating", 0, -99, 2, game::AC_SKATE_FORWARD, true, game::AC_FACEOFF_SECONDARY},
      {"200 away in x", 200, 0, 2, game::AC_SKATE_FORWARD, false, 0},
      {"100 away in y", 0, 100, 2, game::AC_SKATE_FORWARD, false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Rebuild();
    Stoppage();
    Player* p = Heading(1, 1000, 1000, 1000 + r.dx, 1000 + r.dy, r.role);
    p->requests |= game::kRequestCelebrate | game::kRequestScripted | game::kRequestStoppage;
    p->SetAnimState(r.state, 0, 1, 1.0f);
    p->speed = p->base_speed = ToFixed(5);
    Refresh();
    EXPECT_EQ(p->GoToFaceoffAction(), 1);
    if (!r.arrived) {
      EXPECT_NE(p->requests & game::kRequestGoToFaceoff, 0u);
      continue;
    }
    EXPECT_EQ(p->requests, game::kRequestFaceoffDraw);
    EXPECT_EQ(p->speed, 0);
    EXPECT_EQ(p->base_speed, 0);
    EXPECT_EQ(p->burst_speed, 0);
    EXPECT_EQ(p->current_action, r.stance);
  }
}

// Not there yet: out sideways from behind a net, straight up or down the rink from
// far away, else at the place (aimed 600 to the side while far in y), turning an
// eighth of the way a frame, at d / 32 but at most 3/4 of the speed limit.
TEST_F(FaceoffAction, SteeringToThePlace) {
  struct Row {
    const char* what;
    std::int32_t x, y, px, py;
    std::uint32_t end;
    std::int32_t heading;  // -1: toward the aim point
    std::int32_t aim_x;
  };
  const Row rows[] = {
      {"behind the net at -x", -500, -8700, 0, 0, 0, 512, 0},
      {"behind the net at x 0", 0, 8700, 0, 0, 0, 0, 0},
      {"3001 ahead", 2000, 0, 2000, 3001, 0, 256, 0},
      {"3001 behind", 2000, 0, 2000, -3001, 0, 768, 0},
      {"far in y, end 0", 2000, 0, 1000, 2000, 0, -1, 1600},
      {"far in y, end 1", 2000, 0, 1000, 2000, 1, -1, 400},
      {"close in y", 2000, 0, 1000, 700, 0, -1, 1000},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Rebuild();
    Stoppage();
    UseRules(r.end);
    Player* p = Heading(1, r.x, r.y, r.px, r.py);
    p->SetHeading(100);
    p->speed_limit = ToFixed(40);
    p->speed = ToFixed(60);
    Refresh();
    p->GoToFaceoffAction();
    const std::int32_t three_q = ToFixed(30);
    if (r.heading >= 0) {
      EXPECT_EQ(p->desired_heading, r.heading);
      EXPECT_EQ(p->base_speed, three_q + 0x153333);
      EXPECT_EQ(p->burst_speed, 0x153333);
      continue;
    }
    game::RinkPolar aim;
    game::PolarFromTo(aim, ToFixed(r.x), ToFixed(r.y), ToFixed(r.aim_x), ToFixed(r.py));
    EXPECT_EQ(p->desired_heading, game::MaskHeading(aim.heading));
    EXPECT_EQ(p->target_facing, p->desired_heading);
    EXPECT_EQ(p->heading, game::MaskHeading(100 + (game::AngleDelta(100, aim.heading) >> 3)));
    const std::int32_t wanted = aim.length / 32 < three_q ? aim.length / 32 : three_q;
    EXPECT_EQ(p->base_speed, wanted);
    EXPECT_EQ(p->speed, wanted) << "faster than wanted: slowed at once";
    EXPECT_EQ(p->burst_speed, 0xA9999);
  }
}

TEST_F(FaceoffAction, PenalisedToTheBoxAndChangedToTheBench) {
  // A penalised player skates for the box. GoToBox sets a quarter of his speed limit, but
  // the steering that follows sets the speed again from the target, so the trip is made
  // at the steering's speed and this test does not hold the quarter.
  Stoppage();
  Player* p = Heading(1, 4500, -300, 0, 0);
  p->entry->state |= game::TeamRosterEntry::kMinor;
  p->speed_limit = ToFixed(40);
  Refresh();
  EXPECT_EQ(p->GoToFaceoffAction(), game::kRequestReachedBox) << "within 300 of (4700, -400)";
  EXPECT_EQ(p->target_x, ToFixed(4700));
  EXPECT_EQ(p->target_y, ToFixed(-400));
  p->SetPosition(ToFixed(4000), ToFixed(-400), 0);
  EXPECT_EQ(p->GoToFaceoffAction(), 1);

  // One to be changed skates for his door, except the penalty-shot taker.
  for (const int spot : {0, 5}) {
    SCOPED_TRACE(spot);
    Rebuild();
    Stoppage();
    gc().faceoff_spot = static_cast<std::uint16_t>(spot);
    Player* q = Heading(2, 0, 0, 0, 1000, 1);
    q->requests |= game::kRequestLeaveIce;
    Refresh();
    q->GoToFaceoffAction();
    const game::RinkVector door = game::BenchDoor(0, 2);
    EXPECT_EQ(q->target_x == door.x && q->target_y == door.y, spot == 0);
  }
  // Changed while waiting: back to the set-up, which takes him to the bench.
  Rebuild();
  Player* w = Skater(0, 3, 0, 0);
  w->requests = game::kRequestFaceoffDraw | game::kRequestLeaveIce;
  EXPECT_EQ(w->WingFaceoffAction(), 1);
  EXPECT_NE(w->requests & game::kRequestGoToFaceoff, 0u);
}

TEST_F(FaceoffAction, HoldingThePlaceEasesOnAndFacesThePuck) {
  Player* p = Skater(0, 1, 1000, 1000);
  p->target_x = ToFixed(1080);
  p->target_y = ToFixed(1008);
  p->speed = p->base_speed = ToFixed(3);
  PuckTo(1000, 3000);
  Refresh();
  p->HoldFaceoffSpot();
  EXPECT_EQ(p->x, ToFixed(1010));
  EXPECT_EQ(p->y, ToFixed(1001));
  EXPECT_EQ(p->prev_x, p->x);
  EXPECT_EQ(p->speed, 0);
  EXPECT_EQ(p->target_facing, 256);
  // Within 10 on both axes he stays put; a puck behind a goal line: face the dot.
  p->SetPosition(ToFixed(1075), ToFixed(1000), 0);
  PuckTo(0, 8700);
  gc().faceoff_x = ToFixed(1075);
  gc().faceoff_y = ToFixed(-1000);
  Refresh();
  p->HoldFaceoffSpot();
  EXPECT_EQ(p->x, ToFixed(1075));
  EXPECT_EQ(p->target_facing, 768);
}

// The taker draws only when square to the puck (a plain difference below 10, not
// wrapped) and ready; the computer as the clock shows under 0.25 s, never at a
// penalty shot, by a roll on half his puck control.
TEST_F(FaceoffAction, TheTakersDraw) {
  struct Row {
    const char* what;
    std::int32_t off;  // facing minus the heading to the puck
    std::int16_t state;
    int spot;
    std::int32_t clock;
    bool rolled;
    std::uint32_t word;
    bool draws;
  };
  const Row rows[] = {
      {"ready, roll 32 < 40", 0, game::AC_FACEOFF_READY_TO_DRAW, 0, 16383, true, 32, true},
      {"ready 9 off, roll 68 & 100 = 64", 9, game::AC_FACEOFF_READY_TO_DRAW, 0, 100, true, 68, false},
      {"10 off", 10, game::AC_FACEOFF_READY_TO_DRAW, 0, 100, false, 0, false},
      {"6 below a heading under 6: wrapped, far apart", -6, game::AC_FACEOFF_READY_TO_DRAW, 0, 100, false, 0, false},
      {"not in the ready stance", 0, game::AC_FACEOFF_PRE_READY_TO_DRAW, 0, 100, false, 0, false},
      {"a quarter second left", 0, game::AC_FACEOFF_READY_TO_DRAW, 0, 16384, false, 0, false},
      {"penalty shot", 0, game::AC_FACEOFF_READY_TO_DRAW, 5, 100, false, 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Rebuild();
    Stoppage();
    gc().faceoff_spot = static_cast<std::uint16_t>(r.spot);
    gc().stoppage_clock = new game::GameClock(r.clock, 0, game::kRealTimeRate);
    Player* p = Skater(0, 0, 0, 0);
    p->faceoff_role = 1;
    p->puck_control = 81;
    p->requests = game::kRequestFaceoffDraw;
    p->SetAnimState(r.state, 0, 1, 1.0f);
    PuckTo(1000, 12);  // almost straight along +x: a heading below 6
    Refresh();
    p->HoldFaceoffSpot();
    const std::int32_t to_puck = p->target_facing;
    ASSERT_LT(to_puck, 6);
    p->facing = game::MaskHeading(to_puck + r.off);
    ScriptedRandom words;
    if (r.rolled) words.Push(r.word);
    events->Clear();
    EXPECT_EQ(p->CentreFaceoffAction(), 1);
    events->Deliver();
    EXPECT_EQ(p->current_action == game::AC_FACEOFF_BACK_SWEEP, r.draws);
    EXPECT_EQ(p->action_word, r.draws ? 1 : 0);
    EXPECT_EQ(events->Count(core::kEvtFaceoffDraw), r.draws ? 1 : 0);
    if (r.draws) {
      const simtest::RecordedEvent* draw = events->Last(core::kEvtFaceoffDraw);
      ASSERT_NE(draw, nullptr);
      EXPECT_EQ(draw->value, 100);
    }
    EXPECT_EQ(words.left(), 0u);
  }
}

TEST_F(FaceoffAction, StanceChainAndTheWingersDraws) {
  struct Chain {
    std::int16_t ending;
    std::uint32_t word;
    std::int16_t next;
  };
  const Chain chain[] = {
      {game::AC_FACEOFF_BACK_SWEEP, 0, game::AC_FACEOFF_READY_TO_DRAW},
      {game::AC_FACEOFF_FIDGIT, 4, game::AC_FACEOFF_FIDGIT},  // (4 & 3) = 0: again
      {game::AC_FACEOFF_FIDGIT, 5, game::AC_FACEOFF_SECONDARY},
      {game::AC_FACEOFF_KNEES_TO_SECONDARY, 0, game::AC_FACEOFF_SECONDARY},
      {game::AC_FACEOFF_PRE_READY_TO_DRAW, 0, game::AC_FACEOFF_READY_TO_DRAW},
      {game::AC_FACEOFF_SECONDARY_TO_KNEES, 0, game::AC_FACEOFF_STICK_ON_KNEES},
      {game::AC_FACEOFF_DROP_STICK_ON_KNEES, 0, game::AC_FACEOFF_PRE_READY_TO_DRAW},
      {game::AC_FACEOFF_READY_TO_DRAW, 0, game::AC_FACEOFF_READY_TO_DRAW},
      {game::AC_FACEOFF_STICK_ON_KNEES, 0, game::AC_FACEOFF_STICK_ON_KNEES},
  };
  Player* p = Skater(0, 1, 0, 0);
  for (const Chain& c : chain) {
    p->SetAnimState(c.ending, 0, 1, 1.0f);
    ScriptedRandom words;
    if (c.ending == game::AC_FACEOFF_FIDGIT) words.Push(c.word);
    p->OnFaceoffAnim(game::kAnimStepEvent);
    EXPECT_EQ(p->current_action, c.ending) << "event frames are ignored";
    p->OnFaceoffAnim(game::kAnimStepEnded);
    EXPECT_EQ(p->current_action, c.next) << game::ActionCodeName(c.ending);
    EXPECT_EQ(words.left(), 0u);
  }
  // The wingers: from the secondary stance, (word & 7) >= 4 to the knees, else a
  // fidget; on the knees, (word & 7) < 3 back up.
  struct Wing {
    std::int16_t state;
    std::uint32_t word;
    std::int16_t next;
  };
  const Wing wings[] = {
      {game::AC_FACEOFF_SECONDARY, 4, game::AC_FACEOFF_SECONDARY_TO_KNEES},
      {game::AC_FACEOFF_SECONDARY, 11, game::AC_FACEOFF_FIDGIT},
      {game::AC_FACEOFF_STICK_ON_KNEES, 2, game::AC_FACEOFF_KNEES_TO_SECONDARY},
      {game::AC_FACEOFF_STICK_ON_KNEES, 3, game::AC_FACEOFF_STICK_ON_KNEES},
  };
  for (const Wing& w : wings) {
    p->requests = game::kRequestFaceoffDraw;
    p->SetAnimState(w.state, 0, 1, 1.0f);
    ScriptedRandom words{w.word};
    Refresh();
    EXPECT_EQ(p->WingFaceoffAction(), 1);
    EXPECT_EQ(p->current_action, w.next) << w.word;
  }
}

class BenchTrip : public FaceoffAction {
 protected:
  // A skater of side 0, slot 1, sent off, at whole-unit (x, y).
  Player* Leaving(std::int32_t x, std::int32_t y) {
    Player* p = Skater(0, 1, x, y);
    p->requests = game::kRequestLeaveIce;
    return p;
  }
  // Plays frames until the leaving skater starts to climb off, at most a minute, and
  // checks that he did so at his door; `from` names the starting point in failures.
  void ExpectClimbsOffAtHisDoor(Player* p, int side, int slot, const std::string& from) {
    for (int frames = 0; (p->requests & game::kRequestClimbOff) == 0 && frames < 1800; ++frames)
      MatchFrame(false);
    EXPECT_NE(p->requests & game::kRequestClimbOff, 0u)
        << from << " still at " << (p->x >> 16) << "," << (p->y >> 16);
    EXPECT_LT(game::Abs(p->y - game::BenchDoor(side, slot).y), ToFixed(1000)) << from;
  }
};

TEST_F(BenchTrip, DoorsByOnIceSlot) {
  struct Row {
    int side, slot;
    std::int32_t y;
  };
  const Row rows[] = {{0, 4, -2560}, {1, 0, 800}, {0, 0, -800}, {1, 5, 3000}};
  for (const Row& r : rows) {
    const game::RinkVector door = game::BenchDoor(r.side, r.slot);
    EXPECT_EQ(door.x, ToFixed(-4750));
    EXPECT_EQ(door.y, ToFixed(r.y)) << r.side << " " << r.slot;
  }
}

TEST_F(BenchTrip, AtTheDoorOffInPlayClimbingInAStoppage) {
  const game::RinkVector door = game::BenchDoor(0, 1);
  // A penalised player keeps his place: the request goes.
  Player* p = Leaving(0, 0);
  p->entry->state |= game::TeamRosterEntry::kMinor;
  EXPECT_EQ(p->GoToBenchAction(), 1);
  EXPECT_EQ(p->requests & game::kRequestLeaveIce, 0u);
  // Live play: 20 at the door.
  Rebuild();
  p = Leaving(-4750 + 299, -1240 - 299);
  Refresh();
  EXPECT_EQ(p->GoToBenchAction(), game::kRequestReachedBench);
  EXPECT_EQ(p->second_target_x, door.x);
  EXPECT_EQ(p->second_target_y, door.y);
  // A stoppage: over the boards.
  Rebuild();
  Stoppage();
  p = Leaving(-4600, -1300);
  p->speed = ToFixed(4);
  Refresh();
  EXPECT_EQ(p->GoToBenchAction(), 1);
  EXPECT_EQ(p->x, ToFixed(-4850));
  EXPECT_EQ(p->y, ToFixed(-1300));
  EXPECT_EQ(p->speed, 0);
  EXPECT_EQ(p->facing, 0);
  EXPECT_EQ(p->current_action, game::AC_CLIMB_OFF_ICE);
  EXPECT_NE(p->requests & game::kRequestClimbOff, 0u);
  // One who reached the boards beside his door (x past the door's, too far along to
  // be at it): at the bench all the same, off in live play, over the boards in a
  // stoppage, instead of skating on along the boards.
  for (const bool live : {true, false}) {
    SCOPED_TRACE(live ? "live, beside the door" : "stoppage, beside the door");
    Rebuild();
    if (!live) Stoppage();
    p = Leaving(-4800, game::FloorToWholeUnits(door.y) + 340);  // 340 along, past the 300 of the door
    Refresh();
    ASSERT_FALSE(p->NearSecondTarget());
    const std::int32_t result = p->GoToBenchAction();
    EXPECT_EQ(result == game::kRequestReachedBench, live);
    EXPECT_EQ((p->requests & game::kRequestClimbOff) != 0, !live);
  }
  // A goalie never climbs: off at his door even in a stoppage, and out of contacts.
  Rebuild();
  Stoppage();
  Player* g = Skater(0, 5, -4700, -3000);
  g->requests = game::kRequestLeaveIce;
  g->SetPosition(game::BenchDoor(0, 5).x, game::BenchDoor(0, 5).y, 0);
  Refresh();
  EXPECT_EQ(g->GoToBenchAction(), game::kRequestReachedBench);
  EXPECT_EQ(g->inactive, 1);
}

TEST_F(BenchTrip, OnTheWayInjuredAndTurnedToTheDoor) {
  // Injured: awkwardly, no burst, at his speed limit.
  Player* p = Leaving(0, 0);
  p->entry->state |= game::TeamRosterEntry::kInjured;
  p->burst_max = p->burst_max_puck = ToFixed(9);
  Refresh();
  EXPECT_EQ(p->GoToBenchAction(), 1);
  EXPECT_EQ(p->current_action, game::AC_SKATE_AWKWARDLY);
  EXPECT_EQ(p->burst_max, 0);
  EXPECT_EQ(p->burst_max_puck, 0);
  EXPECT_EQ(p->base_speed, p->speed_limit);
  EXPECT_EQ(p->target_facing, p->desired_heading);
  // Within 1000 of the door he turns to step through on his stick side.
  for (const std::uint8_t hand : {0, 1}) {
    Rebuild();
    p = Leaving(-4000, -1000);
    p->entry->handedness = hand;
    Refresh();
    p->GoToBenchAction();
    EXPECT_EQ(p->target_facing, hand == 0 ? 768 : 256);
  }
}

// A change called off while he already heads for his bench door (the coach picked
// his line again; his goalie recalled) sends him back to his faceoff place: left with
// the door as his target he stood at the boards, and the held faceoff waited for him.
TEST_F(BenchTrip, AChangeCalledOffOnTheWaySendsHimBackToHisFaceoffPlace) {
  Stoppage();
  gc().situation |= game::kSituationFaceoffHeld;
  gc().faceoff_x = gc().faceoff_y = 0;
  gc().faceoff_spot = 0;
  game::Team& team = *game::g_Teams[0];
  const game::RinkVector door = game::BenchDoor(0, 1);
  std::int32_t px = 0, py = 0;
  team.FaceoffPlace(game::kLeftWing, 0, 0, 0, px, py);
  Player* p = Heading(1, -4000, -1500, px >> 16, py >> 16);
  p->requests |= game::kRequestLeaveIce;
  Refresh();
  p->GoToFaceoffAction();
  ASSERT_EQ(p->target_x, door.x) << "on his way to the door";
  team.unit_kind = 4;
  team.forward_line = 0;
  team.lineup[25] = p->roster_index;  // the left wing of the first line: him again
  team.MarkPlayerForChange(1);
  EXPECT_EQ(p->requests & game::kRequestLeaveIce, 0u);
  EXPECT_EQ(p->target_x, px);
  EXPECT_EQ(p->target_y, py);

  Rebuild();
  Stoppage();
  gc().situation |= game::kSituationFaceoffHeld;
  gc().faceoff_x = gc().faceoff_y = 0;
  gc().faceoff_spot = 0;
  game::Team& again = *game::g_Teams[0];
  Player* g = Heading(game::kGoalieSlot, -4000, -3000, 0, -8200);
  g->requests |= game::kRequestLeaveIce;
  Refresh();
  g->GoToFaceoffAction();
  ASSERT_EQ(g->target_x, game::BenchDoor(0, game::kGoalieSlot).x);
  again.lineup[42] = g->roster_index;
  again.RecallGoalie();
  EXPECT_EQ(g->requests & game::kRequestLeaveIce, 0u);
  EXPECT_EQ(g->target_x, 0);
  EXPECT_EQ(g->target_y, ToFixed(-8200));
}

// Sent off in a stoppage from behind his own net, a slow-turning defenceman heads up
// the right side of the net for his door and grazes it. He slides along the net the
// way he was going: turned back along its side instead, he skated into the end boards,
// worked his way out, grazed the net again, and so for good while the faceoff waited.
TEST_F(BenchTrip, FromBehindHisOwnNetHeGoesRoundItToTheDoor) {
  struct Row {
    std::int32_t x, y, heading, speed;
  };
  const Row rows[] = {{1250, -9400, 340, 30}, {1350, -9500, 340, 20}, {1400, -9500, 360, 20}};
  for (const Row& r : rows) {
    Rebuild();
    Stoppage();
    Player* p = Skater(0, 4, r.x, r.y, r.heading);  // a defenceman: the door at y -2560
    p->requests = game::kRequestLeaveIce;
    p->speed = ToFixed(r.speed);
    p->speed_limit = p->speed_limit_puck = 3135871;  // 47.8 units a frame
    p->acceleration = 85800;                         // 1.3: a wide turn
    ExpectClimbsOffAtHisDoor(p, 0, 4, std::to_string(r.x) + "," + std::to_string(r.y));
  }
}

// Sent off in a stoppage while he skates fast along the end boards behind the net,
// away from his door: at full speed his turn was wider than the corner, the end boards
// turned him back each time he ran along them toward the net, the side boards sent him
// up again, and he went round that corner for good while the faceoff waited.
TEST_F(BenchTrip, FastAwayFromTheDoorBehindTheNetHeTurnsForIt) {
  struct Row {
    std::int32_t x, y, heading;
  };
  // Points of the loop he went round.
  const Row rows[] = {{2143, 9587, 1005}, {3882, 8592, 887}, {4338, 7837, 320}, {2496, 9567, 458}};
  for (const Row& r : rows) {
    Rebuild();
    Stoppage();
    Player* g = Skater(1, game::kGoalieSlot, 51, 8288);
    Player* p = Skater(1, 3, r.x, r.y, r.heading);  // a right wing: the door at y 2120
    p->requests = game::kRequestLeaveIce;
    p->speed_limit = p->speed_limit_puck = ToFixed(55);
    p->speed = p->base_speed = ToFixed(55);
    p->acceleration = 68640;  // 1.05, the slowest: a wide turn
    ExpectClimbsOffAtHisDoor(p, 1, 3, std::to_string(r.x) + "," + std::to_string(r.y));
    EXPECT_EQ(g->requests & game::kRequestLeaveIce, 0u);
  }
}

TEST_F(BenchTrip, ClimbOffHeldAtTheBoardsThenBehindThem) {
  Stoppage();
  Player* p = Skater(0, 1, -4700, -1240);
  p->requests = game::kRequestClimbOff | game::kRequestLeaveIce;
  // Not climbing yet: put against the boards.
  p->SetAnimState(game::AC_SKATE_FORWARD, 0, 1, 1.0f);
  p->speed = ToFixed(3);
  EXPECT_EQ(p->ClimbOffAction(), 1);
  EXPECT_EQ(p->x, ToFixed(-4900));
  EXPECT_EQ(p->speed, 0);
  // Climbing: 1 until the clip has ended, then 20; its end puts him on the bench.
  p->SetAnimState(game::AC_CLIMB_OFF_ICE, 0, 1, 1.0f);
  p->anim_controller->last_result = game::kAnimStepRunning;
  EXPECT_EQ(p->ClimbOffAction(), 1);
  p->OnClimbAnim(game::kAnimStepEnded);
  EXPECT_EQ(p->x, ToFixed(-5150));
  EXPECT_EQ(p->z, 0);
  p->anim_controller->last_result = game::kAnimStepEnded;
  EXPECT_EQ(p->ClimbOffAction(), game::kRequestReachedBench);
}

TEST_F(BenchTrip, ClimbOnWaitsThenStepsOntoTheIce) {
  Player* p = Skater(0, 1, -4950, -1240, 0);
  p->requests = game::kRequestClimbOn;
  p->SetAnimState(game::AC_CLIMB_ONTO_ICE, 0, 1, 1.0f);
  p->contact_count = 3;
  p->puck_lockout_timer = 100;
  p->start_flag = 0;
  EXPECT_EQ(p->ClimbOnAction(), 1);
  EXPECT_EQ(p->contact_count, 0);
  EXPECT_EQ(p->start_flag, 0u) << "held while his delay runs";
  p->puck_lockout_timer = 0;
  EXPECT_EQ(p->ClimbOnAction(), 1);
  EXPECT_EQ(p->start_flag, 1u);
  EXPECT_EQ(p->x, ToFixed(-4950));
  EXPECT_EQ(p->facing, 0) << "the boards' heading 512, turned";
  // The clip's end: 420 inside the boards, skating, the request gone.
  p->OnClimbAnim(game::kAnimStepEnded);
  EXPECT_EQ(p->requests & game::kRequestClimbOn, 0u);
  EXPECT_EQ(p->current_action, game::AC_SKATE_FORWARD);
  EXPECT_EQ(p->x, ToFixed(-4480));
  EXPECT_EQ(p->facing, 0);
}

TEST_F(BenchTrip, ClimbHeightByThePlayersHeight) {
  struct Row {
    std::uint32_t six_feet, inches;
    bool lifted;
    std::int32_t height;
  };
  const Row rows[] = {{0, 11, true, 25}, {1, 0, true, 30}, {1, 3, true, 45}, {1, 4, false, 0}, {1, 15, false, 0}};
  for (const Row& r : rows) {
    std::array<std::uint8_t, 68> bytes{};
    bytes[4 + 3] = static_cast<std::uint8_t>(r.inches << 2);  // word 1 bits 26-29
    bytes[8] = static_cast<std::uint8_t>(r.six_feet << 5);    // word 2 bit 5
    const game::GamePlayerRecord record(bytes.data());
    std::int32_t h = 77;
    EXPECT_EQ(game::ClimbHeight(record, h), r.lifted) << r.six_feet << "'" << r.inches;
    if (r.lifted) {
      EXPECT_EQ(h, ToFixed(r.height));
    }
  }
}

// A carrier to be changed passes forward on every eighth frame until he is within
// 3500 of the line up ice (y 4000 for end 0), where he winds up at once.
TEST_F(BenchTrip, ACarrierPlaysThePuckUpIceFirst) {
  struct Row {
    std::int32_t y;
    std::uint16_t frame;
    bool windup;
  };
  // The forward pass is looked for on every eighth frame only.
  const Row rows[] = {{400, 8, false}, {400, 9, false}, {400, 12, false}, {400, 16, false}, {501, 3, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.y << " frame " << r.frame);
    Rebuild();
    match->puck_zone = 2;  // onside for the home team up to 2800
    Player* p = Leaving(0, r.y);
    Skater(0, 2, 0, r.y + 1500);
    PuckTo(0, r.y);
    Take(p);
    gc().frame_counter = r.frame;
    Refresh();
    EXPECT_EQ(p->CarrierLineChangeAction(), 1);
    EXPECT_EQ(p->target_y, ToFixed(4000));
    EXPECT_EQ((p->requests & game::kRequestShotWindup) != 0, r.windup);
    if (!r.windup) {
      EXPECT_EQ(game::g_Puck->carrier == p, r.frame % 8 != 0) << "a pass on the frames divisible by 8 only";
    }
  }
}

}  // namespace
