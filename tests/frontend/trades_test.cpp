// Trades and free agents over a league of four full clubs (20 skaters and 2 goalies
// each; team 2 has only the 18 skaters a team must dress): the result-code table, a
// trade carried out and its refusals, picks and their limits, and players signed,
// released and deleted through the screens with the league's answers shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_setup.h"
#include "frontend/fe_league.h"
#include "frontend/fe_saves.h"
#include "frontend/fe_trades.h"
#include "gui/language_text.h"
#include "league/league.h"
#include "league/record_table.h"
#include "league/synthetic_league.h"
#include "frontend_fixture.h"
#include "support/scoped_game_setup.h"

namespace frontend_test {
namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::GetText;
using gui::ScreenEngine::SetInt;

TEST(TradeResults, EveryCodesMessageAndTeam) {
  struct Case {
    int code;
    std::uint32_t message;
    bool names_team;
  };
  for (const Case& c : {Case{0, 0, false}, Case{1, 1004, false}, Case{2, 0, false}, Case{3, 1006, true},
                        Case{4, 1006, true}, Case{5, 1009, true}, Case{6, 1009, true}, Case{7, 1005, true},
                        Case{8, 1005, true}, Case{9, 1008, true}, Case{10, 1008, true}, Case{11, 1007, true},
                        Case{12, 1007, true}, Case{13, 0, false}, Case{-1, 0, false}}) {
    EXPECT_EQ(frontend::FeTradeResultOf(c.code).message, c.message) << c.code;
    EXPECT_EQ(frontend::FeTradeResultOf(c.code).names_team, c.names_team) << c.code;
  }
}

class TradeLeague : public frontend::FeLeague {
 public:
  TradeLeague() : synthetic_({league_test::LeagueShape{2, 1, 2}}) {
    synthetic_.AddRosters(league_test::RosterShape{20, 2, 0}, {{2, league_test::RosterShape{18, 2, 0}}});
    previous_ = frontend::SetFeLeague(this);
  }
  ~TradeLeague() override { frontend::SetFeLeague(previous_); }
  TradeLeague(const TradeLeague&) = delete;
  TradeLeague& operator=(const TradeLeague&) = delete;

  std::string TeamPlaceName(int team) override { return "Team " + std::to_string(team); }
  std::string TeamNickname(int) override { return ""; }
  frontend::FeTeamCard TeamCard(int) override { return {}; }
  int MatchGoals(int) override { return -1; }
  int MatchPeriods() override { return 0; }
  frontend::FeStar MatchStar(int) override { return {}; }
  void FinishAfterGame() override {}
  bool RandomRivalry(int*, int*) override { return false; }
  void ShowSimulationProgress(bool) override {}
  league::League* Records() override { return &synthetic_.league(); }

 private:
  league_test::SyntheticLeague synthetic_;
  frontend::FeLeague* previous_ = nullptr;
};

class Trades : public FrontEndTest {
 protected:
  void SetUp() override {
    setup_->away_team = 1;
    setup_->home_team = 0;
    FrontEndTest::SetUp();
    AnswerBoxesFromQueue();
  }
  void Open(std::uint16_t screen) {
    ASSERT_TRUE(RunUntilShown(73));
    ASSERT_TRUE(ShowScreens({2, frontend::kTeamMenuScreen, screen}));
  }
  // Picks row `row` of team A (side 1) or team B (side 0).
  static void Pick(bool team_a, int row) {
    SetInt(team_a ? 27619 : 27620, static_cast<std::uint32_t>(row));
    SetInt(team_a ? 25510 : 25511, 1);
    SetInt(team_a ? 27615 : 27616, 1);
  }
  league::League& League() { return *league.Records(); }
  bool OnTeam(int team, int player) { return League().FindSkaterRosterSlot(team, player) != nullptr; }

  support::ScopedGameSetup setup_;
  TradeLeague league;
};

TEST_F(Trades, OnePlayerEachWay) {
  Open(frontend::kTradeScreen);
  EXPECT_EQ(GetInt(25504), 28) << "outside a competition the 28 clubs";
  EXPECT_EQ(GetInt(25501), 22);
  EXPECT_EQ(GetInt(25505), 22) << "team B the first of the clubs, team 0";

  // By name, the skaters before the goalies: team 1's P00 is skater 41, team 0's 1.
  EXPECT_EQ(Cell(27605, 0, 25521), "P00");
  EXPECT_EQ(Cell(27605, 9, 25521), "") << "past the nine rows on screen";
  Pick(true, 0);
  Pick(true, 0);  // the same player again: once
  Pick(false, 0);
  EXPECT_EQ(Cell(27607, 0, 25521), "P00");
  EXPECT_EQ(Cell(27607, 1, 25521), " ") << "an empty pick";
  EXPECT_EQ(Cell(27607, 3, 25521), "") << "no fourth pick";
  Press(27617);
  EXPECT_TRUE(boxes.empty()) << "a trade done says nothing";
  EXPECT_TRUE(OnTeam(0, 41));
  EXPECT_TRUE(OnTeam(1, 1));
  EXPECT_FALSE(OnTeam(1, 41));
  EXPECT_EQ(Cell(27607, 0, 25521), " ") << "the picks are cleared";
  EXPECT_EQ(GetInt(25501), 22);
}

TEST_F(Trades, RefusalsAndLimits) {
  Open(frontend::kTradeScreen);
  Press(27617);
  EXPECT_EQ(boxes, (std::vector<std::string>{Message(1027)})) << "no picks";

  for (int row : {0, 1, 2, 3}) Pick(true, row);
  EXPECT_EQ(Cell(27607, 2, 25521), "P02") << "three picks, the fourth ignored";
  SetInt(25510, 0);
  SetInt(27619, 6);
  SetInt(27615, 1);

  // Team B the same as team A: refused, both sides' picks gone.
  SetInt(27602, 1);
  Pick(false, 2);
  Press(27617);
  EXPECT_EQ(boxes, (std::vector<std::string>{Message(1010)}));
  EXPECT_EQ(Cell(27607, 0, 25521), " ");

  // Three skaters of team 2 (18 skaters) for one: too few for team 2, which is team B,
  // the first list passed: an odd code naming team B.
  SetInt(27602, 2);
  for (int row : {0, 1, 2}) Pick(false, row);
  Pick(true, 0);
  Press(27617);
  EXPECT_EQ(boxes, (std::vector<std::string>{Message(1006)}));
  EXPECT_EQ(frontend::FeCurrentTeam(), 2);
  EXPECT_TRUE(OnTeam(2, 81)) << "nothing moved";
  EXPECT_EQ(Cell(27613, 0, 25521), " ") << "the picks are cleared all the same";
}

// A team's 22 players show nine at a time: choosing a player past the rows on screen
// (Left and Right on the player row) moves the window over him and lights his row; a
// click on a shown row chooses the player there; a new team starts at its first player.
TEST_F(Trades, ListsKeepTheChosenPlayerInView) {
  Open(frontend::kTradeScreen);
  SetInt(27619, 21);
  EXPECT_STREQ(GetText(25522), "G01");
  EXPECT_EQ(GetInt(27621), 8) << "the last row on screen";
  EXPECT_EQ(Cell(27605, 8, 25521), "G01");
  EXPECT_EQ(Cell(27605, 0, 25521), "P13");
  frontend::TradeRowStep(1, 1);  // Right on the player row wraps to the first
  EXPECT_EQ(GetInt(27621), 0);
  EXPECT_EQ(Cell(27605, 0, 25521), "P00");
  frontend::TradeRowStep(1, -1);
  EXPECT_EQ(GetInt(27619), 21);
  EXPECT_EQ(Cell(27605, 0, 25521), "P13");

  SetInt(27621, 2);  // a click on the third row shown
  EXPECT_EQ(GetInt(27619), 15);
  EXPECT_STREQ(GetText(25522), "P15");
  EXPECT_EQ(GetInt(27621), 2);
  Pick(true, GetInt(27619));
  EXPECT_EQ(Cell(27607, 0, 25521), "P15") << "the pick is the player shown";

  SetInt(27622, 5);
  EXPECT_EQ(GetInt(27620), 5) << "team B's window is its own";
  SetInt(27601, 2);
  EXPECT_EQ(GetInt(27619), 0) << "a new team starts at its first player";
  EXPECT_EQ(GetInt(27621), 0);
  EXPECT_EQ(Cell(27605, 0, 25521), "P00");
}

TEST_F(Trades, FreeAgentListsKeepTheChosenPlayerInView) {
  Open(frontend::kFreeAgentScreen);
  SetInt(27719, 20);
  EXPECT_STREQ(GetText(27702), "G00");
  EXPECT_EQ(GetInt(27720), 10);
  EXPECT_EQ(Cell(27715, 10, 25517), "G00");
  EXPECT_EQ(Cell(27715, 11, 25517), "") << "eleven rows on screen";
  SetInt(27720, 0);
  EXPECT_EQ(GetInt(27719), 10);
  EXPECT_STREQ(GetText(27702), "P10");
}

TEST_F(Trades, SignReleaseAndDelete) {
  league::SkaterRecord source{};
  source.SetText(league::SkaterRecord::firstName, "Cy");
  source.SetText(league::SkaterRecord::lastName, "Made");
  ASSERT_NE(League().AddSkater(source), nullptr);
  // A player of the league's own without a team.
  league::SkaterRecord* own = League().Get<league::SkaterTable>(league::slot::kSkaters)->AppendZeroed();
  own->Set(league::SkaterRecord::playerId, 1500);
  own->Set(league::SkaterRecord::seasonEligible, 1);
  own->SetText(league::SkaterRecord::lastName, "Aaron");

  Open(frontend::kFreeAgentScreen);
  EXPECT_EQ(GetInt(27718), 22);
  ASSERT_EQ(GetInt(27707), 2);
  EXPECT_EQ(Cell(27704, 0, 25517), "Aaron");

  // The league's own free agent cannot be deleted.
  SetInt(27708, 0);
  Press(27701);
  EXPECT_EQ(boxes, (std::vector<std::string>{Message(1014)}));
  EXPECT_EQ(GetInt(27701), static_cast<std::int32_t>(0x80000006));
  EXPECT_EQ(GetInt(27707), 2);

  // Sign the created player: only confirmed.
  SetInt(27708, 1);
  SetInt(27711, 0);
  Press(27713);
  EXPECT_FALSE(OnTeam(1, 3650));
  SetInt(27711, 1);
  Press(27713);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(OnTeam(1, 3650));
  EXPECT_EQ(GetInt(27718), 23);
  EXPECT_EQ(GetInt(27707), 1);

  // Release him again ("Made" sorts first).
  SetInt(27719, 0);
  EXPECT_STREQ(GetText(27702), "Made");
  SetInt(27710, 1);
  Press(27709);
  EXPECT_FALSE(OnTeam(1, 3650));
  EXPECT_EQ(GetInt(27707), 2);

  // Delete him for good.
  SetInt(27708, 1);
  Press(27701);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(GetInt(27707), 1);

  // Team 2 dresses the fewest skaters it may: a release is refused with code 3.
  SetInt(27714, 2);
  SetInt(27719, 0);
  Press(27709);
  EXPECT_EQ(boxes, (std::vector<std::string>{Message(1006)}));
  EXPECT_EQ(frontend::FeCurrentTeam(), 2);
  EXPECT_EQ(GetInt(27709), static_cast<std::int32_t>(0x80000006));
  EXPECT_EQ(GetInt(27718), 20);
}

}  // namespace
}  // namespace frontend_test
