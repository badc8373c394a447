// The list-cell text of players: every player column of FeCellText (a player by id) and
// FeRosterCellText (a row of the selection's lists) over a skater and a goalie of the
// fixture league, the jersey number from the roster slot and from the free-agent list,
// and the draft line of each kind; and the selection's lists, which keep at most their
// capacity whatever the league holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "frontend/fe_cell_text.h"
#include "frontend/fe_selection.h"
#include "frontend_fixture.h"
#include "league/record_table.h"
#include "support/fe_fixture_league.h"

namespace frontend_test {
namespace {

using league::GoalieRecord;
using league::SkaterRecord;
using league_test::SyntheticLeague;

const int kSkater = SyntheticLeague::SkaterId(0, 0);
const int kGoalie = SyntheticLeague::GoalieId(0, 0);

class CellText : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    league::League& l = league.synthetic().league();
    SkaterRecord& s = *l.Get<league::SkaterTable>(league::slot::kSkaters)->FindByPlayer(kSkater);
    s.SetText(SkaterRecord::firstName, "Jonas");
    s.SetText(SkaterRecord::shortFirstName, "J.");
    s.SetText(SkaterRecord::cardText, "Boston");
    s.SetText(SkaterRecord::cardCode, "US");
    s.SetText(SkaterRecord::cardNote, "Rookie");
    s.SetText(SkaterRecord::cardLongText, "Hartford Whalers");
    s.SetText(SkaterRecord::draftTeam, "BOS");
    const std::pair<SkaterRecord::Field, int> skater_values[] = {
        {SkaterRecord::position, 1},   {SkaterRecord::heightInches, 1},  {SkaterRecord::weight, 190},
        {SkaterRecord::birthDay, 3},   {SkaterRecord::birthMonth, 12},   {SkaterRecord::birthYear, 1975},
        {SkaterRecord::R1, 85},        {SkaterRecord::R2, 70},           {SkaterRecord::R3, 71},
        {SkaterRecord::R4, 72},        {SkaterRecord::R5, 73},           {SkaterRecord::R6, 74},
        {SkaterRecord::R7, 75},        {SkaterRecord::R8, 76},           {SkaterRecord::R9, 77},
        {SkaterRecord::R10, 78},       {SkaterRecord::handedness, 1},    {SkaterRecord::draftKind, 1},
        {SkaterRecord::draftRound, 2}, {SkaterRecord::draftOverall, 31}, {SkaterRecord::draftYear, 1994},
        {SkaterRecord::value45, 2},    {SkaterRecord::D4, 17},           {SkaterRecord::jerseyNumber, 77},
    };
    for (const auto& [field, value] : skater_values) s.Set(field, value);
    GoalieRecord& g = *l.Get<league::GoalieTable>(league::slot::kGoalies)->FindByGoalie(kGoalie);
    g.SetText(GoalieRecord::shortFirstName, "G.");
    g.SetText(GoalieRecord::draftTeam, "NYR");
    const std::pair<GoalieRecord::Field, int> goalie_values[] = {
        {GoalieRecord::G1, 80},          {GoalieRecord::G2, 61},        {GoalieRecord::G3, 62},
        {GoalieRecord::G4, 63},          {GoalieRecord::G5, 64},        {GoalieRecord::G6, 65},
        {GoalieRecord::birthDay, 9},     {GoalieRecord::birthMonth, 4}, {GoalieRecord::birthYear, 1971},
        {GoalieRecord::draftKind, 2},    {GoalieRecord::draftRound, 1}, {GoalieRecord::draftOverall, 3},
        {GoalieRecord::draftYear, 1990},
    };
    for (const auto& [field, value] : goalie_values) g.Set(field, value);
    l.Get<league::TeamTable>(league::slot::kTeams)->FindByTeam(0)->SetText(league::TeamRecord::abbreviation, "ZER");
    // Team 0's line-up in the roster list: the skater is row 0 ("P00" comes first by
    // name), the goalie row 8.
    selection = frontend::GetFeSelection();
    ASSERT_NE(selection, nullptr);
    selection->BuildRosterList(0, frontend::kFeListRoster, 0);
    ASSERT_EQ(selection->ListEntry(frontend::kFeListRoster, 0).PlayerId(), kSkater);
    ASSERT_EQ(selection->ListEntry(frontend::kFeListRoster, 8).PlayerId(), kGoalie);
  }

  static std::string Cell(int list_type, int column, int key) {
    std::string text = "unchanged";
    frontend::FeCellText(list_type, column, key, &text);
    return text;
  }
  static std::string Roster(int kind, int column, int row) {
    std::string text = "unchanged";
    frontend::FeRosterCellText(kind, column, row, &text);
    return text;
  }

  FixtureLeague league;
  frontend::FeSelection* selection = nullptr;
};

// Each player column by id and by roster row; "-" marks a column the roster rows do
// not serve ("" written), null a roster text equal to the cell's.
TEST_F(CellText, PlayerColumns) {
  struct Row {
    int column;
    const char *skater, *goalie;
    const char *roster_skater = nullptr, *roster_goalie = nullptr;
  };
  const Row rows[] = {
      {177, "", ""},
      {178, "1", "3000"},
      {179, "Jonas", "Goalie"},
      {180, "P00", "G00"},
      {181, "J. P00", "G. G00"},
      {182, "2", "30"},
      {183, "Center", "Goalie"},
      {184, "C", "G"},
      {185, "6'1\"", "6'0\""},
      {186, "6'", "6'", "", ""},
      {187, "1\"", "0\"", "", ""},
      {188, "190", "180"},
      {189, "3", "9", "", ""},
      {190, "12", "4", "", ""},
      {191, "1975", "1971"},
      {192, "", "", "December 3, 1975", "April 9, 1971"},
      {194, "", "", "Healthy", "Healthy"},
      {195, "85", "80"},
      {196, "Left", "Right"},
      {197, "Boston", ""},
      {198, "US", ""},
      {199, "Rookie", ""},
      {200, "", "", "Hartford Whalers", ""},
      {202, "", "", "BOS's 2nd choice, 31st overall, 1994 entry draft.",
       "NYR's 1st choice, 3rd overall, 1990 suppl. draft."},
      {203, "70", ""},
      {204, "71", "", "", ""},
      {205, "73", ""},
      {206, "74", ""},
      {207, "76", ""},
      {208, "75", ""},
      {209, "72", ""},
      {210, "77", ""},
      {211, "78", ""},
      {212, "", ""},
      {213, "", "61"},
      {214, "", "63"},
      {215, "", "64"},
      {216, "", "65"},
      {217, "", "62"},
      {218, "2", "0", "", ""},
      {221, "17", "", "", ""},
      {223, "ZER", "ZER", "", ""},
      {222, "", "", "", ""},
      {240, "", "", "", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.column);
    EXPECT_EQ(Cell(frontend::kListPlayer, r.column, kSkater), r.skater);
    EXPECT_EQ(Cell(frontend::kListPlayer, r.column, kGoalie), r.goalie);
    EXPECT_EQ(Roster(frontend::kFeListRoster, r.column, 0), r.roster_skater ? r.roster_skater : r.skater);
    EXPECT_EQ(Roster(frontend::kFeListRoster, r.column, 8), r.roster_goalie ? r.roster_goalie : r.goalie);
  }
}

// The numbers some columns give without a text: jersey, position code (6 the goalie),
// shooting side, rating; list types 3 and 4 find only their own kind; a row past the
// list or an unknown player writes nothing.
TEST_F(CellText, NumbersKindsAndMisses) {
  EXPECT_EQ(frontend::FeCellText(frontend::kListPlayer, 182, kSkater, nullptr), 2);
  EXPECT_EQ(frontend::FeCellText(frontend::kListPlayer, 183, kSkater, nullptr), 1);
  EXPECT_EQ(frontend::FeCellText(frontend::kListPlayer, 183, kGoalie, nullptr), 6);
  EXPECT_EQ(frontend::FeCellText(frontend::kListPlayer, 196, kSkater, nullptr), 1);
  EXPECT_EQ(frontend::FeCellText(frontend::kListPlayer, 205, kSkater, nullptr), 73);
  EXPECT_EQ(frontend::FeCellText(frontend::kListPlayer, 186, kSkater, nullptr), 6);
  EXPECT_EQ(Cell(frontend::kListSkater, 180, kSkater), "P00");
  EXPECT_EQ(Cell(frontend::kListSkater, 180, kGoalie), "");
  EXPECT_EQ(Cell(frontend::kListGoalie, 180, kGoalie), "G00");
  EXPECT_EQ(Cell(frontend::kListGoalie, 180, kSkater), "");
  EXPECT_EQ(Cell(frontend::kListPlayer, 180, 999), "");
  EXPECT_EQ(Cell(1, 180, kSkater), "");
  EXPECT_EQ(Roster(frontend::kFeListRoster, 180, 10), "");
  EXPECT_EQ(Roster(frontend::kFeListRoster, 180, -1), "");
  EXPECT_EQ(Roster(frontend::kFeListSecondRoster, 180, 0), "");  // not built
}

// The jersey number: the roster slot's on a team, the record's own for team 999 (and in
// the free-agent list), none on a team he does not play for.
TEST_F(CellText, JerseyNumbers) {
  EXPECT_EQ(frontend::FeJerseyNumber(kSkater, 0), 2);
  EXPECT_EQ(frontend::FeJerseyNumber(kSkater, frontend::kFeOwnJersey), 77);
  EXPECT_EQ(frontend::FeJerseyNumber(kSkater, 3), 0);
  EXPECT_EQ(frontend::FeJerseyNumber(kGoalie, 0), 30);
  EXPECT_EQ(frontend::FeJerseyNumber(999, 0), 0);
  SkaterRecord* agent = league.synthetic().league().Get<league::SkaterTable>(league::slot::kSkaters)->AppendZeroed();
  agent->Set(SkaterRecord::playerId, 1500);
  agent->Set(SkaterRecord::seasonEligible, 1);
  agent->Set(SkaterRecord::jerseyNumber, 44);
  agent->SetText(SkaterRecord::lastName, "Agent");
  selection->BuildRosterList(-1, frontend::kFeListFreeAgents, 0);
  ASSERT_EQ(selection->ListCount(frontend::kFeListFreeAgents), 1);
  EXPECT_EQ(Roster(frontend::kFeListFreeAgents, 182, 0), "44");
  EXPECT_EQ(Roster(frontend::kFeListFreeAgents, 180, 0), "Agent");
}

// A league with 900 free agents: the list keeps the first 800 in the league's order (by
// last name) and counts them; the roster lists and their team follow their builders,
// and an unknown kind changes nothing.
TEST_F(CellText, ListsKeepTheirCapacity) {
  auto* skaters = league.synthetic().league().Get<league::SkaterTable>(league::slot::kSkaters);
  for (int i = 0; i < 900; ++i) {
    SkaterRecord* r = skaters->AppendZeroed();
    ASSERT_NE(r, nullptr);
    r->Set(SkaterRecord::playerId, 1000 + i);
    r->Set(SkaterRecord::seasonEligible, 1);
    char name[8];
    std::snprintf(name, sizeof name, "F%03d", i);
    r->SetText(SkaterRecord::lastName, name);
  }
  selection->BuildRosterList(-1, frontend::kFeListFreeAgents, 0);
  EXPECT_EQ(selection->ListCount(frontend::kFeListFreeAgents), frontend::kFeFreeAgentCapacity);
  EXPECT_EQ(selection->ListEntry(frontend::kFeListFreeAgents, 0).PlayerId(), 1000);
  EXPECT_EQ(selection->ListEntry(frontend::kFeListFreeAgents, 799).PlayerId(), 1799);
  EXPECT_FALSE(selection->ListEntry(frontend::kFeListFreeAgents, 800));
  EXPECT_EQ(Roster(frontend::kFeListFreeAgents, 180, 799), "F799");
  EXPECT_EQ(Roster(frontend::kFeListFreeAgents, 180, 800), "");

  selection->BuildRosterList(2, frontend::kFeListSecondRoster, 0);
  EXPECT_EQ(selection->ListCount(frontend::kFeListSecondRoster), 10);
  EXPECT_EQ(selection->roster_team(), 0);  // the second list leaves the roster team
  // Sorted by the jersey on the team, highest first: the second goalie (31).
  selection->BuildRosterList(1, frontend::kFeListRosterSorted, league::kPlayerKeyJersey);
  EXPECT_EQ(selection->roster_team(), 1);
  EXPECT_EQ(selection->ListCount(frontend::kFeListRoster), 10);
  EXPECT_EQ(selection->ListEntry(frontend::kFeListRoster, 0).PlayerId(), SyntheticLeague::GoalieId(1, 1));
  selection->BuildRosterList(3, 7, 0);
  EXPECT_EQ(selection->roster_team(), 1);
  EXPECT_EQ(selection->ListCount(7), 0);
  EXPECT_EQ(selection->ListCount(frontend::kFeListRoster), 10);
}

// The line-up lists of screens 5 and 6 (the trade screen's two teams): each its own
// team beside the roster list, the last one built the roster team, any other screen
// nothing; the injured dropped from a line-up list keeping the others' order.
TEST_F(CellText, ScreenLineupsAndTheInjuredDropped) {
  selection->BuildRosterList(0, frontend::kFeListRoster, 0);
  selection->BuildScreenLineup(1, frontend::kFeListLineup6);
  selection->BuildScreenLineup(2, frontend::kFeListLineup5);
  EXPECT_EQ(selection->ScreenLineupCount(6), 10);
  EXPECT_EQ(selection->ScreenLineupCount(5), 10);
  EXPECT_EQ(selection->roster_team(), 2);
  EXPECT_EQ(selection->ListCount(frontend::kFeListRoster), 10) << "the roster list keeps team 0";
  const auto team_of = [](int id) { return id >= 3000 ? (id - 3000) / 5 : (id - 1) / 40; };
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(team_of(selection->ListEntry(frontend::kFeListRoster, i).PlayerId()), 0);
    EXPECT_EQ(team_of(selection->ListEntry(6, i).PlayerId()), 1);
    EXPECT_EQ(team_of(selection->ListEntry(5, i).PlayerId()), 2);
  }
  std::string name;
  frontend::FeCellText(frontend::kListPlayer, 181, selection->ListEntry(6, 3).PlayerId(), &name);
  EXPECT_EQ(Roster(6, 181, 3), name);
  EXPECT_FALSE(name.empty());
  EXPECT_EQ(Roster(5, 181, 10), "") << "past the count";
  selection->BuildScreenLineup(3, 7);
  EXPECT_EQ(selection->ScreenLineupCount(7), 0);
  EXPECT_EQ(selection->roster_team(), 2) << "another screen changes nothing";

  league::League& l = league.synthetic().league();
  l.mode = league::LeagueMode::kSeason;
  l.CreateSlot(league::slot::kSeasonInjuries, league::SeasonInjury::kTableId, league::capacity::kSeasonInjuries);
  std::array<league::PlayerRef, 10> list{};
  for (int i = 0; i < 10; ++i) list[static_cast<std::size_t>(i)] = selection->ListEntry(6, i);
  const league::PlayerRef third = list[3], fifth = list[5];
  l.Get<league::SeasonInjuryTable>(league::slot::kSeasonInjuries)->AppendZeroed()->Set(league::SeasonInjury::playerId, list[4].PlayerId());
  l.Get<league::SeasonInjuryTable>(league::slot::kSeasonInjuries)->AppendZeroed()->Set(league::SeasonInjury::playerId, list[0].PlayerId());
  EXPECT_EQ(frontend::FeDropInjured(list), 8);
  EXPECT_EQ(list[2], third);
  EXPECT_EQ(list[3], fifth);
  EXPECT_FALSE(list[8]) << "the freed tail is emptied";
}

// The leader board and a team's season lines, each row's name by its player and its
// numbers by the line: skater P03 of team 2 leads on 9 points, P01 of team 0 is second.
TEST_F(CellText, LeadersAndSeasonLines) {
  auto* lines = league.synthetic().league().Get<league::SkaterSeasonLineTable>(league::slot::kSkaterSeasonLines);
  league::SkaterSeasonLine& leader = *lines->FindByPlayer(SyntheticLeague::SkaterId(2, 3));
  leader.Set(league::SkaterSeasonLine::evenGoals, 5);
  leader.Set(league::SkaterSeasonLine::evenAssists, 4);
  league::SkaterSeasonLine& second = *lines->FindByPlayer(SyntheticLeague::SkaterId(0, 1));
  second.Set(league::SkaterSeasonLine::evenGoals, 2);
  second.Set(league::SkaterSeasonLine::evenAssists, 1);

  ASSERT_EQ(selection->LeaderBoard(frontend::kFeLeaderSkaters, 0), 10);  // by points
  std::string text;
  EXPECT_EQ(frontend::FeLeaderCellText(181, 0, &text), 0);
  EXPECT_EQ(text, "P03");
  EXPECT_EQ(frontend::FeLeaderCellText(3, 0, &text), 9);
  EXPECT_EQ(text, "9");
  frontend::FeLeaderCellText(1, 1, &text);
  EXPECT_EQ(text, "2");
  frontend::FeLeaderCellText(181, 10, &text);
  EXPECT_EQ(text, "") << "past the board";
  // A kind or field index outside the board's changes nothing.
  EXPECT_EQ(selection->LeaderBoard(3, 0), 0);
  EXPECT_EQ(selection->LeaderBoard(frontend::kFeLeaderGoalies, frontend::kFeLeaderFields), 0);
  EXPECT_EQ(selection->leader_kind(), frontend::kFeLeaderSkaters);
  EXPECT_EQ(selection->LeaderCount(), 10);

  ASSERT_EQ(selection->SortTeamSkaterLines(2, frontend::kFeLeaderField[0]), 8);
  EXPECT_EQ(frontend::FeSeasonLineCell(frontend::kListSkater, 3, 0, &text), 9);
  frontend::FeSeasonLineCell(frontend::kListSkater, 181, 0, &text);
  EXPECT_EQ(text, "P03");
  frontend::FeSeasonLineCell(frontend::kListSkater, 184, 0, &text);
  EXPECT_EQ(text, "") << "the fixture's skaters have no position";
  frontend::FeSeasonLineCell(frontend::kListSkater, 181, 8, &text);
  EXPECT_EQ(text, "");
  ASSERT_EQ(selection->SortTeamGoalieLines(2, 37), 2);
  frontend::FeSeasonLineCell(frontend::kListGoalie, 184, 0, &text);
  EXPECT_EQ(text, "G");
  frontend::FeSeasonLineCell(frontend::kListPlayer, 181, 0, &text);
  EXPECT_EQ(text, "") << "season lines are list types 3 and 4";
}

}  // namespace
}  // namespace frontend_test
