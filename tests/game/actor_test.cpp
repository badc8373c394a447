// Actor motion (friction, gravity, landing, prediction, targets) and the board,
// corner and glass tests of CheckBoards.
#include <gtest/gtest.h>

#include "game/actor.h"
#include "support/sim_fixture.h"

namespace {

using game::ToFixed;
using simtest::SimFixture;
using simtest::TestPlayer;
using simtest::TestPuck;

class ActorMotion : public SimFixture {};

TEST_F(ActorMotion, FrictionOnlyOnTheIce) {
  TestPuck puck;
  puck.speed = ToFixed(10);
  puck.ApplyFriction(2);
  EXPECT_EQ(puck.speed, ToFixed(10) - 2 * 16824);
  puck.z = 1;
  puck.ApplyFriction(2);
  EXPECT_EQ(puck.speed, ToFixed(10) - 2 * 16824);
  puck.z = 0;
  puck.speed = 20000;
  puck.ApplyFriction(2);
  EXPECT_EQ(puck.speed, 0);
}

TEST_F(ActorMotion, LaunchedActorRisesAndLandsWithEvent110) {
  simtest::EventRecorder events;
  TestPuck puck;
  TestPlayer player(1, 2, 0, 0);
  player.controller_byte = 4;  // steered through settings slot 5
  for (game::Actor* actor : {static_cast<game::Actor*>(&puck), static_cast<game::Actor*>(&player)}) {
    events.Clear();
    actor->SetPosition(ToFixed(100), ToFixed(200), 0);
    actor->vertical_speed = ToFixed(20);
    std::int32_t peak = 0;
    int frames = 0;
    while (frames < 100) {
      actor->Move(2);
      ++frames;
      ASSERT_GE(actor->z, 0);
      peak = std::max(peak, actor->z);
      if (actor->z == 0) break;
    }
    events.Deliver();
    // 20.0 up and 2.227 per tick of gravity: nine frames of two ticks in the air.
    EXPECT_EQ(frames, 9) << actor->kind;
    EXPECT_GT(peak, ToFixed(80)) << actor->kind;
    EXPECT_EQ(actor->vertical_speed, 0) << actor->kind;
    ASSERT_EQ(events.Count(110), 1) << actor->kind;
    const simtest::RecordedEvent* landed = events.Last(110);
    // -1024400 >> 16: the vertical speed just before landing, in whole units per tick.
    EXPECT_EQ(static_cast<std::int16_t>(landed->value), -16) << actor->kind;
    EXPECT_EQ(landed->y, ToFixed(200)) << actor->kind;
    // Resting on the ice: no gravity, no further event.
    actor->Move(2);
    events.Deliver();
    EXPECT_EQ(actor->z, 0);
    EXPECT_EQ(actor->vertical_speed, 0);
    EXPECT_EQ(events.Count(110), 1);
  }
  // The player's landing names him as the first controller, nobody as the second.
  EXPECT_EQ(events.Last(110)->controller_a, 4);
  EXPECT_EQ(events.Last(110)->controller_b, 255);
}

TEST_F(ActorMotion, MoveAndStepFollowTheHeading) {
  game::Actor actor(game::kKindPuck);
  actor.SetHeading(0x400 + 256);  // masked to 256: along +y
  EXPECT_EQ(actor.heading, 256);
  EXPECT_EQ(actor.facing, 256);
  actor.speed = ToFixed(5);
  actor.Move(2);
  EXPECT_EQ(actor.x, 0);
  EXPECT_EQ(actor.y, ToFixed(10));
  actor.Step();
  EXPECT_EQ(actor.y, ToFixed(15));
}

TEST_F(ActorMotion, PredictPositionScalesOneRoundedTick) {
  game::Actor actor(game::kKindPlayer);
  actor.SetPosition(ToFixed(100), ToFixed(-200), 0);
  actor.SetHeading(100);
  actor.speed = 49152;  // 0.75: one whole unit per tick after rounding
  game::RinkVector out;
  actor.PredictPosition(out, 5);
  // Five single-tick vectors, not the vector of 3.75 (which rounds to 4 units).
  EXPECT_EQ(out.x, ToFixed(100) + 5 * 53581);
  EXPECT_EQ(out.y, ToFixed(-200) + 5 * 37736);
}

TEST_F(ActorMotion, MovingFigureTargets) {
  game::MovingFigure figure(game::kKindReferee, ToFixed(1000), ToFixed(2000));
  EXPECT_EQ(figure.x, ToFixed(1000));
  EXPECT_EQ(figure.prev_y, ToFixed(2000));
  EXPECT_EQ(figure.z, 0);
  EXPECT_TRUE(figure.NearTarget());
  struct Case {
    std::int32_t dx, dy;
    bool near, wide;
  };
  const Case cases[] = {
      {ToFixed(300) - 1, 0, true, true},     {ToFixed(300), 0, false, true},
      {0, -(ToFixed(300) - 1), true, true},  {0, ToFixed(-600) + 1, false, true},
      {ToFixed(600), 0, false, false},       {ToFixed(-599), ToFixed(599), false, true},
  };
  for (const Case& c : cases) {
    figure.target_x = figure.x + c.dx;
    figure.target_y = figure.y + c.dy;
    figure.second_target_x = figure.target_x;
    figure.second_target_y = figure.target_y;
    EXPECT_EQ(figure.NearTarget(), c.near) << c.dx << "," << c.dy;
    EXPECT_EQ(figure.NearSecondTarget(), c.near) << c.dx << "," << c.dy;
    EXPECT_EQ(figure.NearTargetWide(), c.wide) << c.dx << "," << c.dy;
  }
}

TEST_F(ActorMotion, ThinkNeedsABoundFigure) {
  static int calls = 0;
  calls = 0;
  game::Actor actor(game::kKindGoalNet);
  actor.SetThink([](game::Actor&) { ++calls; });
  actor.Think();
  EXPECT_EQ(calls, 0);  // no snapshot entry
  game::SnapshotEntry entry;
  actor.snapshot = &entry;
  actor.Think();
  EXPECT_EQ(calls, 0);  // entry without a figure
  entry.figure = 7;
  actor.Think();
  EXPECT_EQ(calls, 1);
}

class BoardCollision : public SimFixture {};

TEST_F(BoardCollision, StraightBoardsAndGlass) {
  struct Case {
    const char* name;
    bool player;
    int X, Y;
    std::int32_t z;
    int contact;
    int over;
    int cx, cy, tangent;
  };
  const Case cases[] = {
      {"+y end board", false, 0, 9950, 0, 1, 0, 0, 9920, 0},
      {"+y end board, clear of it", false, 0, 9920, 0, 0, 0, 0, 0, 0},
      {"+y end board at the glass height", false, 0, 9950, ToFixed(1200), 0, 1, 0, 0, 0},
      {"-y end board", false, 300, -9990, ToFixed(1199), 1, 0, 300, -9920, 0},
      {"-x bench section, over", false, -4850, 0, ToFixed(400), 0, 1, 0, 0, 0},
      {"-x bench section, below 336", false, -4850, 3947, ToFixed(336) - 1, 1, 0, -4820, 3947, 256},
      {"-x past the bench rebounds at 400", false, -4850, 4000, ToFixed(400), 1, 0, -4820, 4000, 256},
      {"-x at 800 goes over", false, -4850, -5000, ToFixed(800), 0, 1, 0, 0, 0},
      {"-x glass section", false, -4850, 6000, ToFixed(1199), 1, 0, -4820, 6000, 256},
      {"-x glass section, over", false, -4850, 6000, ToFixed(1200), 0, 1, 0, 0, 0},
      {"a player never goes over -x", true, -4850, 0, ToFixed(2000), 1, 0, -4500, 0, 256},
      {"+x below 800", false, 4850, 0, ToFixed(800) - 1, 1, 0, 4820, 0, 256},
      {"+x at 800, puck", false, 4850, 0, ToFixed(800), 0, 1, 0, 0, 0},
      {"+x at 800, player", true, 4850, 0, ToFixed(800), 0, 1, 0, 0, 0},
      {"+x glass section", false, 4850, -6000, ToFixed(1000), 1, 0, 4820, -6000, 256},
      {"+x glass section, over", true, 4850, 6000, ToFixed(1200), 0, 1, 0, 0, 0},
      {"centre ice", false, 0, 0, 0, 0, 0, 0, 0, 0},
      {"side lane, clear of the board", false, 4820, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    TestPuck puck;
    TestPlayer player(0, 1, 0, 0);
    game::Actor& a = c.player ? static_cast<game::Actor&>(player) : puck;
    a.SetPosition(ToFixed(c.X), ToFixed(c.Y), c.z);
    a.board_contact = 1;  // stale from an earlier frame
    const std::int32_t r = c.player ? 400 : 80;
    const std::int32_t result = a.CheckBoards(r);
    EXPECT_EQ(a.int_x, c.X) << c.name;
    EXPECT_EQ(a.int_y, c.Y) << c.name;
    EXPECT_EQ(a.board_contact, c.contact) << c.name;
    EXPECT_EQ(a.out_of_play, c.over) << c.name;
    EXPECT_EQ(result, c.contact) << c.name;  // OnCollision's count is returned on contact
    if (c.contact != 0) {
      EXPECT_EQ(a.contact_x, c.cx) << c.name;
      EXPECT_EQ(a.contact_y, c.cy) << c.name;
      EXPECT_EQ(a.board_tangent, c.tangent) << c.name;
    }
  }
}

// Open ice ends where a side board is one radius away and where the corners begin:
// the last unit inside touches nothing, the first one past it touches the board.
TEST_F(BoardCollision, OpenIceEndsAtTheSideBoardsAndTheCorners) {
  struct Case {
    int X, Y;
    int contact;
  };
  for (const bool is_player : {false, true}) {
    const int r = is_player ? 400 : 80;
    const Case cases[] = {
        {4900 - r, 0, 0},      {4901 - r, 0, 1},      {r - 4900, 0, 0},     {r - 4901, 0, 1},
        {4900 - r, 7199, 0},   {4901 - r, -7199, 1},  {r - 4900, -7199, 0}, {r - 4901, 7199, 1},
        {0, 7199, 0},          {0, 7200, 0},          {2099, -7200, 0},     {-2099, 7200, 0},
    };
    for (const Case& c : cases) {
      TestPuck puck;
      TestPlayer player(0, 1, 0, 0);
      game::Actor& a = is_player ? static_cast<game::Actor&>(player) : puck;
      a.SetPosition(ToFixed(c.X), ToFixed(c.Y), 0);
      a.board_contact = 1;  // stale from an earlier frame
      EXPECT_EQ(a.CheckBoards(r), c.contact) << "radius " << r << " at " << c.X << ", " << c.Y;
      EXPECT_EQ(a.board_contact, c.contact) << "radius " << r << " at " << c.X << ", " << c.Y;
      EXPECT_EQ(a.int_x, c.X);
      EXPECT_EQ(a.int_y, c.Y);
    }
  }
}

TEST_F(BoardCollision, OutOfPlayPuckFliesUntilItDropsOrLeavesTheBox) {
  struct Case {
    const char* name;
    int X, Y;
    std::int32_t z;
    bool handed_over;
  };
  const Case cases[] = {
      {"high inside the box", 6400, -11500, ToFixed(300), false},
      {"below 300", 0, 0, ToFixed(300) - 1, true},
      {"beyond x 6400", 6401, 0, ToFixed(1000), true},
      {"beyond y -11500", 0, -11501, ToFixed(1000), true},
  };
  for (const Case& c : cases) {
    out_of_play_calls.clear();
    TestPuck puck;
    puck.SetPosition(ToFixed(c.X), ToFixed(c.Y), c.z);
    puck.out_of_play = 1;
    EXPECT_EQ(puck.CheckBoards(80), 0) << c.name;
    EXPECT_EQ(puck.collisions, 0) << c.name;
    ASSERT_EQ(out_of_play_calls.size(), c.handed_over ? 1u : 0u) << c.name;
    if (c.handed_over) {
      EXPECT_EQ(out_of_play_calls[0], &puck) << c.name;
    }
  }
}

TEST_F(BoardCollision, CornersMirrorIntoOneQuadrant) {
  const game::CornerArcTables& arcs = game::GetCornerArcTables();
  const int ox = arcs.outer_x[128], oy = arcs.outer_y[128];
  EXPECT_EQ(ox, 4023);
  EXPECT_EQ(oy, 9123);
  // A point on each corner's diagonal, 1950 units along both axes from its centre
  // (rough length 2757), moving into the corner.
  struct Case {
    const char* name;
    int sx, sy;
    int heading;
    int contact;
    int tangent;
  };
  const Case cases[] = {
      {"+x +y diagonal", 1, 1, 128, 1, 384},
      {"-x +y diagonal", -1, 1, 384, 1, 128},
      {"-x -y diagonal", -1, -1, 640, 1, 384},
      {"+x -y diagonal", 1, -1, 896, 1, 128},
      // The moving-away filter, at its edges.
      {"+x +y 511", 1, 1, 511, 1, -1},
      {"+x +y 512", 1, 1, 512, 0, -1},
      {"+x +y 768", 1, 1, 768, 0, -1},
      {"+x +y 769", 1, 1, 769, 1, -1},
      {"-x +y 767", -1, 1, 767, 1, -1},
      {"-x +y 768", -1, 1, 768, 0, -1},
      {"-x +y 1023", -1, 1, 1023, 0, -1},
      {"-x -y 256", -1, -1, 256, 0, -1},
      {"-x -y 257", -1, -1, 257, 1, -1},
      {"-x -y 0", -1, -1, 0, 0, -1},
      {"+x -y 255", 1, -1, 255, 1, -1},
      {"+x -y 256", 1, -1, 256, 0, -1},
      {"+x -y 512", 1, -1, 512, 0, -1},
      {"+x -y 513", 1, -1, 513, 1, -1},
  };
  for (const Case& c : cases) {
    TestPuck puck;
    puck.SetPosition(ToFixed(c.sx * (2100 + 1950)), ToFixed(c.sy * (7200 + 1950)), 0);
    puck.SetHeading(c.heading);
    EXPECT_EQ(puck.CheckBoards(80), c.contact) << c.name;
    EXPECT_EQ(puck.board_contact, c.contact) << c.name;
    if (c.tangent >= 0) {
      EXPECT_EQ(puck.board_tangent, c.tangent) << c.name;
      EXPECT_EQ(puck.contact_x, c.sx * ox) << c.name;
      EXPECT_EQ(puck.contact_y, c.sy * oy) << c.name;
      EXPECT_EQ(puck.incoming_heading, 128) << c.name;
    }
  }
}

TEST_F(BoardCollision, CornerRadiusThresholdArcChoiceAndGlass) {
  // The rough length of (k, k) is 2709 for k = 1924 and 2721 for k = 1925; a radius
  // field of 79 puts the threshold at 2721 exactly.
  for (int k : {1924, 1925}) {
    TestPuck puck;
    puck.radius = 79;
    puck.SetPosition(ToFixed(2100 + k), ToFixed(7200 + k), 0);
    puck.SetHeading(128);
    EXPECT_EQ(puck.CheckBoards(80), k == 1925 ? 1 : 0) << k;
  }
  // A radius-400 actor takes its point from the inner arc.
  TestPlayer player(1, 2, ToFixed(-(2100 + 1700)), ToFixed(-(7200 + 1700)));
  player.SetHeading(640);
  EXPECT_EQ(player.CheckBoards(400), 1);
  EXPECT_EQ(player.contact_x, -game::GetCornerArcTables().inner_x[128]);
  EXPECT_EQ(player.contact_y, -game::GetCornerArcTables().inner_y[128]);
  // Over the glass in a corner.
  TestPuck high;
  high.SetPosition(ToFixed(2100 + 1950), ToFixed(-(7200 + 1950)), ToFixed(1200));
  high.SetHeading(896);
  EXPECT_EQ(high.CheckBoards(80), 0);
  EXPECT_EQ(high.out_of_play, 1);
  EXPECT_EQ(high.board_contact, 0);
}

// Facing out of a corner means no bounce, but an actor pushed past the arc (a skater
// pressed into the corner by another while he faces out of it) is set back on it,
// every corner alike; one still inside the arc, or above the glass, is left alone.
TEST_F(BoardCollision, PushedPastACornerArcWhileFacingOutIsSetBackOnIt) {
  const game::CornerArcTables& arcs = game::GetCornerArcTables();
  struct Case {
    const char* name;
    int X, Y, heading;
    std::int32_t z;
    bool set_back;
  };
  // (4901, -7670) is where a skater stood in a match, 440 past the inner arc; his
  // heading 384 points out of the +x -y corner.
  const Case cases[] = {
      {"+x -y, seen in a match", 4901, -7670, 384, 0, true},
      {"+x +y", 4901, 7670, 640, 0, true},
      {"-x +y", -4901, 7670, 896, 0, true},
      {"-x -y", -4901, -7670, 128, 0, true},
      {"inside the arc", 4300, -8000, 384, 0, false},
      {"above the glass", 4901, -7670, 384, ToFixed(1200), false},
  };
  for (const Case& c : cases) {
    TestPlayer player(0, 1, ToFixed(c.X), ToFixed(c.Y));
    player.z = c.z;
    player.SetHeading(c.heading);
    EXPECT_EQ(player.CheckBoards(400), 0) << c.name;
    EXPECT_EQ(player.board_contact, 0) << c.name;
    EXPECT_EQ(player.collisions, 0) << c.name;  // no bounce
    if (!c.set_back) {
      EXPECT_EQ(player.x, ToFixed(c.X)) << c.name;
      EXPECT_EQ(player.y, ToFixed(c.Y)) << c.name;
      continue;
    }
    const int sx = c.X > 0 ? 1 : -1, sy = c.Y > 0 ? 1 : -1;
    // The point's rough angle round the corner's centre, (2801, 470) mirrored, is arc
    // entry 26: (4469, 7581).
    EXPECT_EQ(arcs.inner_x[26], 4469);
    EXPECT_EQ(arcs.inner_y[26], 7581);
    EXPECT_EQ(player.x, ToFixed(sx * 4469)) << c.name;
    EXPECT_EQ(player.y, ToFixed(sy * 7581)) << c.name;
  }
}

TEST_F(BoardCollision, ArcTablesFollowTheirFormula) {
  const game::CornerArcTables& arcs = game::GetCornerArcTables();
  EXPECT_EQ(&arcs, &game::GetCornerArcTables());  // built once
  for (int i = 0; i < 256; ++i) {
    const auto h = static_cast<std::int16_t>(i);
    const auto c = static_cast<std::int16_t>(i + 256);
    EXPECT_EQ(arcs.inner_x[i], ((game::SinTimes(c, 2400) + 0x4000) >> 16) + 2100) << i;
    EXPECT_EQ(arcs.inner_y[i], ((game::SinTimes(h, 2400) + 0x4000) >> 16) + 7200) << i;
    EXPECT_EQ(arcs.outer_x[i], ((game::SinTimes(c, 2720) + 0x4000) >> 16) + 2100) << i;
    EXPECT_EQ(arcs.outer_y[i], ((game::SinTimes(h, 2720) + 0x4000) >> 16) + 7200) << i;
  }
  EXPECT_EQ(arcs.outer_x[0], 2100 + 2720);
  EXPECT_EQ(arcs.outer_y[0], 7200);
  EXPECT_EQ(arcs.inner_x[255], 2100 + 14);  // cos of heading 255 times 2400, rounded
  EXPECT_EQ(arcs.inner_y[255], 7200 + 2400);
}

}  // namespace
