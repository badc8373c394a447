// Skating: the move routine, the body turn, steering to a point and around the nets
// and goalies, the burst, backward skating, stopping, the carrier's dodge, the lean
// spring and the placing at the boards. Expected values are worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "game/action_codes.h"
#include "game/game_clock.h"
#include "game/game_controller.h"
#include "game/game_player_record.h"
#include "game/net_outline.h"
#include "game/player.h"
#include "game/team.h"
#include "support/sim_fixture.h"
#include "support/skater_scenario.h"

namespace {

using game::AngleDelta;
using game::Player;
using game::ToFixed;
using simtest::ScriptedRandom;

class SkaterMotion : public simtest::SkaterScenario {
 protected:
  // A skater at (x, y) in whole units with the given limits, nothing bursting.
  Player* At(int side, int slot, std::int32_t x, std::int32_t y, std::int32_t heading = 0) {
    game::g_FrameTicks = 2;  // a rebuilt match starts without ticks
    Player* p = Skater(side, slot, x, y, heading);
    p->speed_limit = ToFixed(40);
    p->burst_speed = 0;
    p->burst_max = p->burst_max_puck = ToFixed(100);
    return p;
  }
};

TEST_F(SkaterMotion, MoveBrakesOnATurnBackAndSnapsToTheNewHeading) {
  Player* p = At(0, 0, 0, 0, 0);
  p->SetAnimState(game::AC_STOP_RIGHT, 0, 1, 1.0f);
  p->motion_class = 11;
  p->speed = p->base_speed = ToFixed(10);
  p->desired_heading = 512;
  p->SkaterMove();
  EXPECT_EQ(p->speed, ToFixed(10) - ToFixed(11) / 2);  // 2.75 a tick for two ticks
  EXPECT_EQ(p->heading, 0);
  p->SkaterMove();
  EXPECT_EQ(p->speed, 0);
  EXPECT_EQ(p->heading, 512);
  EXPECT_EQ(p->current_action, game::AC_STAND_READY);
  EXPECT_EQ(p->motion_class, 0);
}

TEST_F(SkaterMotion, HumanCarvesAFixedTurnAndTheComputerBlends) {
  game::TeamController human;
  struct Row {
    bool human;
    std::uint32_t requests;
    bool carves;
  };
  for (const Row& r : {Row{true, 1, true}, Row{false, 1, false}, Row{true, game::kRequestFight, false}}) {
    Player* p = At(0, 0, 0, 0, 0);
    p->controller = r.human ? &human : nullptr;
    p->requests = r.requests;
    p->speed = ToFixed(25);
    p->base_speed = ToFixed(30);
    p->desired_heading = 100;
    p->SkaterMove();
    if (r.carves) {
      EXPECT_EQ(p->heading, 20);
      EXPECT_EQ(p->speed, ToFixed(25));
    } else {
      EXPECT_GT(p->heading, 0);
      EXPECT_NE(p->heading, 20);
      EXPECT_LT(p->heading, 100);
    }
    p->controller = nullptr;
    Rebuild();
  }
}

TEST_F(SkaterMotion, MoveCoastsWithoutATargetSpeedAndIsCappedAtTheLimitAndBurst) {
  Player* p = At(0, 0, 0, 0, 0);
  p->speed = ToFixed(10);
  p->base_speed = 0;
  p->desired_heading = 3;
  p->SkaterMove();
  EXPECT_EQ(p->speed, ToFixed(10) - 2 * 16824);  // the actor's friction for two ticks
  p->speed = p->base_speed = ToFixed(9);
  p->desired_heading = p->heading;
  p->speed_limit = ToFixed(5);
  p->burst_speed = ToFixed(1);
  p->SkaterMove();
  EXPECT_EQ(p->speed, ToFixed(6));
}

TEST_F(SkaterMotion, ClimbingOffKeepsTheHeightThroughTheMove) {
  for (const bool climbing : {true, false}) {
    Player* p = At(0, 0, 0, 0, 0);
    p->SetAnimState(climbing ? game::AC_CLIMB_OFF_ICE : game::AC_SKATE_FORWARD, 0, 1, 1.0f);
    p->z = ToFixed(30);
    p->vertical_speed = ToFixed(5);
    p->SkaterMove();
    if (climbing) {
      EXPECT_EQ(p->z, ToFixed(30));
      EXPECT_EQ(p->vertical_speed, 0);
    } else {
      EXPECT_NE(p->z, ToFixed(30));
    }
    Rebuild();
  }
}

TEST_F(SkaterMotion, TurnFacingAcceleratesThenSettlesOverSeveralFrames) {
  // r = (a * 2 * 200) >> 10 minus the rate, at most 6; the rate at most 24.
  const std::uint16_t left[] = {6, 18, 36, 60, 75, 84, 90, 93};
  Player* p = At(0, 0, 0, 0, 0);
  p->target_facing = 100;
  for (std::uint16_t f : left) {
    p->TurnFacing(2);
    EXPECT_EQ(p->facing, f);
  }
  Player* q = At(1, 0, 0, 1000, 0);
  q->target_facing = 924;  // the other way round
  for (std::uint16_t f : left) {
    q->TurnFacing(2);
    EXPECT_EQ(q->facing, (1024 - f) & 1023);
  }
}

TEST_F(SkaterMotion, SteeringToAFarTargetBehindTurnsAQuarterAtATime) {
  struct Row {
    std::int32_t tx, ty;
    std::uint8_t free_turn;
    std::int32_t low, high;  // the desired heading's range
  };
  const Row rows[] = {
      {-3000, -100, 0, 768, 768},  // far behind: a quarter turn the short way
      {-3000, 100, 0, 256, 256},
      {-3000, -100, 1, 512, 530},  // free to turn: straight at it
      {-1000, 0, 0, 512, 512},     // near: straight at it
  };
  for (const Row& r : rows) {
    Player* p = At(0, 0, 0, 0, 0);
    p->free_turn = r.free_turn;
    p->target_x = ToFixed(r.tx);
    p->target_y = ToFixed(r.ty);
    p->SteerToTarget();
    EXPECT_GE(p->desired_heading, r.low) << r.tx << "," << r.ty;
    EXPECT_LE(p->desired_heading, r.high) << r.tx << "," << r.ty;
    EXPECT_EQ(p->base_speed, p->speed_limit);  // distance / 4 is above the limit
    Rebuild();
  }
  Player* p = At(0, 0, 0, 0, 0);
  p->target_x = ToFixed(40);
  p->SteerToTarget();
  EXPECT_NEAR(p->base_speed, ToFixed(10), ToFixed(1));
}

TEST_F(SkaterMotion, SkirtGoalieBendsAroundTheGoalieOnBothSides) {
  struct Row {
    std::int32_t x, y;  // skater; the goalie stands at (0, y)
    std::uint16_t desired, expected;
  };
  const Row rows[] = {
      {300, -8400, 512, 306},  // not in front, heading -x: minus
      {-300, -8400, 0, 206},   // not in front, heading +x: plus
      {300, -8700, 512, 718},  // in front (below -8600), heading -x: plus
      {-300, -8700, 0, 818},   // in front, heading +x: minus
  };
  for (const Row& r : rows) {
    Player* g = At(0, game::kGoalieSlot, 0, r.y, 256);
    Player* p = At(0, 0, r.x, r.y, r.desired);
    ASSERT_TRUE(g->IsGoalie());
    Refresh();
    p->desired_heading = r.desired;
    p->SkirtGoalie();
    EXPECT_EQ(p->desired_heading, r.expected) << r.x << "," << r.y;
    Rebuild();
  }
  // Away from the goalie, nothing bends.
  At(0, game::kGoalieSlot, 0, -8400, 256);
  Player* p = At(0, 0, 2000, -8400, 512);
  Refresh();
  p->SkirtGoalie();
  EXPECT_EQ(p->desired_heading, 512);
}

TEST_F(SkaterMotion, BurstRisesForTwentyFramesThenHalvesAndDecaysWhenReleasedEarly) {
  Player* p = At(0, 0, 0, 0, 0);
  p->burst_max = ToFixed(200);
  for (int i = 1; i <= 20; ++i) {
    p->BurstOn();
    EXPECT_EQ(p->burst_speed, i * 0x87AE1);
  }
  p->BurstOn();
  EXPECT_EQ(p->burst_speed, ToFixed(100));
  p->BurstOff();
  EXPECT_EQ(p->burst_speed, 0);
  for (int i = 0; i < 5; ++i) p->BurstOn();
  p->BurstOff();
  EXPECT_EQ(p->burst_speed, 5 * 0x87AE1 - 0x87AE);
  EXPECT_EQ(p->burst_frames, 0);
  // The carrier's maximum caps him.
  p->burst_speed = 0;
  p->burst_max_puck = ToFixed(20);
  Take(p);
  for (int i = 0; i < 3; ++i) p->BurstOn();
  EXPECT_EQ(p->burst_speed, ToFixed(20));
}

TEST_F(SkaterMotion, FaceUpIceClampsTheFacingWithinAQuarterTurnOfUpIce) {
  struct Row {
    std::uint32_t end;
    std::uint16_t heading, facing;
    std::int32_t away;
  };
  const Row rows[] = {{0, 256, 384, 512}, {0, 768, 256, 0},   {0, 0, 384, 256},
                      {0, 600, 128, 168}, {1, 768, 640, 512}, {1, 256, 768, 0}};
  for (const Row& r : rows) {
    Player* p = At(0, 0, 0, 0, r.heading);
    p->team->end_flag = r.end;
    EXPECT_EQ(p->FaceUpIce(), r.away) << r.end << " " << r.heading;
    EXPECT_EQ(p->target_facing, r.facing) << r.end << " " << r.heading;
    Rebuild();
  }
}

TEST_F(SkaterMotion, TurnToBackwardsPicksTheTurnBySideAndOnlyOnce) {
  Player* p = At(0, 3, 0, 0, 256);
  p->desired_heading = 768;
  p->TurnToBackwards();
  EXPECT_EQ(p->skating_backwards, 1);
  EXPECT_EQ(p->current_action, game::AC_SKATE_180_RIGHT);
  EXPECT_EQ(p->motion_class, 17);
  p->facing = 300;
  p->TurnToBackwards();
  EXPECT_EQ(p->current_action, game::AC_SKATE_180_RIGHT);  // already backwards
  p->skating_backwards = 0;
  p->TurnToBackwards();
  EXPECT_EQ(p->current_action, game::AC_SKATE_180_LEFT);
  EXPECT_EQ(p->motion_class, 16);
}

TEST_F(SkaterMotion, DefenceTurnsBackwardsRetreatingAtEitherEnd) {
  struct Row {
    int side;
    std::int32_t y, puck_y;
    std::uint16_t heading;
    bool turns;
  };
  const Row rows[] = {
      {0, -2000, 2000, 768, true},   // end 0: back toward -y, puck up ice
      {0, -2000, 2000, 256, false},  // skating up ice
      {0, -5000, 2000, 768, false},  // too deep
      {1, 2000, -2000, 256, true},   // end 1 wants headings near 256
      {1, 2000, -2000, 768, false},
  };
  for (const Row& r : rows) {
    Player* p = At(r.side, 3, 0, r.y, r.heading);
    PuckTo(0, r.puck_y);
    Refresh();
    p->MaybeSkateBackwards();
    EXPECT_EQ(p->skating_backwards != 0, r.turns) << r.side << " " << r.heading;
    Rebuild();
  }
}

TEST_F(SkaterMotion, UpdateSkatingEndsBackwardSkatingDeepOrBehindThePuck) {
  struct Row {
    std::int32_t y, puck_y;
    bool keeps;
  };
  for (const Row& r : {Row{-3000, 0, true}, Row{-8200, -9000, false}, Row{-3000, -4300, false}}) {
    Player* p = At(0, 3, 0, r.y, 768);
    PuckTo(0, r.puck_y);
    p->skating_backwards = 1;
    p->target_x = p->x;
    p->target_y = p->y - ToFixed(500);
    Refresh();
    p->UpdateSkating();
    EXPECT_EQ(p->skating_backwards != 0, r.keeps) << r.y;
    if (r.keeps) {
      EXPECT_EQ(p->target_facing, 256);  // facing up ice, not along the way
    }
    Rebuild();
  }
}

TEST_F(SkaterMotion, StopAndFaceHasFourWaysToStop) {
  // The carrier faces the net he attacks.
  Player* c = At(0, 0, 0, 0, 0);
  Take(c);
  Refresh();
  c->speed = ToFixed(20);
  c->StopAndFace();
  EXPECT_EQ(c->target_facing, 256);
  Rebuild();
  // Slow: stand facing the puck.
  Player* p = At(0, 0, 0, 0, 0);
  PuckTo(-1000, 0);
  Refresh();
  p->speed = ToFixed(5);
  p->StopAndFace();
  EXPECT_EQ(p->target_facing, 512);
  EXPECT_EQ(p->base_speed, 0);
  EXPECT_EQ(p->current_action, game::AC_STAND_READY);
  // Backwards: stop backwards, unless still turning.
  p->speed = ToFixed(30);
  p->skating_backwards = 1;
  p->StopAndFace();
  EXPECT_EQ(p->current_action, game::AC_STOP_BACKWARDS);
  p->SetAnimState(game::AC_SKATE_180_LEFT, 0, 1, 1.0f);
  p->StopAndFace();
  EXPECT_EQ(p->current_action, game::AC_SKATE_180_LEFT);
  // Fast forward: turn about and stop.
  p->skating_backwards = 0;
  p->heading = 100;
  p->StopAndFace();
  EXPECT_EQ(p->desired_heading, 612);
  EXPECT_EQ(p->current_action, game::AC_STOP_RIGHT);
}

TEST_F(SkaterMotion, TheCarrierDodgesTheNearOrOncomingOpponent) {
  struct Row {
    std::int32_t ox, oy;
    std::uint16_t o_heading;
    std::uint16_t dodge;  // 999: unchanged
  };
  const Row rows[] = {
      {0, 500, 768, 0},       // near, dead ahead: delta 0 goes to heading - 256
      {-100, 500, 768, 0},    // near, slightly left (delta > 0): heading - 256
      {100, 500, 768, 512},   // near, slightly right (delta < 0): heading + 256
      {100, 1200, 768, 512},  // far and coming at him: e > delta
      {100, 1200, 256, 999},  // far and going away: no new heading
  };
  for (const Row& r : rows) {
    Player* c = At(0, 0, 0, 0, 256);
    Player* o = At(1, 0, r.ox, r.oy, r.o_heading);
    (void)o;
    Take(c);
    Refresh();
    c->dodge_heading = 999;
    const std::int32_t rating = static_cast<std::int32_t>(c->entry->record.Raw(game::GamePlayerRecord::R3)) + 40;
    ASSERT_GE(rating, 50);
    ASSERT_LE(rating, 81);
    {
      ScriptedRandom words{static_cast<std::uint32_t>(rating - 50)};  // k = rating: the long dodge
      c->ChooseDodge();
    }
    EXPECT_EQ(c->dodge_heading, r.dodge) << r.ox << "," << r.oy;
    EXPECT_EQ(c->dodge_timer, 8);
    {
      ScriptedRandom words{static_cast<std::uint32_t>(rating - 49)};  // k = rating + 1: the short one
      c->ChooseDodge();
    }
    EXPECT_EQ(c->dodge_timer, 2);
    Rebuild();
  }
  // Nobody near: nothing changes.
  Player* c = At(0, 0, 0, 0, 256);
  At(1, 0, 0, -500, 256);  // behind him
  Take(c);
  Refresh();
  c->ChooseDodge();
  EXPECT_EQ(c->dodge_timer, 0);
}

TEST_F(SkaterMotion, ADodgeNeverCarriesThePuckBackOverTheBlueLine) {
  struct Row {
    std::uint32_t end;
    std::int32_t y;
    std::uint16_t dodge;
    std::int32_t useful;
  };
  const Row rows[] = {{0, 2000, 768, 1},  {0, 4000, 768, 1},  {0, 3000, 768, 0}, {0, 3000, 0, 1},
                      {1, -3000, 256, 0}, {1, -3000, 768, 1}, {1, -2000, 256, 1}};
  for (const Row& r : rows) {
    Player* c = At(0, 0, 0, r.y, 256);
    c->team->end_flag = r.end;
    c->dodge_heading = r.dodge;
    EXPECT_EQ(c->DodgeStillUseful(), r.useful) << r.end << " " << r.y << " " << r.dodge;
    Rebuild();
  }
}

TEST_F(SkaterMotion, HermiteStepWorkedByHand) {
  // Halfway from 1 to 0: value 0.5, rate -1.5 (negative intermediates shift arithmetically).
  std::int32_t value = ToFixed(1), rate = 0;
  game::HermiteStep(value, rate, 0, 0, ToFixed(1) / 2);
  EXPECT_EQ(value, 32768);
  EXPECT_EQ(rate, -98304);
  // The lean spring: target = value, target rate 0, t = 0.15 (s = 38).
  Player* p = At(0, 0, 0, 0, 0);
  p->lean_value = ToFixed(2);
  p->lean_rate = ToFixed(1);
  p->SettleLean();
  EXPECT_EQ(p->lean_value, 138102);
  EXPECT_EQ(p->lean_rate, 30956);
}

TEST_F(SkaterMotion, PlaceAtBoardsPutsHimAgainstTheNearestBoards) {
  struct Row {
    std::int32_t x, y;
    std::int32_t px, py;
    std::uint16_t heading;
  };
  const std::int32_t off = ToFixed(420);
  const Row rows[] = {{4000, 100, ToFixed(4900) - off, ToFixed(100), 0},
                      {-4000, 100, -ToFixed(4900) + off, ToFixed(100), 512},
                      {100, 9000, ToFixed(100), ToFixed(10000) - off, 256},
                      {100, 0, ToFixed(100), -ToFixed(10000) + off, 768}};
  for (const Row& r : rows) {
    Player* p = At(0, 0, r.x, r.y, 100);
    p->z = ToFixed(10);
    p->PlaceAtBoards(-off);
    EXPECT_EQ(p->x, r.px);
    EXPECT_EQ(p->y, r.py);
    EXPECT_EQ(p->z, 0);
    EXPECT_EQ(p->heading, r.heading);
    EXPECT_EQ(p->facing, r.heading);
    Rebuild();
  }
  // Climbing off: the height stays and he turns about.
  Player* p = At(0, 0, 4000, 100, 100);
  p->SetAnimState(game::AC_CLIMB_OFF_ICE, 0, 1, 1.0f);
  p->z = ToFixed(10);
  p->PlaceAtBoards(-off);
  EXPECT_EQ(p->z, ToFixed(10));
  EXPECT_EQ(p->heading, 512);
}

class NetOutline : public SkaterMotion {};

TEST_F(NetOutline, TheBoxesStopOneUnitOutsideTheirLimits) {
  // Steering: r (behind the net line) in -320..1200 and |x| below 1000, aimed through the net.
  struct Row {
    std::int32_t x, y, ty;
    std::int32_t steers;
  };
  const Row rows[] = {
      {0, 8130, 9800, 1},   {0, 8129, 9800, 0},   {0, 9650, 7000, 1},   {0, 9651, 7000, 0},
      {0, -8130, -9800, 1}, {0, -8129, -9800, 0}, {0, -9650, -7000, 1}, {0, -9651, -7000, 0},
  };
  for (const Row& r : rows) {
    Player* p = At(0, 0, r.x, r.y, 0);
    p->target_x = 0;
    p->target_y = ToFixed(r.ty);
    EXPECT_EQ(p->SteerAroundNet(), r.steers) << r.y;
    Rebuild();
  }
  for (const std::int32_t x : {999, 1000}) {
    Player* p = At(0, 0, x, 9500, 0);
    p->target_x = 0;
    p->target_y = ToFixed(7000);
    EXPECT_EQ(p->SteerAroundNet(), x == 999 ? 1 : 0);
    Rebuild();
  }
  // Keeping out: r in -120..1080 and |x| below 1100, tested where the step ends. A
  // step right through the net from in front of it is caught only inside the box.
  for (const std::int32_t r : {1080, 1081}) {
    for (const int sign : {-1, 1}) {
      Player* p = At(0, 0, 0, 0, 0);
      p->prev_x = 0;
      p->prev_y = ToFixed(sign * (game::kNetLineY - 150));
      p->x = 0;
      p->y = ToFixed(sign * (game::kNetLineY + r));
      p->speed = 0;
      p->KeepOutOfNet();
      if (r == 1080)
        EXPECT_EQ(p->y, ToFixed(sign * (game::kNetLineY - 4))) << sign;  // out in front of the mouth
      else
        EXPECT_EQ(p->y, ToFixed(sign * (game::kNetLineY + r))) << sign;
      Rebuild();
    }
  }
}

TEST_F(NetOutline, SteeringFromBehindEitherNetGoesRoundOnTheSkatersSide) {
  struct Row {
    std::int32_t x, y, ty;
    std::uint16_t heading;
  };
  const Row rows[] = {
      {-300, -9500, -7000, 512},  // behind the -y net, left of centre: round by -x
      {300, -9500, -7000, 0},     // right of centre: by +x
      {-300, 9500, 7000, 512},    // the +y net: the same sides
      {300, 9500, 7000, 0},
  };
  for (const Row& r : rows) {
    Player* p = At(0, 0, r.x, r.y, 0);
    p->target_x = 0;
    p->target_y = ToFixed(r.ty);
    ASSERT_EQ(p->SteerAroundNet(), 1) << r.x << "," << r.y;
    EXPECT_EQ(p->desired_heading, r.heading) << r.x << "," << r.y;
    Rebuild();
  }
}

TEST_F(NetOutline, AStepIntoEachEdgeEndsFourUnitsOutsideIt) {
  for (const bool plus : {false, true}) {
    const auto& outline = plus ? game::kNetOutlinePlus : game::kNetOutlineMinus;
    const std::int32_t net_line = plus ? game::kNetLineY : -game::kNetLineY;
    for (int k = 0; k < game::kNetOutlineEdges; ++k) {
      const game::NetOutlineEdge& e = outline[static_cast<std::size_t>(k)];
      // The edge's middle in units, and its outward direction (the push is 4 units long).
      const std::int32_t mx = e.x1 + e.x2, my = e.y1 + e.y2 + net_line;
      const double nx = e.push_x / 262144.0, ny = e.push_y / 262144.0;
      Player* p = At(0, 0, 0, 0, 0);
      p->prev_x = ToFixed(mx) + static_cast<std::int32_t>(12 * nx * 65536);
      p->prev_y = ToFixed(my) + static_cast<std::int32_t>(12 * ny * 65536);
      p->x = ToFixed(mx) - static_cast<std::int32_t>(12 * nx * 65536);
      p->y = ToFixed(my) - static_cast<std::int32_t>(12 * ny * 65536);
      p->speed = 0;
      p->heading = 77;
      p->KeepOutOfNet();
      EXPECT_NEAR(p->x, ToFixed(mx) + e.push_x, ToFixed(3)) << (plus ? "+" : "-") << " edge " << k;
      EXPECT_NEAR(p->y, ToFixed(my) + e.push_y, ToFixed(3)) << (plus ? "+" : "-") << " edge " << k;
      EXPECT_EQ(p->heading, e.heading) << (plus ? "+" : "-") << " edge " << k;  // went in square: e > 0
      Rebuild();
    }
  }
}

// A frame's move can carry a skater a few units into the outline before the end of
// the frame puts him back. Steering from there would meet no edge and aim him through
// the net again, frame after frame; he steers from where the last frame left him.
TEST_F(NetOutline, SteeringFromJustInsideGoesRoundAsFromOutside) {
  // Beside the -y net's back, bound for the bench door up ice: round by the side, +y.
  for (const bool pushed_in : {false, true}) {
    Player* p = At(0, 0, 964, -8967, 441);
    if (pushed_in) p->SetPosition(ToFixed(959), ToFixed(-8965), 0);
    p->prev_x = ToFixed(964);
    p->prev_y = ToFixed(-8967);
    ASSERT_EQ(game::InsideNetOutline(959, -8965), true);
    p->target_x = ToFixed(-4900);
    p->target_y = ToFixed(-1000);
    ASSERT_EQ(p->SteerAroundNet(), 1) << pushed_in;
    EXPECT_EQ(p->desired_heading, 256) << pushed_in;
    Rebuild();
  }
}

// The frame whose play ends the period still runs its end-of-frame step: its moves ran.
TEST_F(NetOutline, ThePeriodsLastFrameStillKeepsSkatersOutOfTheNets) {
  game::GameController& g = gc();
  Player* p = At(0, 0, 0, 0, 0);
  p->SetPosition(ToFixed(959), ToFixed(-8965), 0);
  p->prev_x = ToFixed(964);
  p->prev_y = ToFixed(-8967);
  g.phase = game::GameController::kPlaying;
  g.situation = 1024;
  game::g_PeriodOver = 1;
  game::g_PeriodEndStage = 1;
  g.stoppage_clock = new game::GameClock(1, 0, game::kRealTimeRate);
  g.stoppage_clock->Start();
  g.stoppage_clock->Advance();
  g.PlayGamePost();
  ASSERT_NE(g.phase, game::GameController::kPlaying);
  g.AIEndFrame();
  EXPECT_FALSE(game::InsideNetOutline(game::QuarterUpToWholeUnits(p->x), game::QuarterUpToWholeUnits(p->y)));
  EXPECT_EQ(p->prev_x, p->x);
  // The next frame, out of play, leaves positions alone.
  p->SetPosition(ToFixed(959), ToFixed(-8965), 0);
  g.AIEndFrame();
  EXPECT_EQ(p->x, ToFixed(959));
}

// The net is solid from every side: whatever the step, it never ends inside. Steps are
// given at the +y end in 16.16 units and mirrored for the -y end.
TEST_F(NetOutline, NoStepEndsInsideFromBehindOrBeside) {
  struct Row {
    const char* what;
    std::int32_t prev_x, prev_y, x, y;
  };
  const Row rows[] = {
      // From a seeded match: sliding round the back corner, a step ends on the edge, the
      // next starts there and goes in.
      {"onto the back corner", 30487609, 608559131, 34796497, 607423463},
      {"on from the back corner", 34796497, 607423463, 39419351, 605958929},
      {"stands in the back", ToFixed(300), ToFixed(game::kNetLineY + 700), ToFixed(300),
       ToFixed(game::kNetLineY + 700)},
      {"stands in a side", ToFixed(-900), ToFixed(game::kNetLineY + 400), ToFixed(-900),
       ToFixed(game::kNetLineY + 400)},
      {"through the back", 0, ToFixed(game::kNetLineY + 900), 0, ToFixed(game::kNetLineY + 820)},
  };
  for (const Row& r : rows) {
    for (const int sign : {1, -1}) {
      Player* p = At(0, 0, 0, 0, 0);
      p->prev_x = r.prev_x;
      p->prev_y = sign * r.prev_y;
      p->x = r.x;
      p->y = sign * r.y;
      p->speed = 0;
      p->KeepOutOfNet();
      EXPECT_FALSE(game::InsideNetOutline(game::QuarterUpToWholeUnits(p->x), game::QuarterUpToWholeUnits(p->y)))
          << r.what << " at " << sign << ": " << p->x / 65536.0 << "," << p->y / 65536.0;
      // Put out by at most the outline's depth and 4 units: never thrown across the rink.
      EXPECT_LT(std::abs(p->x - r.x) + std::abs(p->y - sign * r.y), ToFixed(900)) << r.what;
      Rebuild();
    }
  }
  // A skater driven at the back of each net from behind and from the back corners,
  // 23 units a frame for 80 frames, never ends a frame inside.
  for (const int sign : {1, -1}) {
    for (const std::int32_t from_x : {-1300, -400, 0, 250, 1300}) {
      Player* p = At(0, 0, from_x, sign * (game::kNetLineY + 1300), 0);
      const double dx = -from_x, dy = sign * -1000.0, len = std::sqrt(dx * dx + dy * dy);
      for (int frame = 0; frame < 80; ++frame) {
        p->StorePrevious();
        p->x += static_cast<std::int32_t>(23 * 65536 * dx / len);
        p->y += static_cast<std::int32_t>(23 * 65536 * dy / len);
        p->speed = 0;
        p->KeepOutOfNet();
        ASSERT_FALSE(game::InsideNetOutline(game::QuarterUpToWholeUnits(p->x), game::QuarterUpToWholeUnits(p->y)))
            << "from " << from_x << " at " << sign << ", frame " << frame;
      }
      Rebuild();
    }
  }
}

TEST_F(NetOutline, AStepAlongTheBackEdgeStartsFromItsOwnStart) {
  Player* p = At(0, 0, 0, 0, 0);
  p->prev_x = -ToFixed(100);
  p->prev_y = ToFixed(-game::kNetLineY - 860);
  p->x = ToFixed(100);
  p->y = p->prev_y;
  p->speed = 0;
  p->KeepOutOfNet();
  EXPECT_EQ(p->x, -ToFixed(100));
  EXPECT_EQ(p->y, ToFixed(-game::kNetLineY - 864));
  EXPECT_EQ(p->heading, 0);  // on along the back the way he was going (the edge runs -x)
}

}  // namespace
