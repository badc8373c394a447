// The statistics tables over the fixture league: a team's season lines (screen 29) and
// the match's lines (screen 36) asked cell by cell as their columns ask them, sorted,
// turned round and scrolled through their row and column windows, and the two teams of
// the match compared row by row (screen 37).
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "frontend/fe_cell_text.h"
#include "frontend/fe_selection.h"
#include "frontend/fe_stats.h"
#include "league/record_table.h"
#include "frontend_fixture.h"
#include "support/fe_fixture_league.h"

namespace frontend_test {
namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::GetText;
using gui::ScreenEngine::SetInt;
using league_test::SyntheticLeague;

// Screen 29's items (screen 36's are 500 above).
constexpr std::uint16_t kPos = 27800, kName = 27801, kCell = 27808, kGoalies = 27809, kTeam = 27810, kRow = 27811,
                        kColumn = 27812, kSort = 27814, kMove = 27815, kFocus = 27817;
constexpr std::uint16_t kFirstColumn = 25500, kVisibleColumn = 25501, kVisibleRow = 25502, kRowCount = 25506;
constexpr int kMatchOffset = 500;

class Stats : public FrontEndTest {
 protected:
  // Row `row` of the column of `item` as the screen asks it.
  static std::string Ask(std::uint16_t item, int row, int offset = 0) {
    SetInt(static_cast<std::uint16_t>(item + offset), static_cast<std::uint32_t>(row));
    return GetText(static_cast<std::uint16_t>(kCell + offset));
  }
  // The column shown in visible column v (0-7).
  static std::uint16_t Visible(int v, int offset = 0) { return static_cast<std::uint16_t>(kPos + v + offset); }

  // Team 1's season: skater 5 leads on points (2 + 4), skater 3 has 5 goals, skater 0
  // one assist; goalie 0 is 3-1-0, goalie 1 1-2-2.
  void SeasonLines() {
    league::League& l = league.synthetic().league();
    auto* skaters = l.Get<league::SkaterSeasonLineTable>(league::slot::kSkaterSeasonLines);
    using S = league::SkaterSeasonLine;
    skaters->FindByPlayer(SyntheticLeague::SkaterId(1, 5))->Set(S::evenGoals, 2);
    skaters->FindByPlayer(SyntheticLeague::SkaterId(1, 5))->Set(S::evenAssists, 4);
    skaters->FindByPlayer(SyntheticLeague::SkaterId(1, 3))->Set(S::evenGoals, 5);
    skaters->FindByPlayer(SyntheticLeague::SkaterId(1, 0))->Set(S::evenAssists, 1);
    auto* goalies = l.Get<league::GoalieSeasonLineTable>(league::slot::kGoalieSeasonLines);
    using G = league::GoalieSeasonLine;
    const std::tuple<int, int, int, int> records[] = {{0, 3, 1, 0}, {1, 1, 2, 2}};
    for (const auto& [g, w, lost, t] : records) {
      G* line = goalies->FindByGoalie(SyntheticLeague::GoalieId(1, g));
      line->Set(G::wins, w);
      line->Set(G::losses, lost);
      line->Set(G::ties, t);
    }
  }

  // The match's lines: both teams dressed, team 1's skater 2 with two goals on four
  // shots and a name, skater 6 with one assist.
  void MatchLines() {
    SyntheticLeague& s = league.synthetic();
    league::League& l = s.league();
    s.AddGameRosters(FixtureLeague::kAway, FixtureLeague::kHome);
    l.mode = league::LeagueMode::kAfterExhibition;
    auto* lines = static_cast<league::SkaterGameLineTable*>(
        l.CreateSlot(league::slot::kSkaterGameLines, league::SkaterGameLine::kTableId, 40));
    auto* goalie_lines = static_cast<league::GoalieGameLineTable*>(
        l.CreateSlot(league::slot::kGoalieGameLines, league::GoalieGameLine::kTableId, 8));
    for (const league::GameSkater& p : *l.Get<league::GameSkaterTable>(league::slot::kGameSkaters))
      lines->AppendZeroed()->Set(league::SkaterGameLine::playerId, p.Get(league::GameSkater::playerId));
    for (const league::GameGoalie& p : *l.Get<league::GameGoalieTable>(league::slot::kGameGoalies))
      goalie_lines->AppendZeroed()->Set(league::GoalieGameLine::playerId, p.Get(league::GameGoalie::playerId));
    using L = league::SkaterGameLine;
    L* scorer = lines->FindByPlayer(SyntheticLeague::SkaterId(1, 2));
    scorer->Set(L::evenGoals, 2);
    scorer->Set(L::shots, 4);
    lines->FindByPlayer(SyntheticLeague::SkaterId(1, 6))->Set(L::evenAssists, 1);
    auto* dressed = l.Get<league::GameSkaterTable>(league::slot::kGameSkaters);
    dressed->FindByPlayer(SyntheticLeague::SkaterId(1, 2))->SetText(league::GameSkater::lastName, "Kask");
    dressed->FindByPlayer(SyntheticLeague::SkaterId(1, 2))->SetText(league::GameSkater::shortFirstName, "J.");
  }

  void Open(std::uint16_t screen) {
    ASSERT_TRUE(RunUntilShown(73));
    Forward(2);
    ASSERT_TRUE(RunUntilShown(2));
    Forward(screen);
    ASSERT_TRUE(RunUntilShown(screen));
  }

  FixtureLeague league;
};

TEST_F(Stats, TeamSeasonSortsTurnsRoundAndStepsTheRecordKey) {
  SeasonLines();
  Open(frontend::kTeamStatsScreen);
  SetInt(kTeam, 1);  // chooser position 1: team 1
  EXPECT_EQ(GetInt(kRowCount), 8);
  // By points, most first: skater 5 (6), skater 3 (5), skater 0 (1).
  EXPECT_EQ(Ask(kName, 0), "P05");
  EXPECT_EQ(Ask(Visible(5), 0), "6");
  EXPECT_EQ(Ask(kName, 1), "P03");
  EXPECT_EQ(Ask(Visible(3), 1), "5");
  EXPECT_EQ(Ask(kName, 2), "P00");
  EXPECT_EQ(Ask(kName, 7), "") << "an eighth visible row is never shown";

  // Points again: the other way round, the leader last (row 7, past the first window).
  SetInt(kColumn, 5);
  SetInt(kSort, 1);
  SetInt(kRow, 7);
  EXPECT_EQ(GetInt(kVisibleRow), 6);
  EXPECT_EQ(Ask(kName, 6), "P05");
  EXPECT_EQ(Ask(kName, 5), "P03");
  // Goals: a new column starts the right way round.
  SetInt(kColumn, 3);
  SetInt(kSort, 1);
  SetInt(kRow, 0);
  EXPECT_EQ(Ask(kName, 0), "P03");
  EXPECT_EQ(Ask(kName, 1), "P05");

  // The goalies: the record column shows wins, losses and ties, and each sort on it
  // orders by the next of them, never turned round.
  SetInt(kGoalies, 1);
  EXPECT_EQ(GetInt(kRowCount), 2);
  SetInt(kColumn, 5);
  const char* expected_first[] = {"G00", "G01", "G01", "G00"};  // wins, losses, ties, wins
  for (const char* first : expected_first) {
    SCOPED_TRACE(first);
    SetInt(kSort, 1);
    EXPECT_EQ(Ask(kName, 0), first);
  }
  EXPECT_EQ(Ask(Visible(5), 0), "3-1-0");
  EXPECT_EQ(Ask(Visible(5), 1), "1-2-2");
  EXPECT_FALSE(frontend::TeamStatsView().reversed);
  EXPECT_EQ(Ask(kName, 2), "") << "past the goalies";
}

// The windows: (selected row, column) -> the first row and column shown and the
// selection within the window, walked in this order over the skaters' 20 columns.
TEST_F(Stats, RowAndColumnWindowsFollowTheSelection) {
  SeasonLines();
  Open(frontend::kTeamStatsScreen);
  SetInt(kTeam, 1);
  struct Case {
    std::uint32_t row, column;
    std::uint32_t first_row, visible_row, first_column, visible_column;
  };
  const Case cases[] = {
      {6, 7, 0, 6, 0, 7},    // the last of each window
      {7, 8, 1, 6, 1, 7},    // one past: both windows move on by one
      {1, 19, 1, 0, 12, 7},  // the last column
      {0, 3, 0, 0, 1, 2},    // back to the top; column 3 brings the window back to it
      {0, 1, 0, 0, 0, 1},    // a fixed column puts the scrolling part back at the start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " column " << c.column);
    SetInt(kRow, c.row);
    SetInt(kColumn, c.column);
    EXPECT_EQ(frontend::TeamStatsView().first_row, c.first_row);
    EXPECT_EQ(GetInt(kVisibleRow), static_cast<std::int32_t>(c.visible_row));
    EXPECT_EQ(GetInt(kFirstColumn), static_cast<std::int32_t>(c.first_column));
    EXPECT_EQ(GetInt(kVisibleColumn), static_cast<std::int32_t>(c.visible_column));
  }
  // A column the table does not have changes nothing; the goalies have 12.
  SetInt(kColumn, 20);
  EXPECT_EQ(GetInt(kVisibleColumn), 1);
  SetInt(kGoalies, 1);
  SetInt(kColumn, 12);
  EXPECT_EQ(GetInt(kFirstColumn), 0);
  SetInt(kColumn, 11);
  EXPECT_EQ(GetInt(kFirstColumn), 4);
  EXPECT_EQ(Ask(Visible(7), 0), " ") << "the goalies' last column has no value";
}

// The keys: Up from the first row lights the team line, where Right steps the team and
// Enter switches to the goalies; Down goes back to the table, Right selects a column
// and Enter sorts by it.
TEST_F(Stats, MovesReachTheTeamLineAndTheTable) {
  SeasonLines();
  Open(frontend::kTeamStatsScreen);
  SetInt(kTeam, 0);
  SetInt(kMove, 1);
  EXPECT_EQ(GetInt(kFocus), 1);
  SetInt(kMove, 4);
  EXPECT_EQ(GetInt(kTeam), 1);
  EXPECT_EQ(frontend::TeamStatsView().team, 1);
  SetInt(kMove, 5);
  EXPECT_EQ(frontend::TeamStatsView().show_goalies, 1u);
  SetInt(kMove, 5);
  SetInt(kMove, 2);
  EXPECT_EQ(GetInt(kFocus), 0);
  SetInt(kMove, 2);
  EXPECT_EQ(GetInt(kRow), 1);
  for (int i = 0; i < 3; ++i) SetInt(kMove, 4);  // column 3, goals
  EXPECT_EQ(GetInt(kColumn), 3);
  SetInt(kMove, 5);
  EXPECT_EQ(frontend::TeamStatsView().skater_sort_column, 3u);
  EXPECT_EQ(Ask(kName, 0), "P03");
  // Left past the first column and Down past the last row stay where they are.
  for (int i = 0; i < 5; ++i) SetInt(kMove, 3);
  EXPECT_EQ(GetInt(kColumn), 0);
  for (int i = 0; i < 12; ++i) SetInt(kMove, 2);
  EXPECT_EQ(GetInt(kRow), 7);
}

// The match's lines of one team: the names and positions of the players dressed for
// it, the statistics of its lines, the other team by the team switch.
TEST_F(Stats, MatchLinesOfEitherTeam) {
  MatchLines();
  Open(frontend::kMatchStatsScreen);
  // The away team (1) first, by points.
  EXPECT_EQ(frontend::MatchStatsView().team, FixtureLeague::kAway);
  EXPECT_STREQ(GetText(25516), "Team 1");
  EXPECT_EQ(GetInt(kRowCount), 8);
  EXPECT_EQ(Ask(kName, 0, kMatchOffset), "J. Kask");
  EXPECT_EQ(Ask(Visible(2), 0, kMatchOffset), "2");   // goals
  EXPECT_EQ(Ask(Visible(4), 0, kMatchOffset), "2");   // points
  EXPECT_EQ(Ask(Visible(4), 1, kMatchOffset), "1");
  SetInt(kColumn + kMatchOffset, 9);                  // shooting percentage
  EXPECT_EQ(Ask(Visible(7), 0, kMatchOffset), "50.0");
  SetInt(kTeam + kMatchOffset, 1);
  EXPECT_EQ(frontend::MatchStatsView().team, FixtureLeague::kHome);
  EXPECT_EQ(Ask(Visible(4), 0, kMatchOffset), "0");
  SetInt(kGoalies + kMatchOffset, 1);
  EXPECT_EQ(GetInt(kRowCount), 2);
}

// The match line cells asked directly: a skater's and a goalie's, and rows past the list.
TEST_F(Stats, MatchLineCell) {
  MatchLines();
  frontend::FeSelection* selection = frontend::CreateFeSelection();
  ASSERT_NE(selection, nullptr);
  ASSERT_EQ(selection->SortGameSkaterLines(FixtureLeague::kAway, 155), 8);  // by points
  std::string text;
  EXPECT_EQ(frontend::FeMatchLineCell(frontend::kListSkater, 181, 0, &text), 0);
  EXPECT_EQ(text, "J. Kask");
  EXPECT_EQ(frontend::FeMatchLineCell(frontend::kListSkater, 1, 0, &text), 2);
  EXPECT_EQ(text, "2");
  EXPECT_EQ(frontend::FeMatchLineCell(frontend::kListSkater, 4, 0, &text), 4);
  EXPECT_EQ(frontend::FeMatchLineCell(frontend::kListSkater, 2, 1, &text), 1);
  EXPECT_EQ(frontend::FeMatchLineCell(frontend::kListSkater, 1, 8, &text), 0);
  EXPECT_EQ(text, "") << "past the lines";
  ASSERT_EQ(selection->SortGameGoalieLines(FixtureLeague::kAway, 166), 2);
  EXPECT_EQ(frontend::FeMatchLineCell(frontend::kListGoalie, 55, 0, &text), 0);
  EXPECT_EQ(text, "0");
  EXPECT_EQ(frontend::FeMatchLineCell(frontend::kListSkater, 1, 0, &text), 2) << "the skaters' list is kept";
}

// The comparison: each row of both teams, the made/tried rows, the percentages of one
// decimal (the face-offs' adding up to 100.0) and the times.
TEST_F(Stats, ComparisonRows) {
  Open(frontend::kComparisonScreen);
  EXPECT_EQ(GetInt(25500), frontend::FeIndexOfTeam(FixtureLeague::kHome));
  EXPECT_EQ(GetInt(25501), frontend::FeIndexOfTeam(FixtureLeague::kAway));
  auto row = [](std::uint16_t item, int r) {
    SetInt(item, static_cast<std::uint32_t>(r));
    return std::string(GetText(static_cast<std::uint16_t>(item - 1)));
  };
  constexpr std::uint16_t kAway = 28401, kHome = 28403;
  const std::tuple<int, const char*, const char*> rows[] = {
      {0, "1", "4"},         {1, "12", "20"},       {3, "0/0", "1/4"},    {7, "1/3", "2/3"},
      {8, "33.3", "66.7"},   {11, "0/0", "30/40"},  {16, "0:00", "7:30"}, {17, "0:00", "11:05"},
      {18, "", ""},
  };
  for (const auto& [r, away, home] : rows) {
    SCOPED_TRACE(r);
    EXPECT_EQ(row(kAway, r), away);
    EXPECT_EQ(row(kHome, r), home);
  }
}

// A team that met itself: the match's other team word holds 60, and both sides show the
// one team.
TEST_F(Stats, TeamMeetingItselfShowsOneTeam) {
  league::League& l = league.synthetic().league();
  l.Get<league::GameHeaderTable>(league::slot::kGameHeader)->GetRecord(0)->Set(league::GameHeader::awayTeam, 60);
  EXPECT_EQ(frontend::FeMatchTeamOfSide(0), FixtureLeague::kHome);
  EXPECT_EQ(frontend::FeMatchTeamOfSide(1), FixtureLeague::kHome);
  Open(frontend::kComparisonScreen);
  EXPECT_EQ(GetInt(25500), GetInt(25501));
  EXPECT_STREQ(GetText(28406), GetText(28407));
}

}  // namespace
}  // namespace frontend_test
