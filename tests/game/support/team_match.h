#pragma once
// A match of two fake-league teams for the coaching, penalty and line-change tests:
// the home team (7, ids 700..719) and the away team (5, ids 500..519) dressed the
// standard way, line changes on, and function keys a test holds by hand.
#include <gtest/gtest.h>

#include "game/game_controller.h"
#include "game/match_league.h"
#include "game/team.h"
#include "support/fake_league.h"
#include "support/match_fixture.h"

namespace simtest {

class TeamMatch : public MatchFixture {
 protected:
  void SetUp() override {
    MatchFixture::SetUp();
    fake.home_id = 7;
    fake.away_id = 5;
    fake.AddStandardTeam(7, 700);
    fake.AddStandardTeam(5, 500);
    previous_league_ = game::SetMatchLeague(&fake);
    previous_keys_ = game::SetFunctionKeyReader(&HeldKey);
    for (bool& k : keys_) k = false;
    setup->line_change = 1;
    saved_period_ = game::g_PeriodNumber;
  }
  void TearDown() override {
    MatchFixture::TearDown();
    game::SetFunctionKeyReader(previous_keys_);
    game::SetMatchLeague(previous_league_);
    game::g_PeriodNumber = saved_period_;
    for (bool& k : keys_) k = false;
  }
  game::Team& Home() { return *game::g_Teams[0]; }
  game::Team& Away() { return *game::g_Teams[1]; }
  game::GameController& gc() { return *match; }
  // Function key F1 + index (0..7) held or not.
  static void HoldKey(int index, bool held) { keys_[index] = held; }

  FakeLeague fake;

 private:
  static bool HeldKey(std::int32_t index) { return index >= 0 && index < 8 && keys_[index]; }
  static inline bool keys_[8] = {};
  game::MatchLeague* previous_league_ = nullptr;
  game::FunctionKeyReader previous_keys_ = nullptr;
  std::int16_t saved_period_ = 0;
};

}  // namespace simtest
