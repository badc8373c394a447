// The season's calendar (32) and the day schedules (39, 40) over the fixture league with
// team 3 a user's: the grid of three weeks with home and away games, a win, a loss and a
// tie; the month the calendar opens on; the question before a simulation or a game and
// what the recording league is asked; the games of a day, six at a time, and the date
// of a day without games.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_setup.h"
#include "frontend/fe_calendar.h"
#include "frontend/fe_cell_text.h"
#include "frontend/fe_season.h"
#include "frontend/fe_selection.h"
#include "frontend_fixture.h"
#include "support/fe_fixture_league.h"
#include "support/scoped_game_setup.h"

namespace frontend_test {
namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::GetText;
using gui::ScreenEngine::SetInt;

constexpr std::uint16_t kDayCell = 28802, kSimulate = 28805, kMonth = 28806, kOpponent = 28807, kSide = 28828,
                        kResult = 28849, kDate = 28870, kWeek = 28891, kCanPlay = 28892, kPlay = 28897,
                        kTeam = 28898, kUserTeam = 28899, kLeave = 28900, kDone = 28901, kVersus = 28906,
                        kMonthName = 28986, kDayText = 28987;
constexpr std::uint16_t kDayRow = 28600, kAwayName = 28602, kHomeName = 28608, kAwayIndex = 28614,
                        kAwayScore = 28626, kHomeScore = 28632, kShownRow = 25514, kRows = 25515, kState = 25516,
                        kDateText = 25531;

std::string Team(int column, int team) {
  std::string text;
  frontend::FeCellText(frontend::kListTeam, column, team, &text);
  return text;
}

class Calendar : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    const int teams[] = {0, 1, 2, 3};
    league.synthetic().SetHeader(0, 14, teams, 0b1000);
    setup_->game_kind = frontend::FeSeasonGameKind(0);
    frontend::FeSetSelectedTeam(3);
  }
  void TearDown() override {
    shell.on_pause = nullptr;
    FrontEndTest::TearDown();
    frontend::FeSetSelectedTeam(-1);
  }
  // Team 3: a win away at team 1 on day 3, a loss at home to team 0 on day 5, a tie
  // away at team 2 (after overtime) on day 8, its next game away at team 0 on day 10.
  void Season() {
    league.synthetic().SetSchedule({{3, 3, 1, 4, 2},
                                    {5, 0, 3, 3, 1},
                                    {8, 3, 2, 2, 2, true},
                                    {10, 3, 0, 0, 0, false, 0, 0, false, false},
                                    {10, 1, 2, 0, 0, false, 0, 0, false, false}});
  }
  // The main menu plays exhibitions: the season's flags are set again after it.
  void Open(std::uint16_t screen) {
    ASSERT_TRUE(RunUntilShown(73));
    ASSERT_TRUE(ShowScreens({2}));
    setup_->game_kind = frontend::FeSeasonGameKind(0);
    ASSERT_TRUE(ShowScreens({screen}));
  }

  support::ScopedGameSetup setup_;
  FixtureLeague league;
};

TEST(SeasonDays, DaysOfTheMonthAndMonthPages) {
  const std::pair<int, int> days[] = {{-1, 0},   {0, 1},    {30, 31}, {31, 1},  {60, 30},  {61, 1},
                                      {91, 31},  {92, 1},   {122, 31}, {123, 1}, {151, 29}, {152, 1},
                                      {182, 31}, {183, 1}, {212, 30}, {213, 0}, {255, 0}};
  for (const auto& [day, n] : days) EXPECT_EQ(frontend::FeSeasonDayOfMonth(day), n) << "day " << day;
  const std::pair<int, int> pages[] = {{1, 3}, {2, 4}, {3, 5}, {4, 6}, {5, 0}, {9, 0}, {10, 0}, {11, 1}, {12, 2}};
  for (const auto& [month, page] : pages) EXPECT_EQ(frontend::FeMonthPage(month), page) << "month " << month;
  EXPECT_EQ(frontend::FeMonthPageFirstDay(3), 92);
  EXPECT_EQ(frontend::FeMonthPageFirstDay(7), -1);
}

// Opened on the week of team 3's next game with that day chosen (a user team's open
// game: play is open); the first weeks of October with the played games; a cell before
// October 1 shows nothing.
TEST_F(Calendar, GridOfAUserTeam) {
  Season();
  Open(frontend::kCalendarScreen);
  EXPECT_EQ(GetInt(kMonth), 0);
  EXPECT_EQ(GetInt(kWeek), 2);
  EXPECT_EQ(GetInt(kDayCell), 1) << "day 10 is the second cell of week 2";
  EXPECT_EQ(GetInt(kUserTeam), 1);
  EXPECT_EQ(GetInt(kCanPlay), 1);
  EXPECT_STREQ(GetText(kMonthName), "October 1999");
  EXPECT_EQ(GetText(kDayText), "October 11, 1999  -  at " + frontend::FeTeamFullName(0));

  SetInt(kWeek, 0);
  struct Cell {
    int cell;
    std::string date, versus, result;
    int side, opponent;
  };
  const Cell cells[] = {
      {4, "", "", "", 0, 99},  // September 30
      {5, "1", "", "", 0, 99},
      {8, "4", "@ " + Team(223, 1), "W 4 - 2", 2, frontend::FeIndexOfTeam(1)},
      {10, "6", Team(223, 0), "L 3 - 1", 1, frontend::FeIndexOfTeam(0)},
      {13, "9", "@ " + Team(223, 2), "T 2 - 2", 2, frontend::FeIndexOfTeam(2)},
      {15, "11", "@ " + Team(223, 0), "", 2, frontend::FeIndexOfTeam(0)},
      {20, "16", "", "", 0, 99},
  };
  for (const Cell& c : cells) {
    const auto k = static_cast<std::uint16_t>(c.cell);
    SCOPED_TRACE(c.cell);
    EXPECT_EQ(GetText(kDate + k), c.date);
    EXPECT_EQ(GetText(kVersus + k), c.versus);
    EXPECT_EQ(GetText(kResult + k), c.result);
    EXPECT_EQ(GetInt(kSide + k), c.side);
    EXPECT_EQ(GetInt(kOpponent + k), c.opponent);
  }
  SetInt(kDayCell, 8);
  EXPECT_EQ(GetInt(kCanPlay), 0) << "a played game";
  SetInt(kDayCell, 21);
  EXPECT_EQ(GetInt(kDayCell), 21);
  EXPECT_EQ(GetInt(kCanPlay), 0) << "no cell 21: nothing changes";

  // A computer team's calendar never opens play; the month rows put the grid on a
  // month's first week.
  SetInt(kDayCell, 15);
  SetInt(kTeam, static_cast<std::uint32_t>(frontend::FeIndexOfTeam(1)));
  EXPECT_EQ(GetInt(kUserTeam), 0);
  EXPECT_EQ(GetInt(kCanPlay), 0);
  SetInt(kMonth, 3);
  EXPECT_EQ(GetInt(kWeek), (92 + 5) / 7) << "January 1 in the first week shown";
  SetInt(kMonth, 7);
  EXPECT_EQ(GetInt(kMonth), 7);
  EXPECT_EQ(GetInt(kWeek), (92 + 5) / 7) << "no eighth month";
}

// With no open game left the calendar opens on April.
TEST_F(Calendar, OpensOnAprilWhenTheTeamHasNoGameLeft) {
  league.synthetic().SetSchedule({{3, 3, 1, 4, 2}});
  Open(frontend::kCalendarScreen);
  EXPECT_EQ(GetInt(kMonth), 6);
  EXPECT_EQ(GetInt(kWeek), (183 + 5) / 7);
}

// Simulate and play are asked first; a no does nothing; a yes simulates up to the day
// (play: up to the day before, then the team's game goes to the sides).
TEST_F(Calendar, ConfirmedSimulateAndPlay) {
  Season();
  Open(frontend::kCalendarScreen);
  AnswerBoxesFromQueue();
  answers = {frontend::kAnswerNo};
  Press(kSimulate);
  EXPECT_EQ(boxes, std::vector<std::string>{"The games up to that day are played out"});
  EXPECT_TRUE(league.simulations.empty());
  EXPECT_EQ(GetInt(kDone), 1);
  Press(kSimulate);
  EXPECT_EQ(league.simulations, std::vector<int>{10});
  EXPECT_EQ(GetInt(kDone), 1) << "done";

  // Play on a day without an open game of the team is not offered.
  SetInt(kWeek, 0);
  SetInt(kDayCell, 8);
  Press(kPlay);
  EXPECT_TRUE(boxes.empty());
  SetInt(kDayCell, 15);
  Press(kPlay);
  EXPECT_EQ(league.simulations, (std::vector<int>{10, 9}));
  EXPECT_EQ(GetInt(25047), frontend::FeIndexOfTeam(3));
  EXPECT_EQ(GetInt(25061), frontend::FeIndexOfTeam(0));
  EXPECT_TRUE(RunUntilShown(7));
}

// Leaving goes back, or on to the team card once the season is over (no user game left).
TEST_F(Calendar, LeavingAfterTheSeasonGoesToTheTeamCard) {
  league.synthetic().SetSchedule({{3, 3, 1, 4, 2}});
  Open(frontend::kCalendarScreen);
  SetInt(kLeave, 1);
  EXPECT_EQ(GetInt(frontend::kItemNextScreen), frontend::kTeamCardScreen);
  EXPECT_EQ(GetInt(frontend::kItemForward), 1);
  EXPECT_EQ(GetInt(frontend::kItemBack), 0);
}

// Screen 39 lists the day chosen on the calendar, screen 40 the league's current day
// (the game the season header marks): names, goals once played, the state or the start.
TEST_F(Calendar, DaySchedulesSideBySide) {
  Season();
  Open(frontend::kCalendarScreen);
  frontend::CalendarRowGo(6);  // the chosen day 10
  ASSERT_TRUE(RunUntilShown(frontend::kPickedDayScreen));
  EXPECT_STREQ(GetText(kDateText), "October 11, 1999");
  EXPECT_EQ(GetInt(kRows), 1);
  EXPECT_EQ(GetText(kAwayName), Team(224, 3));
  EXPECT_EQ(GetText(kHomeName), Team(224, 0));
  EXPECT_EQ(GetText(kAwayName + 1), Team(224, 1));
  EXPECT_STREQ(GetText(kAwayScore), " ") << "not played";
  EXPECT_STREQ(GetText(kAwayName + 2), " ");
  EXPECT_EQ(GetInt(kAwayIndex + 2), frontend::kFeTeamCount);

  Forward(frontend::kTodayScreen);
  ASSERT_TRUE(RunUntilShown(frontend::kTodayScreen));
  EXPECT_STREQ(GetText(kDateText), "October 4, 1999") << "the header's current game is the first";
  EXPECT_EQ(GetText(kAwayName), Team(224, 3));
  EXPECT_STREQ(GetText(kAwayScore), "4");
  EXPECT_STREQ(GetText(kHomeScore), "2");
  EXPECT_STREQ(GetText(kState), "Final");
}

// Seven games make four rows; the fourth row shows games 2 to 6 and a blank slot. A day
// without games shows its own date and blank slots.
TEST_F(Calendar, RowsOfADayAndADayWithoutGames) {
  std::vector<league_test::ScriptedGame> games;
  for (int g = 0; g < 7; ++g) games.push_back({20, g % 4, (g + 1) % 4, g, 1, g == 2});
  league.synthetic().SetSchedule(games);
  Open(frontend::kTodayScreen);
  EXPECT_EQ(GetInt(kRows), 4);
  SetInt(kDayRow, 3);
  EXPECT_EQ(GetInt(kShownRow), 2);
  EXPECT_EQ(GetText(kAwayName), Team(224, 2)) << "game 2 first";
  EXPECT_STREQ(GetText(kAwayScore), "2");
  EXPECT_STREQ(GetText(kState), "OT");
  EXPECT_EQ(GetText(kAwayName + 4), Team(224, 6 % 4)) << "game 6";
  EXPECT_STREQ(GetText(kAwayName + 5), " ");
  SetInt(kDayRow, 4);
  EXPECT_EQ(GetInt(kShownRow), 2) << "no fifth row";

  // Day 1 of the calendar has no games: its own date.
  league.synthetic().SetSchedule({{10, 3, 0, 0, 0, false, 0, 0, false, false}});
  Forward(frontend::kCalendarScreen);
  ASSERT_TRUE(RunUntilShown(frontend::kCalendarScreen));
  SetInt(kWeek, 0);
  SetInt(kDayCell, 6);
  frontend::CalendarRowGo(6);
  ASSERT_TRUE(RunUntilShown(frontend::kPickedDayScreen));
  EXPECT_EQ(GetInt(kRows), 0);
  EXPECT_STREQ(GetText(kDateText), "October 2, 1999");
  EXPECT_STREQ(GetText(kHomeName), " ");
}

}  // namespace
}  // namespace frontend_test
