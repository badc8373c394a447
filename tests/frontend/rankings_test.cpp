// The team ranking (screen 30) over the fixture league's four clubs (team 0 3-1-0, team
// 1 1-3-0, team 2 2-1-1, team 3 0-2-2; teams 0 and 1 in the first conference and
// division, 2 and 3 in the second): ranked by points as it opens, turned round by the
// same column, a record column stepping through its three values, the filters, the
// window, and the head-to-head series' fixed columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/fe_rankings.h"
#include "frontend/fe_selection.h"
#include "league/record_table.h"
#include "frontend_fixture.h"
#include "support/fe_fixture_league.h"

namespace frontend_test {
namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::GetText;
using gui::ScreenEngine::SetInt;

constexpr std::uint16_t kTeamRow = 28000, kCell = 28006, kColumn = 28007, kRow = 28008, kSort = 28009,
                        kFilter = 28010, kFilterName = 28014, kFirstColumn = 25500, kVisibleColumn = 25501,
                        kShownFilter = 25503, kVisibleRow = 25505, kRowCount = 25506;

class Rankings : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    league::League& l = league.synthetic().league();
    auto* specials = static_cast<league::TeamSpecialTeamsTable*>(
        l.CreateSlot(league::slot::kSpecialTeams, league::TeamSpecialTeams::kTableId, 32));
    for (int team = 0; team < 4; ++team) specials->AppendZeroed()->Set(league::TeamSpecialTeams::teamId, team);
  }

  // The team column's rows, top to bottom, as the screen asks them.
  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int r = 0;; ++r) {
      SetInt(kTeamRow, static_cast<std::uint32_t>(r));
      if (!*GetText(kCell)) return names;
      names.emplace_back(GetText(kCell));
    }
  }
  static std::string Ask(int visible_column, int row) {
    SetInt(static_cast<std::uint16_t>(kTeamRow + 1 + visible_column), static_cast<std::uint32_t>(row));
    return GetText(kCell);
  }
  void Open() {
    ASSERT_TRUE(RunUntilShown(73));
    Forward(2);
    ASSERT_TRUE(RunUntilShown(2));
    Forward(frontend::kRankingScreen);
    ASSERT_TRUE(RunUntilShown(frontend::kRankingScreen));
  }

  FixtureLeague league;
};

// The fixture's clubs have a place name and no nickname.
const std::string kT0 = "Team 0", kT1 = "Team 1", kT2 = "Team 2", kT3 = "Team 3";

TEST_F(Rankings, RanksTurnsRoundAndStepsARecordColumn) {
  Open();
  EXPECT_EQ(GetInt(kRowCount), 4);
  EXPECT_EQ(Names(), (std::vector<std::string>{kT0, kT2, kT1, kT3})) << "by points, level teams in table order";
  EXPECT_EQ(Ask(0, 0), "4");      // games played
  EXPECT_EQ(Ask(1, 0), "3-1-0");  // the record
  EXPECT_EQ(Ask(2, 1), "5");      // points
  EXPECT_EQ(Ask(1, 4), "") << "past the teams";

  SetInt(kColumn, 2);
  SetInt(kSort, 1);  // points again: the other way round
  EXPECT_EQ(Names(), (std::vector<std::string>{kT3, kT1, kT2, kT0}));
  EXPECT_EQ(Ask(1, 3), "3-1-0");

  // The record: by wins, then losses, then ties, then wins again, never turned round.
  SetInt(kColumn, 1);
  const std::string first[] = {kT0, kT1, kT3, kT0};
  for (const std::string& team : first) {
    SetInt(kSort, 1);
    EXPECT_EQ(Names().front(), team);
  }
  EXPECT_FALSE(frontend::GetFeViewFlags().ranking_reversed);
}

// Filters: (choice) -> the teams listed and the filter shown; a choice past the nine
// changes nothing.
TEST_F(Rankings, FiltersByConferenceAndDivision) {
  Open();
  struct Case {
    std::uint32_t choice;
    std::vector<std::string> teams;
  };
  const Case cases[] = {
      {1, {kT0, kT1}},             // the first conference
      {2, {kT2, kT3}},             // the second
      {3, {kT0, kT1}},             // the first division
      {4, {kT2, kT3}},             // the second division
      {5, {}},                     // a division the league has not
      {0, {kT0, kT2, kT1, kT3}},   // the whole league
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    SetInt(kFilter, c.choice);
    EXPECT_EQ(Names(), c.teams);
    EXPECT_EQ(GetInt(kRowCount), static_cast<std::int32_t>(c.teams.size()));
    EXPECT_EQ(GetInt(kShownFilter), static_cast<std::int32_t>(c.choice));
  }
  league.synthetic().league().Get<league::DivisionTable>(league::slot::kDivisions)->FindById(1)->SetText(
      league::DivisionDef::name, "Floe");
  SetInt(kFilter, 4);
  EXPECT_STREQ(GetText(kFilterName), "Floe");
  SetInt(kFilter, 9);
  EXPECT_EQ(GetInt(kRowCount), 2) << "no tenth choice";
}

// The five-column window over the 34 columns, the eight-row window, and a column past
// the last changing nothing.
TEST_F(Rankings, WindowsFollowTheSelection) {
  Open();
  const std::uint32_t columns[][3] = {{4, 0, 4}, {5, 1, 4}, {33, 29, 4}, {2, 2, 0}, {34, 2, 0}};
  for (const auto& [column, first, visible] : columns) {
    SCOPED_TRACE(column);
    SetInt(kColumn, column);
    EXPECT_EQ(GetInt(kFirstColumn), static_cast<std::int32_t>(first));
    EXPECT_EQ(GetInt(kVisibleColumn), static_cast<std::int32_t>(visible));
  }
  SetInt(kRow, 3);
  EXPECT_EQ(GetInt(kVisibleRow), 3);
  EXPECT_EQ(frontend::GetTeamRankingView().first_row, 0u);
  SetInt(kRow, 9);
  EXPECT_EQ(frontend::GetTeamRankingView().first_row, 2u);
  EXPECT_EQ(GetInt(kVisibleRow), 7);
  SetInt(kTeamRow, 8);
  EXPECT_STREQ(GetText(kCell), "") << "an eighth visible row is never shown";
}

// In a head-to-head series the records against the conference and the last ten show
// the fixed text.
TEST_F(Rankings, SeriesShowsTheFixedTextInTwoColumns) {
  const int teams[] = {0, 1};
  league.synthetic().SetHeader(3, 3, teams);
  frontend::FeSelection* selection = frontend::CreateFeSelection();
  selection->ResetRanking();
  ASSERT_EQ(selection->RankBy(0), 4);
  std::string text;
  for (int column : {8, 15}) {
    frontend::FeRankingCellText(0, column, &text);
    EXPECT_EQ(text, "-") << column;
  }
  frontend::FeRankingCellText(0, 7, &text);
  EXPECT_NE(text, "-");
  frontend::FeRankingCellText(0, 34, &text);
  EXPECT_EQ(text, "") << "no column 34";
  frontend::FeRankingCellText(4, 0, &text);
  EXPECT_EQ(text, "") << "no fifth team";
}

}  // namespace
}  // namespace frontend_test
