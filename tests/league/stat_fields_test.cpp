// Statistic fields: the comparisons, their tie-breaks, the minimum-games rule, the
// computed statistics and the name orders.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "league/league.h"
#include "league/stat_fields.h"

namespace league {
namespace {

// Pins down how two statistic lines compare under a numeric field id, how computed statistics
// behave when their divisor is 0, and how the comparisons drive InsertRanked. A comparison gives 1
// when its first argument ranks ahead, -1 when the second does, and 0 when they are level or the
// id is not handled. The builders start from Zero, which clears a record's bytes, so whatever a
// test does not set reads as 0. The ranking tests keep pointers into a vector, which must not grow
// while they are in use.
template <class R>
R Zero() {
  R r;
  std::memset(r.bytes, 0, sizeof r.bytes);
  return r;
}

// Goals go in as even-strength goals and power-play goals separately, so Skater(30, 0, 0, 0, 4) is
// a player whose goals all came on the power play.
SkaterSeasonLine Skater(int games, int evenGoals, int evenAssists, int shots = 0, int ppGoals = 0) {
  auto s = Zero<SkaterSeasonLine>();
  s.Set(SkaterSeasonLine::gamesPlayed, games);
  s.Set(SkaterSeasonLine::evenGoals, evenGoals);
  s.Set(SkaterSeasonLine::evenAssists, evenAssists);
  s.Set(SkaterSeasonLine::shots, shots);
  s.Set(SkaterSeasonLine::powerPlayGoals, ppGoals);
  return s;
}

// Goals against and saves are given apart; shots faced are their sum, so 10 and 100 mean 110
// shots.
GoalieSeasonLine Goalie(int games, int minutes, int units, int goalsAgainst, int saves, int wins = 0) {
  auto g = Zero<GoalieSeasonLine>();
  g.Set(GoalieSeasonLine::gamesPlayed, games);
  g.Set(GoalieSeasonLine::minutesPlayed, minutes);
  g.Set(GoalieSeasonLine::regulationUnits, units);
  g.Set(GoalieSeasonLine::goalsAgainst, goalsAgainst);
  g.Set(GoalieSeasonLine::saves, saves);
  g.Set(GoalieSeasonLine::wins, wins);
  return g;
}

TEST(stat_fields, ComparisonsAndTieBreaks) {
  struct Case {
    const char* name;
    // Held as a function so that each row builds its own records and the comparison runs in the
    // loop below, next to its name.
    std::function<int()> compare;
    int expect;
  };
  // In the rows with 20 minimum games, 6 goals on 10 shots is 60 % and 1 on 20 is 5 %. The better
  // shooter loses with 19 games against 20, but wins when both have 10, because the rule then no
  // longer separates them. The out-of-range rows use records that clearly differ, so their 0
  // cannot come from a tie.
  const Case cases[] = {
      {"level on points and goals: fewer games first",
       [] { return CompareSkaterField(Skater(10, 5, 5), Skater(12, 5, 5), 24); }, 1},
      {"more goals first on equal points",
       [] { return CompareSkaterField(Skater(10, 4, 6), Skater(10, 6, 4), 24); }, -1},
      {"level on points, goals and games", [] { return CompareSkaterField(Skater(10, 5, 5), Skater(10, 5, 5), 24); }, 0},
      {"level on power-play goals: fewer games first",
       [] { return CompareSkaterField(Skater(30, 0, 0, 0, 4), Skater(20, 0, 0, 0, 4), 13); }, -1},
      {"shots: more first", [] { return CompareSkaterField(Skater(1, 0, 0, 9), Skater(1, 0, 0, 3), 4); }, 1},
      {"min games 20: 19 games at 60 % after 20 games at 5 %",
       [] { return CompareSkaterField(Skater(19, 6, 0, 10), Skater(20, 1, 0, 20), 29, 20); }, -1},
      {"min games 20: both below, the percentages decide",
       [] { return CompareSkaterField(Skater(10, 6, 0, 10), Skater(10, 1, 0, 20), 29, 20); }, 1},
      {"a goalie without minutes ranks first in goals-against average",
       [] { return CompareGoalieField(Goalie(0, 0, 0, 0, 0), Goalie(5, 300, 60, 10, 100), 45); }, 1},
      {"save percentage: more first",
       [] { return CompareGoalieField(Goalie(5, 300, 60, 10, 100), Goalie(5, 300, 60, 10, 90), 46); }, 1},
      {"wins: fewer losses break the tie",
       [] {
         auto a = Goalie(5, 300, 60, 10, 100, 3), b = Goalie(5, 300, 60, 10, 100, 3);
         // Both goalies have 3 wins, so the single loss given to b decides for a.
         b.Set(GoalieSeasonLine::losses, 1);
         return CompareGoalieField(a, b, 37);
       },
       1},
      {"skater id 34 is out of range", [] { return CompareSkaterField(Skater(1, 9, 0), Skater(1, 0, 0), 34); }, 0},
      {"goalie id 33 is out of range", [] { return CompareGoalieField(Goalie(9, 1, 1, 1, 1), Goalie(1, 1, 1, 1, 1), 33); }, 0},
      {"game field 129 is not a comparison",
       [] { return CompareSkaterGameField(Zero<SkaterGameLine>(), Zero<SkaterGameLine>(), 129); }, 0},
      {"goalie game field 178 is out of range",
       [] {
         auto a = Zero<GoalieGameLine>();
         a.Set(GoalieGameLine::goals, 2);
         // Checks two ids in one number: 171 must give 1, which counts as 10, and 178 must give 0.
         // A wrong 1 or -1 from 178 would show as 11 or 9.
         return CompareGoalieGameField(a, Zero<GoalieGameLine>(), 178) + CompareGoalieGameField(a, Zero<GoalieGameLine>(), 171) * 10;
       },
       10},
      {"game points sum the three goal and assist kinds",
       [] {
         auto a = Zero<SkaterGameLine>(), b = Zero<SkaterGameLine>();
         a.Set(SkaterGameLine::shortHandedAssists, 2);
         b.Set(SkaterGameLine::evenGoals, 1);
         // Two short-handed assists make 2 points against 1 for the single goal, so a is ahead.
         return CompareSkaterGameField(a, b, 155);
       },
       1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.compare(), c.expect) << c.name;
}

TEST(stat_fields, ComputedStatistics) {
  const auto s = Skater(3, 1, 2, 3);
  EXPECT_FLOAT_EQ(s.ShootingPercent(), 100.0f / 3.0f);  // 33.333, not 33
  // No shots gives 0 and not a division by zero.
  EXPECT_EQ(Skater(3, 0, 0, 0).ShootingPercent(), 0.0f);
  EXPECT_EQ(s.Points(), 3);
  const auto g = Goalie(10, 600, 120, 19, 181);
  // 181 saves out of 181 + 19 shots is 0.905.
  EXPECT_NEAR(g.SavePercentage(), 0.905f, 1e-6f);  // a fraction
  // 19 goals in 600 minutes is 19 * 60 / 600 = 1.9 for each hour of play.
  EXPECT_NEAR(g.GoalsAgainstAverage(), 1.9f, 1e-5f);
  // Without minutes the average is 0 despite the 4 goals, which is why such a goalie ranks first
  // when the lowest average leads.
  EXPECT_EQ(Goalie(3, 0, 12, 4, 0).GoalsAgainstAverage(), 0.0f);

  auto line = Zero<GoalieGameLine>();
  line.Set(GoalieGameLine::secondsPlayed, 61);
  line.Set(GoalieGameLine::shotsFaced, 20);
  line.Set(GoalieGameLine::goalsAgainst, 2);
  line.Set(GoalieGameLine::regulationUnits, 12);
  // 61 seconds are rounded up to 2 minutes. The average below uses those minutes: 2 goals in 2
  // minutes give 60, where the exact seconds would give about 118.
  EXPECT_EQ(line.MinutesPlayed(), 2);
  // Shots faced include the goals here, so the saves are 20 - 2 = 18 out of 20.
  EXPECT_NEAR(line.SavePercentage(), 0.9f, 1e-6f);
  EXPECT_NEAR(line.GoalsAgainstAverage(), 60.0f, 1e-4f);

  auto h = Zero<GameGoalieHistory>();
  h.Set(GameGoalieHistory::minutes, 120);
  h.Set(GameGoalieHistory::goalsAgainst, 6);
  h.Set(GameGoalieHistory::shotsAgainst, 60);
  EXPECT_EQ(h.Saves(), 54);
  // 6 goals in 120 minutes is 6 * 60 / 120 = 3.
  EXPECT_NEAR(h.GoalsAgainstAverage(), 3.0f, 1e-5f);
  auto sh = Zero<GameSkaterHistory>();
  sh.Set(GameSkaterHistory::goals, 2);
  sh.Set(GameSkaterHistory::assists, 4);
  sh.Set(GameSkaterHistory::games, 3);
  EXPECT_EQ(sh.Points(), 6);
  EXPECT_FLOAT_EQ(sh.PointsPerGame(), 2.0f);
  EXPECT_EQ(sh.ShootingPercent(), 0.0f);
}

TEST(stat_fields, MinimumGamesSplitsQualifiedFromUnqualified) {
  League league;
  league.SetSortMinGames(20);
  std::vector<SkaterSeasonLine> lines = {Skater(5, 4, 0, 4), Skater(25, 1, 0, 50), Skater(19, 9, 0, 10),
                                         Skater(30, 3, 0, 30)};
  // InsertRanked fills this array with pointers and moves count along, so count has to start at 0
  // and the array needs room for each line to be kept.
  std::array<SkaterSeasonLine*, 4> out{};
  std::size_t count = 0;
  for (SkaterSeasonLine& l : lines)
    InsertRanked<SkaterSeasonLine>(out, count, &l, [&](const SkaterSeasonLine& a, const SkaterSeasonLine& b) {
      // The minimum is read from the league and passed with each comparison; CompareSkaterField
      // does not look it up itself.
      return CompareSkaterField(a, b, 29, league.GetSortMinGames());
    });
  ASSERT_EQ(count, 4u);
  EXPECT_EQ(out[0], &lines[3]);  // 10 % with 30 games
  EXPECT_EQ(out[1], &lines[1]);  // 2 % with 25 games
  EXPECT_EQ(out[2], &lines[0]);  // 100 % but 5 games
  EXPECT_EQ(out[3], &lines[2]);  // 90 % with 19 games
}

TEST(stat_fields, LevelRecordsKeepTheirInputOrder) {
  // The third line leads with 11 points to 10 and has to pass the two already placed. The others
  // are level, so each new one must go behind those that came before it.
  std::vector<SkaterSeasonLine> lines = {Skater(10, 5, 5), Skater(10, 5, 5), Skater(10, 6, 5), Skater(10, 5, 5)};
  std::array<SkaterSeasonLine*, 4> out{};
  std::size_t count = 0;
  for (SkaterSeasonLine& l : lines)
    InsertRanked<SkaterSeasonLine>(out, count, &l, [](const SkaterSeasonLine& a, const SkaterSeasonLine& b) {
      return CompareSkaterField(a, b, 24);
    });
  EXPECT_EQ(out[0], &lines[2]);
  EXPECT_EQ(out[1], &lines[0]);
  EXPECT_EQ(out[2], &lines[1]);
  EXPECT_EQ(out[3], &lines[3]);
}

GameSkater Player(int id, const char* first, const char* last, int position) {
  auto g = Zero<GameSkater>();
  g.Set(GameSkater::playerId, id);
  g.SetText(GameSkater::firstName, first);
  g.SetText(GameSkater::lastName, last);
  g.Set(GameSkater::position, position);
  return g;
}

TEST(stat_fields, NameAndPositionOrdersOfThreeGameLines) {
  std::vector<GameSkater> players = {Player(5, "Bo", "Vask", 2), Player(9, "Al", "Vask", 4), Player(7, "Cy", "Abel", 2)};
  // Ranks the three players under one id and returns their player ids. It reads all three slots of
  // the array, so it fits exactly three players.
  auto order = [&](StatFieldId id) {
    std::array<GameSkater*, 3> out{};
    std::size_t count = 0;
    for (GameSkater& p : players)
      InsertRanked<GameSkater>(out, count, &p,
                               [id](const GameSkater& a, const GameSkater& b) { return CompareGameSkaterOrder(a, b, id); });
    std::vector<int> ids;
    for (GameSkater* p : out) ids.push_back(p->Get(GameSkater::playerId));
    return ids;
  };
  // Abel comes first, then the two named Vask by first name, Al before Bo.
  EXPECT_EQ(order(kSkatersByName), (std::vector<int>{7, 9, 5}));
  // Position 4 goes ahead of 2. The two players at position 2 come out as Vask before Abel, so the
  // name does not break this tie; 5 was also the earlier one in the input.
  EXPECT_EQ(order(kSkatersByPosition), (std::vector<int>{9, 5, 7}));
}

}  // namespace
}  // namespace league
