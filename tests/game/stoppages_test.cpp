// The faceoff spots stoppages choose, the draw that resumes play, and the
// controller's side of fights.
#include <gtest/gtest.h>

#include <utility>

#include "core/event_catalogue.h"
#include "game/game_controller.h"
#include "support/puck_scenario.h"

namespace {

using game::ToFixed;
using simtest::PuckScenario;
using simtest::ScriptedRandom;

class Faceoff : public PuckScenario {};

TEST_F(Faceoff, ChooseStoppageSpotByPuckAndEndFlag) {
  struct Row {
    std::uint8_t end;
    std::int32_t puck_x, y;
    std::int32_t dot_x, dot_y;
    std::uint16_t spot;
  };
  const Row rows[] = {
      {0, 100, 2801, 2400, 2200, 3},    {1, 100, 2801, 2400, 3400, 3},   {1, -100, 5701, -2400, 6000, 2},
      {1, -100, 5700, -2400, 3400, 3},  {0, 0, 9000, -2400, 2200, 3},    {1, 0, -2801, -2400, -2200, 4},
      {0, 1, -2801, 2400, -3400, 4},    {0, 1, -5701, 2400, -6000, 1},   {0, 1, -5700, 2400, -3400, 4},
      {0, 1, 2800, 2400, 2200, 3},      {1, 1, 0, 2400, -2200, 4},       {0, -1, -2800, -2400, -2200, 4},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.y * 10 + r.end);
    gc().stoppage_end_flag = r.end;
    puck().x = ToFixed(r.puck_x);
    gc().ChooseStoppageSpot(ToFixed(r.y));
    EXPECT_EQ(gc().faceoff_x, ToFixed(r.dot_x));
    EXPECT_EQ(gc().faceoff_y, ToFixed(r.dot_y));
    EXPECT_EQ(gc().faceoff_spot, r.spot);
  }
}

TEST_F(Faceoff, PenaltyShotIsTakenFromCentreIce) {
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    game::Team& shooting = *game::g_Teams[side];
    game::Team& defending = *game::g_Teams[1 - side];
    shooting.end_flag = static_cast<std::uint32_t>(side);
    defending.end_flag = static_cast<std::uint32_t>(1 - side);
    defending.goalie_state = 3;
    gc().penalty_shot_side = static_cast<std::uint8_t>(side);
    gc().penalty_shot_slot = 2;
    gc().faceoff_x = gc().faceoff_y = ToFixed(5);
    gc().ChooseStoppageSpot(ToFixed(7000));
    EXPECT_EQ(gc().faceoff_x | gc().faceoff_y, 0);
    EXPECT_EQ(gc().faceoff_spot, side == 0 ? 5 : 6);
    EXPECT_EQ(shooting.shooter_slot, 2);
    EXPECT_EQ(gc().stoppage_end_flag, side);
    EXPECT_EQ(defending.goalie_state, 0);
  }
}

TEST_F(Faceoff, DelayedPullIsRecalledAtTheStoppage) {
  game::g_Teams[1]->delayed_pull = 1;
  game::g_Teams[1]->goalie_state = 2;
  game::g_Teams[0]->goalie_state = 2;
  gc().ChooseStoppageSpot(0);
  EXPECT_EQ(game::g_Teams[1]->goalie_state, 0);
  EXPECT_EQ(game::g_Teams[0]->goalie_state, 2);
}

TEST_F(Faceoff, NeutralAndZoneSpots) {
  // An injured player at y = 3000 is faced off at 3300 on his side (the zone spot of
  // the mirrored y); at y = 2000 at the neutral 2300.
  gc().ZoneSpotOppositeSide(ToFixed(-10), -ToFixed(3000));
  EXPECT_EQ(gc().faceoff_x, -ToFixed(2400));
  EXPECT_EQ(gc().faceoff_y, ToFixed(3300));
  EXPECT_EQ(gc().faceoff_spot, 3);
  gc().ZoneSpotOppositeSide(0, ToFixed(3000));
  EXPECT_EQ(gc().faceoff_y, -ToFixed(3300));
  EXPECT_EQ(gc().faceoff_spot, 4);
  gc().NeutralSpotOnPuckSide(ToFixed(10), ToFixed(2000));
  EXPECT_EQ(gc().faceoff_x, ToFixed(2400));
  EXPECT_EQ(gc().faceoff_y, ToFixed(2300));
  EXPECT_EQ(gc().faceoff_spot, 3);
  gc().NeutralSpotOnPuckSide(-1, -1);
  EXPECT_EQ(gc().faceoff_x, -ToFixed(2400));
  EXPECT_EQ(gc().faceoff_y, -ToFixed(2300));
  EXPECT_EQ(gc().faceoff_spot, 4);
}

TEST_F(Faceoff, ResolveFaceoffResumesPlay) {
  struct Row {
    bool home, away;
    std::int32_t home_control, away_control;
    int draws;
  };
  // Equal strengths (or nobody on either side) take one random bit; otherwise none.
  // Outside the draw a taker with work word 6 set has strength puck control / 16.
  const Row rows[] = {{true, true, 80, 50, 0},
                      {true, true, 50, 50, 1},
                      {true, false, 50, 50, 0},
                      {false, true, 50, 50, 0},
                      {false, false, 50, 50, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.home * 10 + r.away + r.home_control);
    game::g_Teams[0]->ClearIce();
    game::g_Teams[1]->ClearIce();
    game::Player* home = r.home ? Skater(0, 0, 0, -100) : nullptr;
    game::Player* away = r.away ? Skater(1, 0, 0, 100) : nullptr;
    for (auto [p, control] : {std::pair{home, r.home_control}, std::pair{away, r.away_control}}) {
      if (p == nullptr) continue;
      p->puck_control = control;
      p->work6 = 1;
    }
    events->Clear();
    gc().situation = 2;
    gc().penalty_shot_side = 0;
    gc().penalty_shot_slot = 3;
    puck().tumble_mode = game::Puck::kSpinning;
    game::g_PeriodClock->Set(ToFixed(700), 0, game::kGameTimeRate);
    ScriptedRandom words{1};
    gc().ResolveFaceoff();
    EXPECT_EQ(words.draws(), r.draws);
    EXPECT_EQ(gc().situation, 1);
    EXPECT_EQ(gc().penalty_shot_side, 255);
    EXPECT_EQ(gc().penalty_shot_slot, 255);
    EXPECT_EQ(gc().clock_at_faceoff, ToFixed(700));
    EXPECT_EQ(puck().tumble_mode, game::Puck::kTumbleFlat);
    if (home != nullptr) {
      EXPECT_EQ(home->timer2, 2252);
      EXPECT_EQ(home->work6, 0);
    }
    if (away != nullptr) {
      EXPECT_EQ(away->timer2, 2252);
    }
    events->Deliver();
    EXPECT_EQ(events->Count(core::kEvtFaceoffResolved), 1);
  }
}

TEST_F(Faceoff, PuckOutOfPlayAndInjuryStops) {
  struct Row {
    std::uint16_t situation;
    std::uint8_t penalty_pending;
    std::uint16_t after;
    int posted;
  };
  const Row rows[] = {{1, 0, 512, 1}, {1, 1, 512, 0}, {2, 0, 2, 0}, {2 | 4096, 0, 2 | 4096, 0}, {32, 0, 32, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.situation);
    events->Clear();
    gc().situation = r.situation;
    gc().penalty_pending = r.penalty_pending;
    PlacePuck(0, 0, 0, ToFixed(40), 0);
    gc().PuckOutOfPlay();
    EXPECT_EQ(gc().situation, r.after);
    EXPECT_EQ(puck().speed, r.situation & 2 ? ToFixed(40) : 0);
    events->Deliver();
    EXPECT_EQ(events->Count(core::kEvtPuckOutOfPlay), r.posted);
  }
  game::Player* p = Skater(0, 1, 1200, -3400);
  gc().FreezePuckAt(*p);
  EXPECT_EQ(gc().situation, 8);
  EXPECT_EQ(gc().stoppage_x, ToFixed(1200));
  EXPECT_EQ(gc().stoppage_y, ToFixed(-3400));
}

class FightControl : public PuckScenario {};

TEST_F(FightControl, ResetFightsByOption) {
  for (std::uint8_t option : {0, 1}) {
    setup->fighting = option;
    gc().fights[2].centre_x = ToFixed(5);
    gc().fight_counter = 9;
    gc().ResetFights();
    EXPECT_EQ(gc().fights_allowed, option);
    EXPECT_EQ(gc().fight_counter, 0);
    EXPECT_EQ(gc().fights[2].centre_x, 0);
  }
}

TEST_F(FightControl, FirstFightStopsPlayAtItsCentre) {
  game::Player* home = Skater(0, 3, 4000, 100);
  game::Player* away = Skater(1, 3, 3800, 300);
  PlacePuck(-500, 900, 0, ToFixed(30), 0);
  gc().fights_allowed = 1;
  {
    ScriptedRandom words{4};  // low bits clear: fights stay allowed
    gc().StartFight(away, home);
  }
  EXPECT_EQ(gc().fight_started, 1);
  EXPECT_EQ(gc().fights_allowed, 1);
  EXPECT_EQ(gc().fights[0].home, home);
  EXPECT_EQ(gc().fights[0].away, away);
  // The midpoint (3900, 200) is too near the boards: in by an eighth of the x sum.
  EXPECT_EQ(gc().fights[0].centre_x, ToFixed(3900) - ToFixed(7800) / 8);
  EXPECT_EQ(gc().fights[0].centre_y, ToFixed(200));
  EXPECT_EQ(gc().fights[0].facing, 64);  // the home fighter is right of the centre
  EXPECT_EQ(gc().situation, 2048);
  EXPECT_EQ(game::g_SkipGuard, 32767);
  EXPECT_EQ(puck().state, game::Puck::kDead | game::Puck::kHidden);
  EXPECT_EQ(puck().x, gc().fights[0].centre_x);
  EXPECT_EQ(puck().speed, 0);
  EXPECT_EQ(gc().fight_count, 1);

  // A later fight: low bits set end the fighting; the stoppage is not set up again.
  gc().situation = 16;
  {
    ScriptedRandom words{2};
    gc().StartFight(home, away);
  }
  EXPECT_EQ(gc().fights_allowed, 0);
  EXPECT_EQ(gc().situation, 16);
  EXPECT_EQ(gc().fight_count, 2);
}

TEST_F(FightControl, CentreMovesInFromTheEndsAndFacesTheHomeFighter) {
  game::Player* home = Skater(0, 3, -1000, 7800);
  game::Player* away = Skater(1, 3, -1000, 8000);
  gc().fights[0].home = home;
  gc().fights[0].away = away;
  gc().FightCentre(0);
  EXPECT_EQ(gc().fights[0].centre_x, -ToFixed(1000));
  EXPECT_EQ(gc().fights[0].centre_y, ToFixed(7900) - ToFixed(7900) / 8);
  EXPECT_EQ(gc().fights[0].facing, 576);
  // A later record faces the home fighter.
  gc().fights[1].home = home;
  gc().fights[1].away = away;
  home->SetPosition(0, 0, 0);
  away->SetPosition(ToFixed(200), 0, 0);
  gc().FightCentre(1);
  EXPECT_EQ(gc().fights[1].facing, 512);
  gc().FightCentre(5);  // no such record: nothing
}

TEST_F(FightControl, OnlyFiveFightsAreRecorded) {
  game::Player* home = Skater(0, 3, 0, 100);
  game::Player* away = Skater(1, 3, 0, 300);
  ScriptedRandom words{0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 6; ++i) gc().StartFight(home, away);
  EXPECT_EQ(gc().fight_count, 6);
  for (const auto& f : gc().fights) EXPECT_EQ(f.home, home);
}

TEST_F(FightControl, NoFightPenaltiesWhileAPenaltyIsPendingOrTheBoxIsFull) {
  game::Player* home = Skater(0, 3, 0, 100);
  game::Player* away = Skater(1, 3, 0, 300);
  gc().penalty_pending = 1;
  EXPECT_EQ(gc().AssessFightPenalties(home, away), 0);
  gc().penalty_pending = 0;
  EXPECT_EQ(gc().AssessFightPenalties(home, away), 0);  // the stand-in box takes no one
}

}  // namespace
