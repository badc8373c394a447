// The computed team statistics and the team field ids 49-127.
#include <gtest/gtest.h>

#include "league/team_fields.h"

namespace league {
namespace {

// Holds the two records a team comparison reads. Both carry the id because some fields fall back
// on it when everything else is level.
struct Team {
  TeamSpecialTeams special{};
  TeamSeasonStats season{};
  explicit Team(int id) {
    special.Set(TeamSpecialTeams::teamId, id);
    season.Set(TeamSeasonStats::teamId, id);
  }
};

// The result is 1 when a ranks ahead, -1 when b does and 0 when they are level. Ranking ahead can
// mean the smaller value, as with goals against.
int Compare(const Team& a, const Team& b, StatFieldId id) {
  return CompareTeamField(a.special, a.season, b.special, b.season, id);
}

TEST(TeamFields, PowerPlayWithoutChancesIsZeroAndLevelToTheEnd) {
  Team a(1), b(2);
  // No chances would mean dividing by zero; both rates answer 0 instead, so an unused penalty kill
  // reads 0 and not 100.
  EXPECT_EQ(a.special.PowerPlayPercent(), 0.0f);
  EXPECT_EQ(a.special.PenaltyKillPercent(), 0.0f);
  EXPECT_EQ(Compare(a, b, 61), 0);
  EXPECT_EQ(Compare(a, b, 64), 0);
  // Level percentages: 61 goes to more goals, then to fewer chances.
  a.special.Set(TeamSpecialTeams::homePowerPlayGoals, 1);
  a.special.Set(TeamSpecialTeams::homePowerPlayOpportunities, 4);
  // 1 of 4 at home and 2 of 8 on the road are both 25 %, so goals decide and b leads. The A form
  // reads the road fields and the B form the home fields, while the plain form adds both.
  b.special.Set(TeamSpecialTeams::roadPowerPlayGoals, 2);
  b.special.Set(TeamSpecialTeams::roadPowerPlayOpportunities, 8);
  EXPECT_FLOAT_EQ(a.special.PowerPlayPercent(), 25.0f);
  EXPECT_FLOAT_EQ(b.special.PowerPlayPercentA(), 25.0f);
  EXPECT_EQ(b.special.PowerPlayPercentB(), 0.0f);
  EXPECT_EQ(Compare(a, b, 61), -1);
  EXPECT_EQ(Compare(b, a, 61), 1);
  b.special.Set(TeamSpecialTeams::roadPowerPlayGoals, 1);
  b.special.Set(TeamSpecialTeams::roadPowerPlayOpportunities, 4);
  b.special.Set(TeamSpecialTeams::homePowerPlayOpportunities, 0);
  // Rate, goals and chances now all match, and the differing ids 1 and 2 do not break the tie for
  // this field.
  EXPECT_EQ(Compare(a, b, 61), 0);
  // 64: level kill rates go to fewer goals against, then to more times short-handed.
  a.special.Set(TeamSpecialTeams::homeTimesShortHanded, 10);
  a.special.Set(TeamSpecialTeams::homePowerPlayGoalsAgainst, 2);
  // 2 against in 10 and 1 against in 5 both give 80 %, so b leads with fewer goals against.
  b.special.Set(TeamSpecialTeams::roadTimesShortHanded, 5);
  b.special.Set(TeamSpecialTeams::roadPowerPlayGoalsAgainst, 1);
  EXPECT_FLOAT_EQ(a.special.PenaltyKillPercent(), 80.0f);
  EXPECT_FLOAT_EQ(b.special.PenaltyKillPercentA(), 80.0f);
  EXPECT_EQ(Compare(b, a, 64), 1);
  b.special.Set(TeamSpecialTeams::roadTimesShortHanded, 10);
  b.special.Set(TeamSpecialTeams::roadPowerPlayGoalsAgainst, 2);
  EXPECT_EQ(Compare(a, b, 64), 0);
  b.special.Set(TeamSpecialTeams::homeTimesShortHanded, 5);
  b.special.Set(TeamSpecialTeams::homePowerPlayGoalsAgainst, 1);  // 15 and 3: still 80 %
  EXPECT_EQ(Compare(b, a, 64), -1);  // more goals against
}

TEST(TeamFields, CurrentStreakRanksWinningFirstAndLongerOnlyForGoodStreaks) {
  struct Streak {
    int kind, length;
  };
  // In id 78 order, best first.
  const Streak order[] = {{0, 5}, {0, 1}, {1, 4}, {1, 2}, {2, 1}, {2, 6}, {3, 3}, {3, 5}};
  for (std::size_t i = 0; i < std::size(order); ++i)
    for (std::size_t j = 0; j < std::size(order); ++j) {
      Team a(1), b(2);
      a.season.Set(TeamSeasonStats::streakKind, order[i].kind);
      a.season.Set(TeamSeasonStats::streakLength, order[i].length);
      b.season.Set(TeamSeasonStats::streakKind, order[j].kind);
      b.season.Set(TeamSeasonStats::streakLength, order[j].length);
      // All 64 pairings run, so swapping the sides must flip the sign, and equal streaks must stay
      // level despite different ids.
      EXPECT_EQ(Compare(a, b, 78), i < j ? 1 : i > j ? -1 : 0) << i << " vs " << j;
    }
}

TEST(TeamFields, GoalsAgainstPerGameSmallerFirstThenFewerGoalsThenLowerId) {
  Team a(7), b(3);
  // Games played are worked out from the results, so two home wins stand for two games and serve
  // as the divisor.
  for (Team* t : {&a, &b}) t->season.Set(TeamSeasonStats::homeWins, 2);
  a.season.Set(TeamSeasonStats::goalsAgainst, 5);  // 2.5 a game
  b.season.Set(TeamSeasonStats::goalsAgainst, 6);  // 3.0
  EXPECT_EQ(Compare(a, b, 127), 1);
  EXPECT_EQ(Compare(a, b, 68), 1);
  b.season.Set(TeamSeasonStats::homeWins, 4);
  b.season.Set(TeamSeasonStats::goalsAgainst, 10);  // 2.5 on more goals
  // Both rates are 2.5, from 5 goals in 2 games and 10 in 4, so the smaller goal total puts a
  // ahead.
  EXPECT_EQ(Compare(a, b, 127), 1);
  a.season.Set(TeamSeasonStats::homeWins, 4);
  a.season.Set(TeamSeasonStats::goalsAgainst, 10);
  EXPECT_EQ(Compare(a, b, 127), -1);  // all level: the lower id, team 3
  a.season.Set(TeamSeasonStats::goalsFor, 10);
  b.season.Set(TeamSeasonStats::goalsFor, 10);
  // Field 126 also settles a full tie by the lower id, while 124 leaves the same two teams level.
  EXPECT_EQ(Compare(a, b, 126), -1);
  EXPECT_EQ(Compare(a, b, 124), 0);
}

TEST(TeamFields, FieldsReachTheirRecordsAndOtherIdsAreLevel) {
  struct Case {
    StatFieldId id;
    TeamSpecialTeams::Field special;
    TeamSeasonStats::Field season;
  };
  using T = TeamSpecialTeams;
  using S = TeamSeasonStats;
  // The field count is one past the last real field, so it can mark the record a case leaves
  // untouched.
  constexpr auto kNone = T::kFieldCount;
  constexpr auto kNoSeason = S::kFieldCount;
  const Case cases[] = {
      {49, T::roadPowerPlayOpportunities, kNoSeason}, {56, T::homePowerPlayGoalsAgainst, kNoSeason},
      {59, T::homeTimesShortHanded, kNoSeason},       {67, kNone, S::goalsFor},
      {69, kNone, S::homeWins},                       {77, kNone, S::lastTenTies},
      {79, kNone, S::streakLength},                   {85, kNone, S::leadAfter1Ties},
      {100, kNone, S::levelAfter2Ties},               {106, kNone, S::opponentFirstTies},
      {112, kNone, S::tiesVsLosing},                  {116, kNone, S::longestWinlessStreak},
      {119, kNone, S::conferenceTies},                {121, kNone, S::awayWins},
      {123, kNone, S::homeTies},                      {120, kNone, S::awayLosses},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Team a(1), b(2);
    // Just one field differs, 3 against 0, so an id wired to another field would come out level
    // and fail. The larger number leads in each of these rows, even for losses or goals against.
    if (c.special != kNone) a.special.Set(c.special, 3);
    if (c.season != kNoSeason) a.season.Set(c.season, 3);
    EXPECT_EQ(Compare(a, b, c.id), 1);
    EXPECT_EQ(Compare(b, a, c.id), -1);
  }
  Team a(1), b(2);
  // Both records favour a, so an id outside 49-127 that reached either of these fields would not
  // come out level. 48 and 128 are the nearest ids on each side.
  a.special.Set(TeamSpecialTeams::homePowerPlayGoals, 9);
  a.season.Set(TeamSeasonStats::homeWins, 9);
  for (StatFieldId id : {-1, 0, 48, 128, 300}) EXPECT_EQ(Compare(a, b, id), 0) << id;
}

TEST(TeamFields, ComputedValuesOfHistoryAndGameRecords) {
  TeamGameStats g{};
  g.Set(TeamGameStats::goals, 3);
  // Goals without shots must not divide by zero. Once the periods and overtime add up to 10 + 9 +
  // 1 = 20 shots, 3 goals make 15 %.
  EXPECT_EQ(g.Shots(), 0);
  EXPECT_EQ(g.ShootingPercent(), 0.0f);
  g.Set(TeamGameStats::period1Shots, 10);
  g.Set(TeamGameStats::period3Shots, 9);
  g.Set(TeamGameStats::overtimeShots, 1);
  EXPECT_EQ(g.Shots(), 20);
  EXPECT_FLOAT_EQ(g.ShootingPercent(), 15.0f);
  g.Set(TeamGameStats::majorPenalties, 1);
  g.Set(TeamGameStats::minorPenalties, 3);
  // A major counts 5 minutes and a minor 2, so 1 * 5 + 3 * 2 = 11.
  EXPECT_EQ(g.PenaltyMinutes(), 11);
  g.Set(TeamGameStats::attackZoneMinutes, 2);
  g.Set(TeamGameStats::attackZoneSeconds, 5);
  // The time comes back in seconds: 2 * 60 + 5 = 125.
  EXPECT_EQ(g.TimeA(), 125);
  g.Set(TeamGameStats::passesCompleted, 3);
  g.Set(TeamGameStats::passesNotCompleted, 1);
  EXPECT_FLOAT_EQ(g.FirstCounterPercent(), 75.0f);

  TeamHistoryLine h{};
  h.Set(TeamHistoryLine::winsA, 10);
  h.Set(TeamHistoryLine::winsB, 20);
  h.Set(TeamHistoryLine::lossesB, 5);
  h.Set(TeamHistoryLine::tiesA, 5);
  h.Set(TeamHistoryLine::goalsFor, 80);
  // The A and B halves add up: 30 wins, 5 losses and 5 ties make 40 games. Points are 2 * 30 + 5 =
  // 65 out of a possible 80.
  EXPECT_EQ(h.GamesPlayed(), 40);
  EXPECT_EQ(h.Points(), 65);
  EXPECT_FLOAT_EQ(h.PointsPercent(), 65.0f / 80.0f);
  EXPECT_FLOAT_EQ(h.GoalsForPerGame(), 2.0f);
  h.Set(TeamHistoryLine::timesShortHandedA, 8);
  h.Set(TeamHistoryLine::timesShortHandedB, 2);
  h.Set(TeamHistoryLine::powerPlayGoalsAgainstB, 1);
  // One goal against in 8 + 2 = 10 times short-handed leaves 90 %.
  EXPECT_FLOAT_EQ(h.PenaltyKillPercent(), 90.0f);
  EXPECT_EQ(TeamSeasonStats{}.PointsPercent(), 0.0f);
}

}  // namespace
}  // namespace league
