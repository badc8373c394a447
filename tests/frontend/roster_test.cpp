// The team rosters (screen 16) over the fixture league: the team named and its players
// listed as the screen opens, each column's rows asked one by one, a heading sorting
// the list and the same heading again turning it round, the team stepped, and nothing
// answered once the screen is left.
#include <gtest/gtest.h>

#include <string>

#include "frontend/fe_roster.h"
#include "frontend_fixture.h"
#include "support/fe_fixture_league.h"

namespace frontend_test {
namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::GetText;
using gui::ScreenEngine::SetInt;

constexpr std::uint16_t kStart = 27001, kPlace = 27002, kNick = 27003, kSort = 27008, kName = 27009, kNumber = 27010,
                        kPosition = 27011, kRating = 27016, kStatus = 27017, kCell = 27018, kTeams = 27019,
                        kCount = 27023, kTeamId = 27024, kStep = 31162, kAwayTeam = 25047;

class Roster : public FrontEndTest {
 protected:
  // Row `row` of the column of item `column` as the screen asks it.
  static std::string Ask(std::uint16_t column, int row) {
    SetInt(column, static_cast<std::uint32_t>(row));
    return GetText(kCell);
  }

  FixtureLeague league;
};

TEST_F(Roster, ListsSortsAndStepsTheTeams) {
  ASSERT_TRUE(RunUntilShown(73));
  Forward(2);
  ASSERT_TRUE(RunUntilShown(2));
  SetInt(kAwayTeam, 1);  // the rosters start at the away team's chooser position
  Forward(frontend::kRosterScreen);
  ASSERT_TRUE(RunUntilShown(frontend::kRosterScreen));
  EXPECT_EQ(GetInt(kTeams), 46);
  EXPECT_EQ(GetInt(kTeamId), 1);
  EXPECT_STREQ(GetText(kPlace), "TEAM 1");
  EXPECT_EQ(GetInt(kCount), 10);

  // By last name: the goalies G00 and G01, then the skaters P00 ...
  EXPECT_EQ(Ask(kName, 0), "G00");
  EXPECT_EQ(Ask(kNumber, 0), "30");
  EXPECT_EQ(Ask(kName, 2), "P00");
  EXPECT_EQ(Ask(kStatus, 2), "Healthy");
  EXPECT_EQ(Ask(kName, 9), "P07");
  EXPECT_EQ(Ask(kName, 10), "") << "past the last row the column ends";
  EXPECT_EQ(Ask(27015, 0), "") << "the unused column shows nothing";
  EXPECT_EQ(Ask(kRating, 2), "40");
  // A field the player lacks (the fixture's skaters have no position) shows as a blank,
  // not as the end of the column.
  EXPECT_EQ(Ask(kPosition, 2), " ");

  SetInt(kSort, 2);  // the name heading again: the other way round
  EXPECT_EQ(Ask(kName, 0), "P07");
  EXPECT_EQ(Ask(kName, 9), "G00");
  SetInt(kSort, 2);
  EXPECT_EQ(Ask(kName, 0), "G00");
  SetInt(kSort, 1);  // the numbers, lowest first
  EXPECT_EQ(Ask(kNumber, 0), "2");
  EXPECT_EQ(Ask(kNumber, 9), "31");
  SetInt(kSort, 8);  // no such column: nothing changes
  EXPECT_EQ(Ask(kNumber, 0), "2");

  SetInt(kStep, 1);  // Right: the next team, in the same order
  EXPECT_EQ(GetInt(kTeamId), 2);
  EXPECT_STREQ(GetText(kPlace), "TEAM 2");
  EXPECT_EQ(Ask(kNumber, 0), "2");
  SetInt(kStep, 2);
  SetInt(kStep, 2);  // Left twice: team 0, whose name lines change places
  EXPECT_EQ(GetInt(kTeamId), 0);
  EXPECT_STREQ(GetText(kNick), "Team 0");

  Back();
  ASSERT_TRUE(RunUntilShown(2));
  EXPECT_EQ(Ask(kName, 0), "") << "the handlers answer only on the roster";
  EXPECT_EQ(GetInt(kStart), 0) << "the next visit starts at the team shown last";
}

}  // namespace
}  // namespace frontend_test
