// The puck's bounce off the boards: the mirrored heading, the speed lost by the angle
// of incidence, the board events by height, the tumble of a hard bounce and the wide
// shot it reports.
#include <gtest/gtest.h>

#include "core/event_catalogue.h"
#include "game/game_controller.h"
#include "game/rink.h"
#include "support/puck_scenario.h"

namespace {

using game::Puck;
using game::ToFixed;
using simtest::PuckScenario;
using simtest::ScriptedRandom;

class PuckBoards : public PuckScenario {
 protected:
  // The puck just past the +x side boards' contact line (4820 for radius 80).
  void AtSideBoards(std::int32_t heading, std::int32_t speed, std::int32_t z = 0) {
    PlacePuck(4830, 0, 0, speed, heading);
    puck().z = z;
    puck().pass_countdown = 1000;
  }
  static std::int32_t Loss(std::int32_t angle, std::int32_t whole_speed) {
    const std::int64_t k = angle <= 95 ? std::int64_t{58982} * angle / 95 : 58982;
    return static_cast<std::int32_t>(
        (k * game::SinTimes(static_cast<std::int16_t>(angle), static_cast<std::int16_t>(whole_speed))) >> 16);
  }
};

TEST_F(PuckBoards, SquareHitLosesNineTenthsOfItsSpeed) {
  AtSideBoards(0, ToFixed(100));
  EXPECT_EQ(puck().CheckBoards(80), 1);
  EXPECT_EQ(puck().x, ToFixed(4820));
  EXPECT_EQ(puck().heading, 512);
  EXPECT_EQ(puck().speed, ToFixed(100) - 58982 * 100);  // 10.0 and a hair
  EXPECT_EQ(puck().pass_countdown, 500);
  events->Deliver();
  ASSERT_EQ(events->Count(core::kEvtPuckBoardsLow), 1);
  EXPECT_EQ(events->Last(core::kEvtPuckBoardsLow)->value, 200);  // the loss's n >> 15
}

TEST_F(PuckBoards, ShallowHitsKeepMostOfTheirSpeed) {
  // 48 off the board (about 17 degrees): 0.9 * 48 / 95 of sin(17) of the speed, about 0.13.
  // The turn back is 96: a quarter of it is given back, and the loudness in 33..95 is
  // drawn at random from 96 up.
  {
    AtSideBoards(208, ToFixed(100));
    ScriptedRandom words{5};
    puck().blue_line_code = 3;
    puck().CheckBoards(80);
    EXPECT_EQ(puck().speed, ToFixed(100) - Loss(48, 100));
    EXPECT_NEAR(ToFixed(100) - puck().speed, 0.1316 * ToFixed(100), 0.002 * ToFixed(100));
    EXPECT_EQ(puck().heading, 304 - 24);
    EXPECT_EQ(puck().blue_line_code, 0);
    EXPECT_EQ(puck().pass_countdown, 1000);
    events->Deliver();
    ASSERT_EQ(events->Count(core::kEvtPuckBoardsLow), 1);
    EXPECT_EQ(events->Last(core::kEvtPuckBoardsLow)->value, 96 + 5);
  }
  // Exactly 45 degrees off the board (turn 256) is still no hard bounce: a quarter of
  // the turn is given back and the pass countdown runs on.
  events->Clear();
  AtSideBoards(128, ToFixed(100));
  puck().CheckBoards(80);
  EXPECT_EQ(puck().heading, 384 - 64);
  EXPECT_EQ(puck().pass_countdown, 1000);
  events->Deliver();
  EXPECT_EQ(events->Count(core::kEvtPuckBoardsLow), 1);
  // A glancing contact (turn 40) takes half the mirror turn and is silent.
  events->Clear();
  AtSideBoards(236, ToFixed(100));
  ScriptedRandom none;
  puck().CheckBoards(80);
  EXPECT_EQ(puck().heading, 276 - 20);
  EXPECT_EQ(puck().speed, ToFixed(100) - Loss(20, 100));
  EXPECT_EQ(none.draws(), 0);
  events->Deliver();
  EXPECT_EQ(events->events().size(), 0u);
}

TEST_F(PuckBoards, HardBounceEventByHeight) {
  struct Row {
    std::int32_t z;
    std::uint32_t type;
  };
  const Row rows[] = {{ToFixed(400), core::kEvtPuckBoardsHigh},
                      {ToFixed(400) - 1, core::kEvtPuckBoardsMiddle},
                      {ToFixed(100) + 1, core::kEvtPuckBoardsMiddle},
                      {ToFixed(100), core::kEvtPuckBoardsLow}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.z);
    events->Clear();
    AtSideBoards(0, ToFixed(100), r.z);
    puck().CheckBoards(80);
    events->Deliver();
    ASSERT_EQ(events->events().size(), 1u);
    EXPECT_EQ(static_cast<std::uint32_t>(events->events()[0].type), r.type);
  }
}

TEST_F(PuckBoards, FastHardBounceTumblesAndHalvesTheShot) {
  struct Row {
    std::int32_t speed, vertical;
    bool tumbles;
    std::int32_t vertical_after;
  };
  // 800.0 square on leaves at 80.0; 700.0 at 70.0, not above 74.0.
  const Row rows[] = {{ToFixed(800), 0, true, -858500},
                      {ToFixed(800), ToFixed(5) - 1, true, ToFixed(5) - 1 - 858500},
                      {ToFixed(800), ToFixed(6), true, 3},
                      {ToFixed(800), -ToFixed(2), true, 3},
                      {ToFixed(700), ToFixed(6), false, ToFixed(6)}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.speed + r.vertical);
    AtSideBoards(0, r.speed, ToFixed(50));
    puck().vertical_speed = r.vertical;
    puck().tumble_mode = 0;
    puck().shot_countdown = 3072;
    puck().CheckBoards(80);
    EXPECT_EQ(puck().vertical_speed, r.vertical_after);
    EXPECT_EQ(puck().tumble_mode, r.tumbles ? Puck::kSpinning : 0);
    EXPECT_EQ(puck().shot_countdown, r.tumbles ? 1536 : 3072);
    EXPECT_EQ(puck().pass_countdown, 500);
  }
  events->Deliver();
  EXPECT_EQ(events->Last(core::kEvtPuckBoardsLow)->value, 240);  // capped
}

TEST_F(PuckBoards, ShotWideOfTheNetIntoTheEndBoardsIsReported) {
  struct Row {
    const char* what;
    std::int32_t speed, touch_y, countdown;
    bool reported;
  };
  const Row rows[] = {
      {"shot from this half", ToFixed(800), ToFixed(7000), 3072, true},
      {"shot from the other half", ToFixed(800), -ToFixed(7000), 3072, false},
      {"touched behind the goal line", ToFixed(800), ToFixed(8700), 3072, false},
      {"no shot running", ToFixed(800), ToFixed(7000), 0, false},
      {"too slow to tumble", ToFixed(700), ToFixed(7000), 3072, false},
  };
  game::Player* goalie = Skater(1, 5, 0, 8200);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    events->Clear();
    goalie->move_kind = 55;
    gc().last_touch_y = r.touch_y;
    PlacePuck(1000, 9930, 0, r.speed, 256);
    puck().shot_countdown = static_cast<std::int16_t>(r.countdown);
    puck().shot_reported = false;
    puck().CheckBoards(80);
    EXPECT_EQ(puck().y, ToFixed(9920));
    EXPECT_EQ(puck().heading, 768);
    events->Deliver();
    EXPECT_EQ(events->Count(core::kEvtShotEnded), r.reported ? 1 : 0);
    EXPECT_EQ(goalie->move_kind, r.reported ? 0 : 55);
    if (r.reported) {
      EXPECT_EQ(events->Last(core::kEvtShotEnded)->team & 7, 0);  // kind 0
    }
  }
}

TEST_F(PuckBoards, CarriedPuckStopsAtAHardBounce) {
  game::Player* p = Skater(0, 2, 4700, 0, 0);
  AtSideBoards(0, ToFixed(100));
  Take(p);
  puck().pass_countdown = 1000;
  puck().CheckBoards(80);
  EXPECT_EQ(puck().heading, 512);
  EXPECT_EQ(puck().speed, ToFixed(100) - 58982 * 100);
  EXPECT_EQ(puck().pass_countdown, 1000);
  events->Deliver();
  EXPECT_EQ(events->events().size(), 0u);
}

}  // namespace
