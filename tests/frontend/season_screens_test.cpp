// The season's screens over the fixture league (teams 0 and 1 in the first conference and
// division, 2 and 3 in the second; team 0 3-1-0, team 1 1-3-0, team 2 2-1-1, team 3
// 0-2-2): the set-up's grid and start, the hub's card and rows, the standings' scopes and
// window, the leaders' lists and headings, and the after-match menu of a season game.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/game_setup.h"
#include "core/startup_options.h"
#include "frontend/fe_calendar.h"
#include "frontend/fe_cell_text.h"
#include "frontend/fe_season.h"
#include "frontend/fe_season_screens.h"
#include "frontend/fe_selection.h"
#include "frontend_fixture.h"
#include "league/record_table.h"
#include "support/fe_fixture_league.h"
#include "support/scoped_game_setup.h"

namespace frontend_test {
namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::GetText;
using gui::ScreenEngine::SetInt;

constexpr std::uint16_t kMenuRow = 28930, kMenuCell = 28931;
constexpr std::uint16_t kSetupEntry = 29105, kSetupMark = 29100, kSetupCount = 29115, kSetupDivision = 29116,
                        kSetupToggle = 29117, kSetupConfirm = 29118, kSetupGames = 25096;
constexpr std::uint16_t kHubTeamName = 28705, kHubGames = 28706, kHubLosses = 28708, kHubPoints = 28712,
                        kHubNextGame = 28713, kHubNextDate = 28714, kHubLeave = 28720;
constexpr std::uint16_t kStandingsPlace = 28950, kStandingsCell = 28960, kStandingsScope = 28961,
                        kStandingsRow = 28962, kStandingsScopeName = 28963, kHighlight = 25503, kRowCount = 25502;
constexpr std::uint16_t kLeadersPlace = 29000, kLeadersCell = 29008, kLeadersHead = 29011, kLeadersTitle = 29016,
                        kLeadersMove = 29017, kLeadersCategoryName = 29018;

class SeasonScreens : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    league::League& l = league.synthetic().league();
    auto* specials = static_cast<league::TeamSpecialTeamsTable*>(
        l.CreateSlot(league::slot::kSpecialTeams, league::TeamSpecialTeams::kTableId, 32));
    for (int team = 0; team < 4; ++team) specials->AppendZeroed()->Set(league::TeamSpecialTeams::teamId, team);
  }
  void TearDown() override {
    shell.on_pause = nullptr;
    FrontEndTest::TearDown();
    frontend::FeSetSelectedTeam(-1);
    frontend::GetFeDivisionGrid() = frontend::FeDivisionGrid{};
  }
  void Open(std::uint16_t screen) {
    ASSERT_TRUE(RunUntilShown(73));
    ASSERT_TRUE(ShowScreens({2, screen}));
  }
  static std::string Ask(std::uint16_t item, std::uint16_t cell, int row) { return Cell(item, row, cell); }
  // A season of 14 games with team 3 a user's; its next game away at team 0 on day 10.
  void UserSeason() {
    const int teams[] = {0, 1, 2, 3};
    league.synthetic().SetHeader(0, 14, teams, 0b1000);
    league.synthetic().SetSchedule({{3, 3, 1, 2, 3},
                                    {10, 3, 0, 0, 0, false, 0, 0, false, false},
                                    {12, 1, 2, 0, 0, false, 0, 0, false, false}});
    setup_->game_kind = frontend::FeSeasonGameKind(0);
  }

  support::ScopedGameSetup setup_;  // before the front end starts, back after it stops
  FixtureLeague league;
};

// The set-up: the games per team, the divisions (the second one's teams), a start
// refused with nothing marked (the player is told), then marked and started with the
// chosen length, the hub next.
TEST_F(SeasonScreens, SetupMarksTeamsAndStarts) {
  Open(frontend::kSeasonSetupScreen);
  EXPECT_EQ(setup_->game_kind, core::kGameKindSeason | 0x01) << "14 games unless chosen";
  EXPECT_EQ(Ask(kMenuRow, kMenuCell, 0), "Games per team: 14");
  SetInt(kSetupGames, 2);
  EXPECT_EQ(Ask(kMenuRow, kMenuCell, 0), "Games per team: 52");
  EXPECT_EQ(GetInt(kSetupCount), 2);
  SetInt(kSetupDivision, 1);
  SetInt(kSetupDivision, 6);  // no seventh division: unchanged
  EXPECT_EQ(GetInt(kSetupEntry), frontend::FeIndexOfTeam(2));
  EXPECT_EQ(Ask(kMenuRow, kMenuCell, 3), frontend::FeTeamFullName(3) + "  -  computer");
  EXPECT_EQ(Ask(kMenuRow, kMenuCell, 4), " ") << "an entry the division lacks";
  EXPECT_EQ(Ask(kMenuRow, kMenuCell, 7), "Start the season");

  AnswerBoxesFromQueue();
  Press(kSetupConfirm);
  EXPECT_EQ(boxes, std::vector<std::string>{"Mark at least one team"});
  EXPECT_TRUE(league.starts.empty());

  SetInt(kSetupToggle, 1);
  EXPECT_EQ(GetInt(kSetupMark + 1), 1);
  EXPECT_EQ(Ask(kMenuRow, kMenuCell, 3), frontend::FeTeamFullName(3) + "  -  user");
  SetInt(kSetupToggle, 5);  // past the division's teams: nothing
  SetInt(kSetupConfirm, 1);
  ASSERT_EQ(league.starts.size(), 1u);
  EXPECT_EQ(league.starts[0].length, 52);
  EXPECT_EQ(league.starts[0].list[32], 0b1000);
  EXPECT_TRUE(RunUntilShown(frontend::kSeasonHubScreen));
}

// The hub shows the user's team, its record and its next game, plays it through the
// sides, simulates to the users' next game day, and leaves the season after a yes.
TEST_F(SeasonScreens, HubCardAndRows) {
  UserSeason();
  Open(frontend::kSeasonHubScreen);
  EXPECT_EQ(frontend::FeSelectedTeam(), 3);
  EXPECT_EQ(GetText(kHubTeamName), frontend::FeTeamFullName(3));
  EXPECT_STREQ(GetText(kHubGames), "4");
  EXPECT_STREQ(GetText(kHubLosses), "2");
  EXPECT_STREQ(GetText(kHubPoints), "2");
  EXPECT_EQ(GetText(kHubNextGame), "at " + frontend::FeTeamFullName(0));
  EXPECT_STREQ(GetText(kHubNextDate), "October 11, 1999");

  frontend::SeasonHubRowGo(1);
  ASSERT_EQ(league.simulations.size(), 1u);
  EXPECT_EQ(league.simulations[0], 10);

  frontend::SeasonHubRowGo(0);
  EXPECT_EQ(GetInt(25047), frontend::FeIndexOfTeam(3));
  EXPECT_EQ(GetInt(25061), frontend::FeIndexOfTeam(0));
  EXPECT_TRUE(RunUntilShown(7));

  Forward(frontend::kSeasonHubScreen);
  ASSERT_TRUE(RunUntilShown(frontend::kSeasonHubScreen));
  AnswerBoxesFromQueue();
  answers = {frontend::kAnswerNo, frontend::kAnswerYes};
  Press(kHubLeave);
  EXPECT_EQ(boxes, std::vector<std::string>{"Leave the competition?"});
  EXPECT_EQ(league.competition_ends, 0) << "a no keeps the season";
  Press(kHubLeave);
  EXPECT_EQ(league.competition_ends, 1);
  EXPECT_EQ(setup_->game_kind, core::kGameKindExhibition);
  EXPECT_TRUE(RunUntilShown(2));
}

// The team card of the selected team: its record and its leaders in points, goals and
// assists; Left and Right show the next club, whose lines are all zero.
TEST_F(SeasonScreens, TeamCardWithItsLeaders) {
  UserSeason();
  league::League& l = league.synthetic().league();
  std::array<league::SkaterSeasonLine*, 16> lines{};
  ASSERT_GT(l.SortTeamSkaterLines(lines, 3, 24), 1);
  lines[1]->Set(league::SkaterSeasonLine::evenGoals, 5);
  lines[1]->Set(league::SkaterSeasonLine::evenAssists, 2);
  std::string name;
  frontend::FeCellText(frontend::kListPlayer, 181, lines[1]->Get(league::SkaterSeasonLine::playerId), &name);
  frontend::FeSetSelectedTeam(3);
  Open(frontend::kTeamCardScreen);
  EXPECT_EQ(GetText(29055), frontend::FeTeamFullName(3));
  EXPECT_STREQ(GetText(29056), "4");
  EXPECT_STREQ(GetText(29062), "2") << "points";
  EXPECT_EQ(GetText(29063), "Points:  " + name + "  7 points");
  EXPECT_EQ(GetText(29064), "Goals:  " + name + "  5 G");
  EXPECT_EQ(GetText(29065), "Assists:  " + name + "  2 A");

  frontend::TeamCardRowStep(0, 1);
  const int next = frontend::FeTeamAt((frontend::FeIndexOfTeam(3) + 1) % frontend::kFeClubCount);
  EXPECT_EQ(frontend::FeSelectedTeam(), next);
  EXPECT_EQ(GetText(29055), frontend::FeTeamFullName(next));
  SetInt(29067, frontend::kFeTeamCount);  // no such position: unchanged
  EXPECT_EQ(frontend::FeSelectedTeam(), next);
}

// The card's playoffs row: Left and Right choose the series length, Enter turns the
// season into its playoff of that length and shows the playoff hub; a refusal of the
// league is told and changes nothing.
TEST_F(SeasonScreens, TeamCardStartsThePlayoffs) {
  UserSeason();
  Open(frontend::kTeamCardScreen);
  setup_->game_kind = frontend::FeSeasonGameKind(0);  // the main menu's exhibition on the way
  constexpr std::int32_t kPlayoffsRow = 4;
  EXPECT_STREQ(GetText(29069), "Best of 7");
  frontend::TeamCardRowStep(kPlayoffsRow, 1);
  EXPECT_STREQ(GetText(29069), "Best of 1") << "round to the shortest";
  frontend::TeamCardRowStep(kPlayoffsRow, 1);
  EXPECT_STREQ(GetText(29069), "Best of 3");
  frontend::TeamCardRowStep(kPlayoffsRow, -1);
  frontend::TeamCardRowStep(kPlayoffsRow, -1);

  AnswerBoxesFromQueue();
  league.start_status = 0;
  frontend::TeamCardRowGo(kPlayoffsRow);
  manager->Tick();
  EXPECT_EQ(boxes, std::vector<std::string>{"The playoffs could not start."});
  EXPECT_EQ(setup_->game_kind, frontend::FeSeasonGameKind(0)) << "still the season";
  SetInt(29068, 4);  // no such length: refused before the league is asked
  manager->Tick();
  EXPECT_EQ(league.playoff_starts, std::vector<int>{7});

  league.start_status = 1;
  frontend::FeSetSelectedTeam(3);
  frontend::TeamCardRowGo(kPlayoffsRow);
  EXPECT_EQ(league.playoff_starts, (std::vector<int>{7, 7}));
  EXPECT_EQ(setup_->game_kind, core::kGameKindPlayoffs | core::kSeriesBestOf7);
  EXPECT_EQ(frontend::FeSelectedTeam(), -1);
  EXPECT_TRUE(RunUntilShown(frontend::kPlayoffHubScreen));
}

// After a season's game with AUTOSEASON set the front end goes straight on (30103, at
// the tick after the after-match screen shows): the league takes the game, and the
// users' next game is set up (its team selected, its teams in the choosers) and
// started; once no user game is left, the team card. Without the option the
// after-match menu stays.
TEST_F(SeasonScreens, AutoSeasonGoesStraightOn) {
  struct OptionScope {
    std::int32_t saved = core::GetStartupOption(1, core::kOptAutoSeason);
    ~OptionScope() { core::SetStartupOption(1, core::kOptAutoSeason, saved); }
  } option;
  UserSeason();
  ASSERT_TRUE(RunUntilShown(73));

  core::SetStartupOption(1, core::kOptAutoSeason, 0);
  Forward(58);
  ASSERT_TRUE(RunUntilShown(58));
  for (int i = 0; i < 5; ++i) manager->Tick();
  EXPECT_EQ(GetInt(frontend::kItemScreen), 58);
  EXPECT_EQ(league.after_game_steps, 0);

  core::SetStartupOption(1, core::kOptAutoSeason, 1);
  SetInt(25047, 40);
  SetInt(25061, 40);
  Forward(58);
  ASSERT_TRUE(RunUntilShown(58));
  for (int i = 0; i < 3 && GetInt(frontend::kItemNextScreen) != frontend::FrontEndManager::kMatch; ++i) manager->Tick();
  EXPECT_EQ(GetInt(frontend::kItemNextScreen), frontend::FrontEndManager::kMatch);
  EXPECT_EQ(league.after_game_steps, 1);
  EXPECT_EQ(frontend::FeSelectedTeam(), 3);
  EXPECT_EQ(GetInt(25047), frontend::FeIndexOfTeam(3)) << "team 3 plays away at team 0 on day 10";
  EXPECT_EQ(GetInt(25061), frontend::FeIndexOfTeam(0));

  // Its last game played: the season is over for the users.
  league.synthetic().SetSchedule({{3, 3, 1, 2, 3}, {10, 3, 0, 1, 4}, {12, 1, 2, 0, 0, false, 0, 0, false, false}});
  setup_->game_kind = frontend::FeSeasonGameKind(0);
  Forward(58);
  EXPECT_TRUE(RunUntilShown(frontend::kTeamCardScreen));
  EXPECT_EQ(league.after_game_steps, 2);
}

// The standings open on the selected team's conference, its seeds with their records;
// the division and league scopes; the highlight of the selected team; a scope past the
// league changes nothing.
TEST_F(SeasonScreens, StandingsScopes) {
  UserSeason();
  frontend::FeSetSelectedTeam(3);
  Open(frontend::kStandingsScreen);
  EXPECT_EQ(GetInt(kStandingsScope), 1);
  EXPECT_EQ(GetInt(kRowCount), 2);
  EXPECT_EQ(Ask(kStandingsPlace, kStandingsCell, 0), "1.");
  EXPECT_EQ(Ask(kStandingsPlace + 2, kStandingsCell, 0), "4");  // games
  EXPECT_EQ(Ask(kStandingsPlace + 3, kStandingsCell, 0), "2") << "team 2's wins";
  EXPECT_EQ(Ask(kStandingsPlace + 8, kStandingsCell, 1), "2") << "team 3's points";
  EXPECT_EQ(Ask(kStandingsPlace, kStandingsCell, 2), "") << "past the teams";
  EXPECT_EQ(GetInt(kHighlight), 2) << "team 3 on the second row";

  SetInt(kStandingsScope, 8);
  EXPECT_EQ(GetInt(kRowCount), 4);
  EXPECT_STREQ(GetText(kStandingsScopeName), "Whole league");
  EXPECT_EQ(Ask(kStandingsPlace + 9, kStandingsCell, 0), ".750") << "team 0's points share";
  SetInt(kStandingsScope, 2);  // the first division
  EXPECT_EQ(GetInt(kRowCount), 2);
  EXPECT_EQ(GetInt(kHighlight), 99) << "team 3 is not listed";
  SetInt(kStandingsScope, 9);
  EXPECT_EQ(GetInt(kRowCount), 2);
  SetInt(kStandingsRow, 1);
  EXPECT_EQ(GetInt(25501), 1);
}

// The leaders: the skaters' first list (points) with its headings, the next list, the
// teams' lists (no player names), a category moved round.
TEST_F(SeasonScreens, LeadersListsAndHeadings) {
  UserSeason();
  Open(frontend::kLeadersScreen);
  EXPECT_STREQ(GetText(kLeadersCategoryName), "Skaters");
  EXPECT_STREQ(GetText(kLeadersTitle), "Points");
  std::vector<std::string> heads;
  for (int i = 0; i < 5; ++i) heads.emplace_back(GetText(static_cast<std::uint16_t>(kLeadersHead + i)));
  EXPECT_EQ(heads, (std::vector<std::string>{"GP", "G", "A", "PTS", ""}));
  EXPECT_EQ(Ask(kLeadersPlace, kLeadersCell, 0), "1");
  EXPECT_EQ(Ask(kLeadersPlace + 3, kLeadersCell, 0), "0") << "no games yet";
  EXPECT_EQ(Ask(kLeadersPlace + 7, kLeadersCell, 0), " ") << "a column without a heading";
  EXPECT_EQ(Ask(kLeadersPlace, kLeadersCell, 10), "") << "ten rows";
  SetInt(kLeadersMove, 2);
  EXPECT_STREQ(GetText(kLeadersTitle), "Goals");
  SetInt(kLeadersMove, 3);  // from the skaters back round to the teams
  EXPECT_STREQ(GetText(kLeadersCategoryName), "Teams");
  EXPECT_STREQ(GetText(kLeadersTitle), "Power play");
  EXPECT_EQ(Ask(kLeadersPlace + 2, kLeadersCell, 0), " ") << "teams have no player";
  EXPECT_EQ(Ask(kLeadersPlace, kLeadersCell, 3), "4");
  EXPECT_EQ(Ask(kLeadersPlace, kLeadersCell, 4), "");
}

}  // namespace
}  // namespace frontend_test
