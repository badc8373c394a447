// The statistic tables' cells by line kind: integers, percentages and fractions with
// each output asked for, zero divisors, the goals-against averages, the crosswise
// home and road shares, and the streaks.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "frontend/fe_line_text.h"
#include "frontend_fixture.h"

namespace frontend_test {
namespace {

using frontend::Column;
using frontend::FeLineOut;

// Both numbers start at -99, a value that none of the rows expects, so an output the cell function
// leaves unwritten fails in CheckRows instead of passing as a zero.
struct Cell {
  std::string text;
  std::int32_t integer = -99;
  float real = -99.0f;
};

// Asks a cell with every output, and again with the text alone and with the integer
// alone: each output is the same whatever else is asked.
template <class Ask>
Cell Every(Ask ask) {
  Cell all;
  std::array<char, 32> text{};
  ask(FeLineOut{&all.integer, &all.real, text});
  all.text = text.data();
  std::array<char, 32> alone{};
  // A null pointer marks an output that is not wanted, so the cell function has to check before it
  // writes, and the text must not depend on a number having been stored first.
  ask(FeLineOut{nullptr, nullptr, alone});
  EXPECT_EQ(all.text, alone.data());
  // Starts from the same -99 as Cell: an integer left unwritten in both calls agrees here and is
  // caught by CheckRows.
  std::int32_t integer = -99;
  ask(FeLineOut{&integer, nullptr, {}});
  EXPECT_EQ(all.integer, integer);
  return all;
}

// `text` is what the table prints, `real` the unrounded value and `integer` that value rounded to
// the nearest whole, halves upwards: 37.5 gives 38 and 2.5 gives 3.
struct Row {
  int column;
  const char* text;
  std::int32_t integer;
  float real;
};

template <class Ask>
void CheckRows(std::initializer_list<Row> rows, Ask ask) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.column);
    const Cell c = Every([&](const FeLineOut& out) { ask(Column(row.column), out); });
    EXPECT_EQ(c.text, row.text);
    EXPECT_EQ(c.integer, row.integer);
    EXPECT_NEAR(c.real, row.real, 1e-3f);
  }
}

TEST(LineText, MatchSkaterLine) {
  using L = league::SkaterGameLine;
  L line{};
  const std::pair<L::Field, int> values[] = {
      {L::evenGoals, 1},     {L::powerPlayGoals, 1},  {L::evenAssists, 1}, {L::shots, 6},
      {L::plusMinus, -2},    {L::iceSeconds, 1201},   {L::faceoffsWon, 3}, {L::faceoffsLost, 5},
      {L::fightsWon, 1},     {L::minorPenalties, 2},  {L::hitsGiven, 4},   {L::hitsTaken, 7},
      {L::oneTimerGoals, 1}, {L::oneTimersMissed, 2},
  };
  for (const auto& [field, value] : values) line.Set(field, value);
  auto ask = [&](frontend::CellColumnId c, const FeLineOut& out) { frontend::FeMatchSkaterLineCell(line, c, out); };
  // Goals are 1 + 1 = 2, and the assist makes 3 points; 2 goals on 6 shots give 33.3. Faceoffs are
  // 3 won of 3 + 5, or 37.5. Column 17 counts two minutes for each of the 2 minors and five for
  // the fight, 9 in all. Column 121 is 1 one-timer scored of 1 + 2 tried.
  CheckRows({{1, "2", 2, 2.0f},
             {3, "3", 3, 3.0f},
             {5, "33.3", 33, 100.0f / 3.0f},
             {7, "-2", -2, -2.0f},
             {10, "21", 21, 21.0f},  // 20:01 on the ice
             {13, "37.5", 38, 37.5f},
             {14, "4", 4, 4.0f},
             {15, "7", 7, 7.0f},
             {17, "9", 9, 9.0f},
             {38, "1", 1, 1.0f},
             {121, "33.3", 33, 100.0f / 3.0f},
             {24, "0", 0, 0.0f}},
            ask);
  // The two goals stay in the record, so this divides 2 by 0 and must come out as zero in all
  // three outputs.
  line.Set(L::shots, 0);
  CheckRows({{5, "0.0", 0, 0.0f}}, ask);  // no shots: no percentage
}

TEST(LineText, SeasonSkaterLine) {
  using L = league::SkaterSeasonLine;
  L line{};
  // A plus-minus of -130 is below what a signed byte holds, so the season line has to keep it in a
  // wider signed field.
  const std::pair<L::Field, int> values[] = {{L::evenGoals, 10},   {L::powerPlayGoals, 4},  {L::powerPlayAssists, 3},
                                             {L::evenAssists, 6},  {L::gamesPlayed, 8},     {L::shots, 40},
                                             {L::plusMinus, -130}, {L::gameWinningGoals, 2}};
  for (const auto& [field, value] : values) line.Set(field, value);
  auto ask = [&](frontend::CellColumnId c, const FeLineOut& out) { frontend::FeSeasonSkaterLineCell(line, c, out); };
  // Points are 10 + 4 goals and 3 + 6 assists, 23. The per-game columns divide by the 8 games: 23
  // / 8 = 2.875 prints as 2.9 and rounds to 3, and 40 shots / 8 give 5.0. Column 20 adds the
  // power-play goals and assists, 4 + 3.
  CheckRows({{3, "23", 23, 23.0f},
             {5, "35.0", 35, 35.0f},
             {7, "-130", -130, -130.0f},
             {20, "7", 7, 7.0f},
             {32, "8", 8, 8.0f},
             {34, "2.9", 3, 23.0f / 8.0f},
             {35, "5.0", 5, 5.0f},
             {42, "2", 2, 2.0f}},
            ask);
}

// A user's match line: the hits are the record's bytes 5 and 6, the plus-minus signed.
TEST(LineText, UserMatchLine) {
  using L = league::UserGameLine;
  L line{};
  const std::pair<L::Field, int> values[] = {{L::evenGoals, 2},      {L::shortHandedGoals, 1}, {L::powerPlayAssists, 2},
                                             {L::shots, 9},          {L::plusMinus, -5},       {L::hitsGiven, 11},
                                             {L::hitsTaken, 6},      {L::fightsLost, 1},       {L::minorPenalties, 1},
                                             {L::breakawayGoals, 1}, {L::breakawaysMissed, 2}};
  for (const auto& [field, value] : values) line.Set(field, value);
  auto ask = [&](frontend::CellColumnId c, const FeLineOut& out) { frontend::FeUserMatchLineCell(line, c, out); };
  // The lost fight counts the same five minutes as the won one in the match skater's line: 2 + 5 =
  // 7 in column 17. Columns 24 and 25 are the breakaways tried, 1 + 2, and scored, 1. No faceoffs
  // are set, so column 13 meets a zero divisor.
  CheckRows({{1, "3", 3, 3.0f},
             {3, "5", 5, 5.0f},
             {5, "33.3", 33, 100.0f / 3.0f},
             {7, "-5", -5, -5.0f},
             {14, "11", 11, 11.0f},
             {15, "6", 6, 6.0f},
             {17, "7", 7, 7.0f},
             {24, "3", 3, 3.0f},
             {25, "1", 1, 1.0f},
             {13, "0.0", 0, 0.0f}},
            ask);
}

TEST(LineText, MatchGoalieLine) {
  league::GoalieGameLine line{};
  line.Set(league::GoalieGameLine::secondsPlayed, 2950);  // 49:10, 50 minutes rounded up
  line.Set(league::GoalieGameLine::shotsFaced, 21);
  line.Set(league::GoalieGameLine::goalsAgainst, 2);
  line.Set(league::GoalieGameLine::assists, 1);
  line.Set(league::GoalieGameLine::regulationUnits, 4);  // 20-minute periods
  auto ask = [&](frontend::CellColumnId c, const FeLineOut& out) { frontend::FeMatchGoalieLineCell(line, c, out); };
  // Saves are derived, 21 faced - 2 against = 19. The average works from the rounded-up minutes: 2
  // x 20 / 50 = 0.80, where the raw 2950 seconds would give 0.81.
  CheckRows({{2, "1", 1, 1.0f},
             {3, "1", 1, 1.0f},
             {10, "50", 50, 50.0f},
             {52, "21", 21, 21.0f},
             {53, "19", 19, 19.0f},
             {54, ".905", 1, 19.0f / 21.0f},  // a fraction below one has no leading zero
             {55, "2", 2, 2.0f},
             {162, "0.80", 1, 0.8f},  // 2 against in 50 of 20-minute periods
             {99, "0", 0, 0.0f}},     // not a column of the line
            ask);
  // Every shot saved reads 1.000; no shots at all and no minutes give zeros.
  line.Set(league::GoalieGameLine::goalsAgainst, 0);
  CheckRows({{54, "1.000", 1, 1.0f}}, ask);
  line.Set(league::GoalieGameLine::shotsFaced, 0);
  line.Set(league::GoalieGameLine::secondsPlayed, 0);
  CheckRows({{54, ".000", 0, 0.0f}, {162, "0.00", 0, 0.0f}}, ask);
}

TEST(LineText, SeasonGoalieLine) {
  league::GoalieSeasonLine line{};
  line.Set(league::GoalieSeasonLine::gamesPlayed, 10);
  line.Set(league::GoalieSeasonLine::saves, 181);
  line.Set(league::GoalieSeasonLine::goalsAgainst, 19);
  line.Set(league::GoalieSeasonLine::wins, 6);
  line.Set(league::GoalieSeasonLine::losses, 3);
  line.Set(league::GoalieSeasonLine::ties, 1);
  line.Set(league::GoalieSeasonLine::shutouts, 2);
  auto ask = [&](frontend::CellColumnId c, const FeLineOut& out) { frontend::FeSeasonGoalieLineCell(line, c, out); };
  // Unlike the match line, this one is given saves, and the shots faced are a sum: 181 + 19 = 200,
  // so the share is 181 / 200 = .905.
  CheckRows({{32, "10", 10, 10.0f},
             {52, "200", 200, 200.0f},
             {54, ".905", 1, 0.905f},
             {59, "6", 6, 6.0f},
             {60, "3", 3, 3.0f},
             {61, "1", 1, 1.0f},
             {65, "2", 2, 2.0f},
             {162, "0.00", 0, 0.0f}},  // no minutes played
            ask);
}

// A team's season: the special-teams record and the season record, with different home
// and road shares so the crosswise columns show which they read.
TEST(LineText, SeasonTeamLine) {
  league::TeamSpecialTeams special{};
  special.Set(league::TeamSpecialTeams::homePowerPlayGoals, 2);
  special.Set(league::TeamSpecialTeams::homePowerPlayOpportunities, 4);
  special.Set(league::TeamSpecialTeams::roadPowerPlayGoals, 1);
  special.Set(league::TeamSpecialTeams::roadPowerPlayOpportunities, 5);
  special.Set(league::TeamSpecialTeams::homeTimesShortHanded, 10);
  special.Set(league::TeamSpecialTeams::homePowerPlayGoalsAgainst, 1);
  special.Set(league::TeamSpecialTeams::roadTimesShortHanded, 4);
  special.Set(league::TeamSpecialTeams::roadPowerPlayGoalsAgainst, 2);
  league::TeamSeasonStats season{};
  season.Set(league::TeamSeasonStats::homeWins, 2);
  season.Set(league::TeamSeasonStats::awayWins, 1);
  season.Set(league::TeamSeasonStats::homeLosses, 1);
  season.Set(league::TeamSeasonStats::goalsFor, 10);
  season.Set(league::TeamSeasonStats::goalsAgainst, 7);
  season.Set(league::TeamSeasonStats::overtimeWins, 1);
  season.Set(league::TeamSeasonStats::tiesVsLosing, 3);
  season.Set(league::TeamSeasonStats::longestWinlessStreak, 4);
  auto ask = [&](frontend::CellColumnId c, const FeLineOut& out) {
    frontend::FeSeasonTeamLineCell(special, &season, c, out);
  };
  // The games are wins plus losses, 3 + 1 = 4, and the 3 in tiesVsLosing do not add to them: 10
  // goals / 4 = 2.50. Power plays are 3 of 9 together, 2 of 4 at home and 1 of 5 on the road.
  // Penalty killing is the share not scored on: (14 - 3) / 14 = 78.6, at home (10 - 1) / 10, on
  // the road (4 - 2) / 4.
  CheckRows({{3, "6", 6, 6.0f},
             {18, "3", 3, 3.0f},
             {80, "1", 1, 1.0f},   // the first game-situation counter
             {112, "3", 3, 3.0f},  // the last
             {133, ".750", 1, 0.75f},
             {138, "33.3", 33, 100.0f / 3.0f},
             {139, "50.0", 50, 50.0f},  // the home share
             {140, "20.0", 20, 20.0f},  // the road share
             {146, "78.6", 79, 1100.0f / 14.0f},
             {147, "90.0", 90, 90.0f},
             {148, "50.0", 50, 50.0f},
             {161, "2.50", 3, 2.5f},
             {166, "4", 4, 4.0f}},
            ask);
  // Without its season record the season's columns are 0; a team without chances 0.0.
  league::TeamSpecialTeams none{};
  auto bare = [&](frontend::CellColumnId c, const FeLineOut& out) {
    frontend::FeSeasonTeamLineCell(none, nullptr, c, out);
  };
  CheckRows({{3, "0", 0, 0.0f}, {138, "0.0", 0, 0.0f}, {162, "0.00", 0, 0.0f}}, bare);
}

// Streaks need the language's words: the front end runs for them.
using LineTextStreaks = FrontEndTest;

TEST_F(LineTextStreaks, TeamAndUserStreaks) {
  league::TeamSpecialTeams special{};
  league::TeamSeasonStats season{};
  auto team = [&](int count, int kind) {
    season.Set(league::TeamSeasonStats::streakLength, count);
    season.Set(league::TeamSeasonStats::streakKind, kind);
    std::array<char, 16> text{};
    frontend::FeSeasonTeamLineCell(special, &season, Column(136), FeLineOut{nullptr, nullptr, text});
    return std::string(text.data());
  };
  // A length of 0 gives the dash even though kind 0 has a word, W, so the length decides first.
  EXPECT_EQ(team(0, 0), "-");
  EXPECT_EQ(team(3, 0), "W3");
  EXPECT_EQ(team(2, 3), "L2");
  league::UserProfile profile{};
  auto user = [&](int count, int kind) {
    profile.SetWord(61, count);
    profile.SetWord(60, kind);
    std::array<char, 16> text{};
    std::int32_t integer = -1;
    frontend::FeUserProfileLineCell(profile, Column(136), FeLineOut{&integer, nullptr, text});
    // The integer is the count as it stands, even where the text is a dash: -2 stays -2.
    EXPECT_EQ(integer, count);
    return std::string(text.data());
  };
  EXPECT_EQ(user(5, 1), "U5");
  EXPECT_EQ(user(-2, 2), "-");
  EXPECT_EQ(user(4, 9), "4") << "a kind without a word shows the count alone";
  // With 9 above and -1 below the known kinds, looking up the word needs a lower bound as well as
  // an upper one.
  EXPECT_EQ(user(4, -1), "4");
}

TEST(LineText, UserProfile) {
  league::UserProfile profile{};
  const std::pair<int, std::int32_t> words[] = {{0, 7},  {1, 5},  {2, 20}, {20, 3}, {23, 1}, {21, 2},
                                                {22, 0}, {54, 8}, {55, 2}, {56, 1}, {57, 0}, {19, 123456789}};
  for (const auto& [word, value] : words) profile.SetWord(word, value);
  auto ask = [&](frontend::CellColumnId c, const FeLineOut& out) { frontend::FeUserProfileLineCell(profile, c, out); };
  // Goals and assists are words 0 and 1, 7 + 5 = 12, and 7 goals on the 20 shots of word 2 give
  // 35.0. Games are 3 + 1 + 2 = 6, and the power play is word 55 over word 54, 2 / 8 = 25.0.
  // 123456789 has no exact float: the nearest is 123456792, so the text and the integer must not
  // be made from the real.
  CheckRows({{1, "7", 7, 7.0f},
             {3, "12", 12, 12.0f},
             {5, "35.0", 35, 35.0f},
             {32, "6", 6, 6.0f},
             {138, "25.0", 25, 25.0f},
             {146, "0.0", 0, 0.0f},  // no times short-handed
             {177, "123456789", 123456789, 123456789.0f}},
            ask);
}

}  // namespace
}  // namespace frontend_test
