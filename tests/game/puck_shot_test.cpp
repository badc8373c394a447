// Shots leaving a stick, deflections off players and the tumble the presentation
// draws. Every random word is scripted; the expected spread, headings and speeds are
// worked out from the shooting rules.
#include <gtest/gtest.h>

#include <vector>

#include "core/event_catalogue.h"
#include "game/game_controller.h"
#include "game/object_registry.h"
#include "game/rink.h"
#include "support/puck_scenario.h"

namespace {

using game::Puck;
using game::ToFixed;
using simtest::PuckScenario;
using simtest::ScriptedRandom;

// Drives Shoot, DeflectOffPlayer and StartTumble directly and compares headings, speeds,
// countdowns and posted events with literal numbers. The fixture leaves a side-0 skater carrying
// the puck, and most tests walk a table of rows over that one setup, so a row has to restore
// whatever state it depends on. ScriptedRandom hands out its words in draw order; where left() is
// checked, the number of draws is part of the expectation. Positions and speeds are 16.16 fixed
// point, and headings run 1024 to a turn with 256 along +y.
std::uint32_t Word(std::int32_t v) { return static_cast<std::uint32_t>(v); }

class PuckShot : public PuckScenario {
 protected:
  // A side-0 carrier with the puck at (0, 1): the side-1 team defends that half.
  void SetUp() override {
    PuckScenario::SetUp();
    shooter = Skater(0, 0, 0, -150);
    // From y = 1, a target of (0, 3001) lies exactly 3000 units away at heading 256, and (3000, 1)
    // lies 3000 units away at heading 0. The tables below rely on this.
    PlacePuck(0, 1, 0, 0, 0);
    Take(shooter);
  }
  // Takes whole units and measures from where the puck is at the time of the call.
  std::uint16_t HeadingTowards(std::int32_t tx, std::int32_t ty) {
    game::RinkPolar p;
    game::PolarFromTo(p, puck().x, puck().y, ToFixed(tx), ToFixed(ty));
    return p.heading;
  }
  game::Player* shooter = nullptr;
};

// The third word's signed remainder by the spread width is taken off the heading on an even frame
// and added on an odd one. Accuracy 0 at 100.0 gives a width of 28 + 6 = 34, so 1003 leaves 17 and
// the shot goes to 256 - 17.
TEST_F(PuckShot, SpreadFollowsAccuracySpeedGoalieScreenAndAim) {
  struct Row {
    const char* what;
    std::int32_t accuracy, speed, tx, ty, facing;
    bool odd_frame, screen, sees, goalie;
    std::vector<std::uint32_t> words;  // r, vertical, e, then the extra-spread draws
    std::int32_t heading, value;
  };
  const std::int32_t k100 = ToFixed(100);
  // The same 1003 leaves a different turn as the width grows: 37 by 42 for the screened goalie, 41
  // by 74 across the rink. The long shot adds its extra 13 to 17, making 30.
  const Row rows[] = {
      {"accuracy 95: spread 5", 95, k100, 0, 3001, 256, false, false, false, true, {0, 0, 1003}, 256 - 3, 100},
      {"accuracy 89: spread 5", 89, k100, 0, 3001, 256, false, false, false, true, {0, 0, 1003}, 256 - 3, 100},
      {"accuracy 88: spread 6", 88, k100, 0, 3001, 256, false, false, false, true, {0, 0, 1003}, 256 - 1, 100},
      {"accuracy 0: 28 + 6", 0, k100, 0, 3001, 256, false, false, false, true, {0, 0, 1003}, 256 - 17, 75},
      {"accuracy 50 at 60: 15", 50, ToFixed(60), 0, 3001, 256, false, false, false, true, {0, 0, 1003}, 256 - 13, 100},
      {"accuracy 50 at 150.0: 17", 50, ToFixed(150), 0, 3001, 256, false, false, false, true, {0, 0, 1003}, 256, 126},
      {"accuracy 60, 200: 16", 60, ToFixed(200), 0, 3001, 256, false, false, false, true, {0, 0, 1003}, 256 - 11, 126},
      {"screened goalie: 34 + 8", 0, k100, 0, 3001, 256, false, true, false, true, {0, 0, 1003}, 256 - 37, 75},
      {"shooter sees the goalie", 0, k100, 0, 3001, 256, false, true, true, true, {0, 0, 1003}, 256 - 17, 75},
      {"no goalie in slot 5", 0, k100, 0, 3001, 256, false, true, false, false, {0, 0, 1003}, 256 - 17, 75},
      {"along the rink's width: +40", 0, k100, 3000, 1, 0, false, false, false, true, {0, 0, 1003}, 1024 - 41, 75},
      {"odd frame turns the other way", 0, k100, 0, 3001, 256, true, false, false, true, {0, 0, 1003}, 256 + 17, 75},
      {"negative remainder", 0, k100, 0, 3001, 256, false, false, false, true, {0, 0, Word(-1003)}, 256 + 17, 100},
      {"g + e = 14", 0, k100, 0, 3001, 256, false, false, false, true, {0, 0, 14}, 256 - 14, 100},
      {"g + e = 15", 0, k100, 0, 3001, 256, false, false, false, true, {0, 0, 15}, 256 - 15, 75},
      {"long shot adds 8 + 5", 0, k100, 0, 9001, 256, false, false, false, true, {0, 0, 1003, 1, 5}, 256 - 30, 75},
      {"long shot without extra", 0, k100, 0, 9001, 256, false, false, false, true, {0, 0, 1003, 8}, 256 - 17, 75},
  };
  game::Player* goalie = Skater(1, 5, 0, 8200);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    events->Clear();
    // After the row without a goalie he has to be created again, and the pointer refreshed before
    // requests is written through it.
    if (r.goalie && game::g_Teams[1]->on_ice[5] == nullptr) goalie = Skater(1, 5, 0, 8200);
    if (!r.goalie) game::g_Teams[1]->RemoveFromIce(5);
    if (r.goalie) goalie->requests = r.screen ? 0x400000 : 0;
    shooter->requests = r.sees ? 0x200 : 0;
    gc().frame_counter = r.odd_frame ? 7 : 8;
    ScriptedRandom words;
    for (std::uint32_t w : r.words) words.Push(w);
    puck().Shoot(ToFixed(r.tx), ToFixed(r.ty), 0, r.speed, r.accuracy, r.facing, 0);
    // A leftover word means a draw was skipped, such as the extra-spread draws of the 9000-unit
    // rows.
    EXPECT_EQ(words.left(), 0u);
    EXPECT_EQ(puck().heading, r.heading);
    events->Deliver();
    // Fatal on failure, because the next check dereferences Last.
    ASSERT_EQ(events->Count(core::kEvtPuckAction), 1);
    EXPECT_EQ(events->Last(core::kEvtPuckAction)->value, r.value);
  }
}

// The first word's signed remainder by 34 decides the shift: 8 gives 8 * 8 * 4 = 256, taking 100
// to 356 and -100 to -356. 42 also leaves 8 and moves a centred target to the positive side, while
// -8 is not above 7 and moves nothing.
TEST_F(PuckShot, WildDrawMovesTheTargetOutward) {
  struct Row {
    std::int32_t r_word, tx, moved_tx;
  };
  // Spread 34 (accuracy 0 at 100.0): a remainder above 7 moves the target x by r * r * 4.0.
  const Row rows[] = {{7, 100, 100}, {8, 100, 356}, {8, -100, -356}, {-8, 100, 100}, {33, 100, 4456}, {42, 0, 256}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.r_word);
    ScriptedRandom words{Word(r.r_word), 0, 0};
    puck().Shoot(ToFixed(r.tx), ToFixed(3001), 0, ToFixed(100), 0, 256, 0);
    // The third word is 0, so no spread turns the shot and its heading is exactly the line to the
    // shifted target.
    EXPECT_EQ(puck().heading, HeadingTowards(r.moved_tx, 3001));
  }
}

// The second word feeds the vertical speed: a flat shot gets 2 plus the draw, so 3 gives 5.0 and 7
// gives 9.0. A lifted shot that would rise too fast takes 30.0 plus a fourth draw instead.
TEST_F(PuckShot, VerticalSpeedOfLiftedAndFlatShots) {
  struct Row {
    const char* what;
    std::int32_t lift, speed;
    std::vector<std::uint32_t> words;
    std::int32_t vertical;
  };
  const Row rows[] = {
      // 3000 units at 100.0 take 30 ticks: 10 * 0.53 + 200.0 / 30 + 29189 * 30 - 3.0.
      {"lifted", ToFixed(200), ToFixed(100), {0, 10, 0}, 347340 + 436906 + 875670 - 196608},
      {"flat at a lift of 100.0", ToFixed(100), ToFixed(100), {0, 3, 0}, ToFixed(5)},
      {"flat", 0, ToFixed(100), {0, 7, 0}, ToFixed(9)},
      // 300 ticks of flight would need 131.3: capped to 30.0 + 5.
      {"capped at 37.0", ToFixed(200), ToFixed(10), {0, 0, 0, 5}, ToFixed(35)},
      // Slower than one whole unit a tick: the flight time is the distance itself.
      {"slow lob", ToFixed(200), ToFixed(1) / 2, {0, 0, 0, 2}, ToFixed(32)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ScriptedRandom words;
    for (std::uint32_t w : r.words) words.Push(w);
    puck().Shoot(0, ToFixed(3001), r.lift, r.speed, 0, 256, 0);
    // The capped rows script a fourth word, so an empty script also confirms that the cap was
    // reached.
    EXPECT_EQ(words.left(), 0u);
    EXPECT_EQ(puck().vertical_speed, r.vertical);
    EXPECT_EQ(puck().speed, r.speed);
  }
}

// The limit is measured from facing less aim_offset. From 0, an aim at 384 stops at 256; one at
// 640 is 384 the other way and stops at -256, which is 768.
TEST_F(PuckShot, HeadingStaysWithinAQuarterTurnOfTheAim) {
  struct Row {
    std::int32_t tx, ty, facing, aim_offset, heading;
  };
  const Row rows[] = {
      {-1000, 1001, 0, 0, 256},    // aimed at 384
      {-1000, -999, 0, 0, 768},    // aimed at 640
      {-1000, 1001, 64, 64, 256},  // facing less the aim offset
      {0, 3001, 0, 0, 256},        // exactly a quarter turn
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.tx * 10 + r.ty);
    // Zero words give no target shift and no spread, so the limit alone can alter the heading.
    ScriptedRandom words{0, 0, 0};
    puck().Shoot(ToFixed(r.tx), ToFixed(r.ty), 0, ToFixed(50), 95, r.facing, r.aim_offset);
    EXPECT_EQ(puck().heading, r.heading);
  }
}

TEST_F(PuckShot, ShotStartsItsCountdownAndReportsTheShooterSide) {
  game::Player* away = Skater(1, 1, 300, 500);
  Take(away);
  puck().x = ToFixed(300);
  // Differs from the skater's y of 500, so the recorded origin is shown to be the puck's position.
  puck().y = ToFixed(700);
  ScriptedRandom words{0, 0, 0, 0};  // a long shot draws for extra spread
  puck().Shoot(0, ToFixed(-8600), 0, ToFixed(100), 95, 768, 0);
  EXPECT_EQ(puck().shot_countdown, 3072);
  EXPECT_EQ(puck().shot_origin_x, ToFixed(300));
  EXPECT_EQ(puck().shot_origin_y, ToFixed(700));
  EXPECT_EQ(game::g_LastShotSpeed, 52);  // 100 * 100 / 190
  events->Deliver();
  EXPECT_EQ(events->Last(core::kEvtPuckAction)->flags & 1, 1);
}

// A block is an opponent's touch while a shot is running: the heading turns back from 768 to near
// 256 and a quarter of the speed is left, 80 to 20. Other touches let the puck carry on and draw
// further words for speed and height. The first word less 63 turns the heading, 73 giving +10 and
// 0 giving -63.
TEST_F(PuckShot, DeflectionOffAPlayer) {
  struct Row {
    const char* what;
    int side;
    bool shot, goalie, tumble;
    std::vector<std::uint32_t> words;
    std::int32_t heading, speed, vertical;
  };
  // The puck at (0, 5400) moving -y at 80.0 with 5.0 upward; the player at (0, 5000).
  // The side-1 team defends that half, with or without its goalie on the ice.
  const Row rows[] = {
      {"blocked shot", 1, true, false, false, {73}, 256 + 10, ToFixed(20), ToFixed(5)},
      {"blocked shot, goalie on", 1, true, true, false, {73}, 256 + 10, ToFixed(20), ToFixed(5)},
      {"team-mate's touch", 0, true, false, false, {0, 3, 4}, 768 - 63, ToFixed(40), ToFixed(20)},
      {"negative odd word", 0, true, false, false, {73, Word(-3), 1}, 768 + 10, ToFixed(60), -ToFixed(5)},
      {"no shot: not a block", 1, false, false, false, {0, 3, 4}, 768 - 63, ToFixed(40), ToFixed(20)},
      // High stick: flips up 16 * 53 / 100 = 8.0, and above 300.0 half again as fast
      // and five times as high.
      {"raised stick", 0, true, false, true, {73, 4, 4, 4}, 768 + 10, ToFixed(60), ToFixed(40)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    game::Team& team = *game::g_Teams[r.side];
    // Slot 3 is filled once for each side and its player reused by later rows.
    game::Player* p = team.on_ice[3] != nullptr ? team.on_ice[3] : Skater(r.side, 3, 0, 5000);
    if (r.goalie && game::g_Teams[1]->on_ice[5] == nullptr) Skater(1, 5, 0, 8200);
    if (!r.goalie) game::g_Teams[1]->RemoveFromIce(5);
    p->requests = r.tumble ? 0x800 : 0;
    puck().SetCarrier(nullptr, nullptr);
    // 350 is above the 300.0 where a flip is boosted: 40.0 * 1.5 = 60.0 along the ice, 8.0 * 5 =
    // 40.0 upward.
    PlacePuck(0, 5400, r.tumble ? 350 : 0, ToFixed(80), 768);
    puck().vertical_speed = ToFixed(5);
    puck().shot_countdown = r.shot ? 3072 : 0;
    puck().pass_countdown = 500;
    game::g_ObjectRegistry->Update();
    ScriptedRandom words;
    for (std::uint32_t w : r.words) words.Push(w);
    puck().DeflectOffPlayer(p);
    EXPECT_EQ(words.left(), 0u);
    EXPECT_EQ(puck().heading, r.heading);
    EXPECT_EQ(puck().speed, r.speed);
    EXPECT_EQ(puck().base_speed, r.tumble ? ToFixed(40) : r.speed);  // before the flip's extra speed
    EXPECT_EQ(puck().vertical_speed, r.vertical);
    EXPECT_EQ(puck().shot_countdown, r.shot ? 1536 : 0);
    // The number of words tells the kind of touch: a block draws one and cancels the pass
    // countdown, other touches leave it at 500.
    EXPECT_EQ(puck().pass_countdown, r.words.size() == 1 ? 0 : 500);
    EXPECT_EQ(puck().deflection_countdown, 3072);
    // The y recorded is the puck's at contact, not the player's 5000.
    EXPECT_EQ(gc().out_of_play_y, ToFixed(5400));
    EXPECT_EQ(gc().out_of_play_team, r.side);
    EXPECT_EQ(gc().last_touch_team, 0);  // the shooter's release, unchanged
    EXPECT_EQ(p->puck_lockout_timer, 819);
    if (r.tumble) {
      EXPECT_NE(puck().tumble_mode, 0);
    }
  }
}

// With no axis argument the heading chooses: near a rink axis the puck spins about axis 2, on a
// diagonal it tumbles about axis 1, changing over between 86 and 87 and between 214 and 215. A
// nonzero argument gives a tumble about that axis, even at 256.
TEST_F(PuckShot, StartTumbleByHeading) {
  struct Row {
    std::int32_t heading, axis_argument, mode, axis;
  };
  const Row rows[] = {
      {256, 0, Puck::kSpinning, 2}, {768, 0, Puck::kSpinning, 2}, {214, 0, Puck::kTumbling, 1},
      {215, 0, Puck::kSpinning, 2}, {87, 0, Puck::kTumbling, 1},  {86, 0, Puck::kSpinning, 2},
      {0, 0, Puck::kSpinning, 2},   {600, 0, Puck::kTumbling, 1}, {256, 2, Puck::kTumbling, 2},
      {100, 2, Puck::kTumbling, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.heading);
    puck().heading = static_cast<std::uint16_t>(r.heading);
    // Hidden is set again for each row, so the last check shows that StartTumble itself reveals
    // the puck.
    puck().state = Puck::kFree | Puck::kHidden;
    // Using the heading as frame count covers both parities: 215 and 87 expect 1, the even rows 0.
    gc().frame_counter = static_cast<std::uint16_t>(r.heading);
    puck().StartTumble(r.axis_argument);
    EXPECT_EQ(puck().tumble_mode, r.mode);
    EXPECT_EQ(puck().tumble_axis, r.axis);
    EXPECT_EQ(puck().parity, r.heading & 1);
    EXPECT_FALSE(puck().IsHidden());
  }
}

}  // namespace
