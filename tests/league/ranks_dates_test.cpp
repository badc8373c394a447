// Ranks, top lists, the season team list and the schedule's calendar.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "league/league.h"
#include "league/record_table.h"
#include "league/team_fields.h"

namespace league {
namespace {

constexpr StatFieldId kShootingPercent = 29;
constexpr StatFieldId kShots = 4;

// Teams 0..n-1 with `games` games played each, and skater lines added on demand.
class RanksDates : public testing::Test {
 protected:
  // The games are entered as home wins, so they count both as games played and as the value that
  // the rank tests compare. Each team also gets a special-teams row, since SortSeasonTeams fills a
  // list from both tables.
  void Teams(int n, int games) {
    auto* season = static_cast<TeamSeasonStatsTable*>(league_.CreateSlot(slot::kStandings, TeamSeasonStats::kTableId, 32));
    auto* special =
        static_cast<TeamSpecialTeamsTable*>(league_.CreateSlot(slot::kSpecialTeams, TeamSpecialTeams::kTableId, 32));
    for (int t = 0; t < n; ++t) {
      TeamSeasonStats* s = season->AppendZeroed();
      s->Set(TeamSeasonStats::teamId, t);
      s->Set(TeamSeasonStats::homeWins, games);
      special->AppendZeroed()->Set(TeamSpecialTeams::teamId, t);
    }
  }
  // The table is made on the first call, and the capacity of later calls is ignored. A test that
  // needs more than 64 rows has to call this before its first AddSkater.
  SkaterSeasonLineTable& Skaters(int capacity = 64) {
    auto* t = league_.Get<SkaterSeasonLineTable>(slot::kSkaterSeasonLines);
    if (!t) t = static_cast<SkaterSeasonLineTable*>(league_.CreateSlot(slot::kSkaterSeasonLines, SkaterSeasonLine::kTableId, capacity));
    return *t;
  }
  SkaterSeasonLine& AddSkater(int id, int games, int shots, int goals) {
    SkaterSeasonLine& s = *Skaters().AppendZeroed();
    s.Set(SkaterSeasonLine::playerId, id);
    s.Set(SkaterSeasonLine::gamesPlayed, games);
    s.Set(SkaterSeasonLine::shots, shots);
    s.Set(SkaterSeasonLine::evenGoals, goals);
    return s;
  }
  League league_;
};

TEST_F(RanksDates, MinimumGamesDecideTheRateListsAndRanks) {
  EXPECT_EQ(league_.MinimumGamesForRates(), 0);  // no teams: no division by zero
  Teams(28, 10);
  // The division drops the fraction: 1960 / 560 is 3.5.
  EXPECT_EQ(league_.MinimumGamesForRates(), 3);  // 280 x 7 / 560
  AddSkater(1, 2, 2, 2);   // 100 % in two games
  AddSkater(2, 3, 10, 1);  // 10 %
  AddSkater(3, 9, 10, 5);  // 50 %
  std::vector<SkaterSeasonLine*> top(5);
  // Skater 1 has the best percentage but only two games, below the minimum of three, so he comes
  // last behind 10 %. Skater 2 with exactly three games qualifies.
  ASSERT_EQ(league_.TopSkaters(top, kShootingPercent, 10), 3);  // n above the lines: all of them
  EXPECT_EQ(top[0]->Get(SkaterSeasonLine::playerId), 3);
  EXPECT_EQ(top[1]->Get(SkaterSeasonLine::playerId), 2);
  EXPECT_EQ(top[2]->Get(SkaterSeasonLine::playerId), 1);
  // The minimum is state of the league that the list changes while it sorts; left in place it
  // would alter the ranks asked for below.
  EXPECT_EQ(league_.GetSortMinGames(), 0);  // restored after the list
  EXPECT_EQ(league_.TopSkaters(std::span<SkaterSeasonLine*>(top.data(), 2), kShootingPercent, 10), 2);

  EXPECT_EQ(league_.SkaterRank(1, kShootingPercent), 1);  // outside top lists, no minimum
  AddSkater(4, 2, 2, 2);                                   // level with skater 1
  EXPECT_EQ(league_.SkaterRank(1, kShootingPercent), 1);
  EXPECT_EQ(league_.SkaterRank(4, kShootingPercent), 1);
  // Skaters 1 and 4 share rank 1 and skater 3 is ahead too, so three better values make this rank
  // 4.
  EXPECT_EQ(league_.SkaterRank(2, kShootingPercent), 4);
  EXPECT_EQ(league_.SkaterRank(99, kShots), 1);  // unknown player
}

TEST_F(RanksDates, TopSkatersOverAFullTableGivesTheBestValues) {
  Teams(28, 10);
  Skaters(capacity::kSkaters);
  // 7919 shares no factor with 2000, so the shot counts are scattered and repeat only after 2000
  // rows.
  for (int i = 0; i < capacity::kSkaters; ++i) AddSkater(i + 1, 10, (i * 7919) % 2000, 0);
  std::vector<int> shots;
  for (const SkaterSeasonLine& s : Skaters()) shots.push_back(s.Get(SkaterSeasonLine::shots));
  std::sort(shots.rbegin(), shots.rend());
  std::vector<SkaterSeasonLine*> top(5);
  ASSERT_EQ(league_.TopSkaters(top, kShots, 50), 5);  // clamped to the span
  for (int i = 0; i < 5; ++i) EXPECT_EQ(top[static_cast<std::size_t>(i)]->Get(SkaterSeasonLine::shots), shots[static_cast<std::size_t>(i)]);
}

TEST_F(RanksDates, TeamRankSharesLevelRanksAndSeasonTeamsSortStably) {
  Teams(4, 5);
  auto& season = *league_.Get<TeamSeasonStatsTable>(slot::kStandings);
  season.FindByTeam(2)->Set(TeamSeasonStats::homeWins, 8);
  EXPECT_EQ(league_.TeamRank(2, 121), 1);
  for (int t : {0, 1, 3}) EXPECT_EQ(league_.TeamRank(t, 121), 2) << t;
  EXPECT_EQ(league_.TeamRank(2, 200), 1);

  std::vector<TeamSpecialTeams*> special(4);
  std::vector<TeamSeasonStats*> stats(4);
  ASSERT_EQ(league_.SortSeasonTeams(special, stats, 121), 4);
  // Team 2 leads with 8 wins; the other three are level at 5 and keep their table order.
  const int expected[] = {2, 0, 1, 3};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(special[static_cast<std::size_t>(i)]->Get(TeamSpecialTeams::teamId), expected[i]);
    EXPECT_EQ(stats[static_cast<std::size_t>(i)]->Get(TeamSeasonStats::teamId), expected[i]);
  }
  EXPECT_EQ(league_.SortSeasonTeams({}, stats, 121), 4);  // an empty span only counts
}

TEST_F(RanksDates, SeasonDaysFollowTheLeapYearCalendar) {
  using namespace std::chrono;
  // The season runs across 29 February 2004. Day 255 is 12 June, so the loop checks the month ends
  // from October to May.
  const sys_days start = year{2003} / October / 1;
  for (int d = 0; d < 256; ++d) {
    ScheduleRecord r{};
    r.Set(ScheduleRecord::day, d);
    const year_month_day date{start + days{d}};
    EXPECT_EQ(League::CurrentMonth(r), static_cast<int>(static_cast<unsigned>(date.month()))) << d;
    EXPECT_EQ(League::CurrentDayOfMonth(r), static_cast<int>(static_cast<unsigned>(date.day()))) << d;
  }
  ScheduleRecord r{};
  // 1 October is day 275 of a leap year, so season day 91 is 275 + 91 = 366, the last of December,
  // and day 92 wraps to 1.
  EXPECT_EQ(League::SeasonDayToDayOfYear(r), 275);
  r.Set(ScheduleRecord::day, 91);
  EXPECT_EQ(League::SeasonDayToDayOfYear(r), 366);
  r.Set(ScheduleRecord::day, 92);
  EXPECT_EQ(League::SeasonDayToDayOfYear(r), 1);
  // Values that are no date show whether the outputs were written: 367 is out of range and leaves
  // both alone.
  int month = 77, day = 88;
  DayOfYearToDate(367, month, day);
  EXPECT_EQ(month, 77);
  EXPECT_EQ(day, 88);
  DayOfYearToDate(60, month, day);
  EXPECT_EQ(month, 2);
  EXPECT_EQ(day, 29);

  struct Filter {
    int period, filter;
    bool passes;
  };
  // A positive filter passes its own period (4 with 4, not 3 with 2) and 0 passes 3. Of the
  // negative ones, -1 passes period 2 but not 4, -2 passes 5 and -3 does not pass 1.
  for (const Filter& f : {Filter{5, -2, true}, Filter{2, -1, true}, Filter{4, -1, false}, Filter{3, 2, false},
                          Filter{3, 0, true}, Filter{4, 4, true}, Filter{1, -3, false}})
    EXPECT_EQ(MatchPeriodFilter(f.period, f.filter), f.passes) << f.period << " " << f.filter;
}

}  // namespace
}  // namespace league
