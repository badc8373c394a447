// The schedule generators and the schedule record's writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "league/schedule.h"
#include "playoff_script.h"

namespace league {
namespace {

using league_test::FixedSeed;
using league_test::PlayOpenGames;
using league_test::PlayoffField;
using league_test::SetPlayoffHeader;
using league_test::SyntheticLeague;

// 28 team ids that are not 0 to 27, so index and id cannot be confused.
std::array<std::int32_t, 32> SeasonTeams() {
  std::array<std::int32_t, 32> ids{};
  // Gives the odd ids 3, 5 and so on up to 57 (i = 27). Entries 28 to 31 keep the zero of the
  // value initialisation.
  for (int i = 0; i < 28; ++i) ids[static_cast<std::size_t>(i)] = 2 * i + 3;
  return ids;
}

// Exclusive upper bound on the day number of an n-game season, computed here independently of the
// generator. With h = n / 2, n = 28 gives 9 * 14 = 126, n = 30 gives 6 * 15 = 90, and n = 82 gives
// 209.1, cut to 209.
int Days(int n) {
  const int h = n / 2;
  return n < 30 ? 9 * h : n < 55 ? 6 * h : static_cast<int>(1.7 * 3 * h);
}

// What one pass over a schedule finds. The flags start at the passing value and can only flip to
// failing, and maxDay stays -1 for an empty table.
struct SeasonCheck {
  int records = 0;
  int maxDay = -1;
  bool sorted = true, twiceADay = false, clean = true;
  std::map<int, int> games, home;
  std::set<int> days;
};

// Walks the records in table order, because the sorted flag depends on comparing each day with the
// one before.
SeasonCheck Check(const ScheduleTable& t) {
  SeasonCheck c;
  std::set<std::pair<int, int>> playing;
  int previous = 0;
  for (const ScheduleRecord& r : t) {
    ++c.records;
    const int day = r.Get(ScheduleRecord::day);
    // Equal days are allowed, since several games share a day; only a step backwards clears the
    // flag.
    c.sorted = c.sorted && day >= previous;
    previous = day;
    c.maxDay = std::max(c.maxDay, day);
    c.days.insert(day);
    const int away = r.Get(ScheduleRecord::awayTeam), home = r.Get(ScheduleRecord::homeTeam);
    // insert() reports false when that team already plays on that day. Once the flag is set the
    // inserts are skipped, which is harmless because the result can no longer change.
    c.twiceADay = c.twiceADay || !playing.insert({day, away}).second || !playing.insert({day, home}).second;
    ++c.games[away];
    ++c.games[home];
    ++c.home[home];
    // Bits 0 to 7 and 22 to 27 of the first word may be set, and the second word must have bits 6
    // to 9 clear. Anything else set in a newly generated game counts as a stray bit.
    c.clean = c.clean && (LoadWord(r.bytes) & ~(0xFFu | 0x3Fu << 22)) == 0 && (LoadWord(r.bytes + 4) & 0x3C0u) == 0;
  }
  return c;
}

TEST(Schedules, SeasonEdgeCases) {
  const auto ids = SeasonTeams();
  ScheduleTable t;
  // One table sized for 100 games a team serves all the lengths below, so a generation that did
  // not replace the previous season would spoil the later checks.
  t.Create(ScheduleLength(0, 100));
  FixedSeed seed(99);

  // On success the generator returns the seed it used; zero is kept for a refusal.
  ASSERT_EQ(GenerateSeasonSchedule(t, 2, ids, seed), 99u);
  SeasonCheck c = Check(t);
  EXPECT_EQ(c.records, 28);
  EXPECT_EQ(c.days.size(), 3u);  // offset 1: three groups
  // Two games a team give h = 1, so the range is 9 * 1 days.
  EXPECT_LT(c.maxDay, 9);
  EXPECT_TRUE(c.sorted);

  // At 54 games each team meets its 27 opponents twice, once at home and once away. Every ordered
  // pair of away and home team must therefore occur exactly once, 28 * 27 = 756 in total.
  ASSERT_NE(GenerateSeasonSchedule(t, 54, ids, seed), 0u);
  std::set<std::pair<int, int>> ordered;
  for (const ScheduleRecord& r : t)
    EXPECT_TRUE(ordered.insert({r.Get(ScheduleRecord::awayTeam), r.Get(ScheduleRecord::homeTeam)}).second);
  EXPECT_EQ(ordered.size(), 28u * 27u);

  // 30 is the first even length in the six-day band: 6 * 15 = 90 days, where the band below would
  // have given 135.
  GenerateSeasonSchedule(t, 30, ids, seed);
  EXPECT_LT(Check(t).maxDay, 90);
  // Pins the truncation: 1.7 * 3 * 28 is 142.8, and the fraction is dropped.
  EXPECT_EQ(Days(56), 142);
  int latest = 0;
  // A single seed could miss the late days by chance, so the latest day is taken over twenty
  // seeds. The lower limit of 120 would catch a generator that crowds its games at the start.
  for (std::uint32_t k = 1; k <= 20; ++k) {
    FixedSeed each(k);
    GenerateSeasonSchedule(t, 56, ids, each);
    latest = std::max(latest, Check(t).maxDay);
  }
  EXPECT_LT(latest, 142);
  EXPECT_GE(latest, 120);  // the days spread over the whole range
}

TEST(Schedules, EveryEvenSeasonLengthKeepsTheInvariants) {
  const auto ids = SeasonTeams();
  for (int n = 2; n <= 82; n += 2) {
    SCOPED_TRACE(n);
    ScheduleTable t;
    t.Create(ScheduleLength(0, n));
    // Gives each length its own seed, 1002 to 1082. None is zero, so the returned seed cannot be
    // mistaken for a refusal.
    FixedSeed seed(1000u + static_cast<std::uint32_t>(n));
    ASSERT_EQ(GenerateSeasonSchedule(t, n, ids, seed), 1000u + static_cast<std::uint32_t>(n));
    const SeasonCheck c = Check(t);
    // 28 teams with n games each, and two teams in a game: 28 * n / 2 = 14 * n, or 1148 records
    // for n = 82.
    EXPECT_EQ(c.records, 14 * n);
    EXPECT_TRUE(c.sorted);
    EXPECT_LT(c.maxDay, Days(n));
    EXPECT_FALSE(c.twiceADay);
    EXPECT_TRUE(c.clean);
    // Must hold before the loop below, which only visits teams that appear in the map and would
    // not notice an absent one.
    ASSERT_EQ(c.games.size(), 28u);
    for (const auto& [team, games] : c.games) {
      EXPECT_EQ(games, n) << team;
      EXPECT_EQ(c.home.at(team), n / 2) << team;
    }
  }
}

TEST(Schedules, LongSeasonsStopAtTheWorkingListAndRefusedLengthsChangeNothing) {
  const auto ids = SeasonTeams();
  for (int n = 84; n <= 100; n += 2) {
    SCOPED_TRACE(n);
    ScheduleTable t;
    t.Create(ScheduleLength(0, n));
    FixedSeed seed(5);
    ASSERT_EQ(GenerateSeasonSchedule(t, n, ids, seed), 5u);
    const SeasonCheck c = Check(t);
    // An 84-game season would need 14 * 84 = 1176 records. The generator still succeeds but stops
    // at the limit, so equal game counts per team are not checked here.
    EXPECT_EQ(c.records, kMaxSeasonRecords);
    EXPECT_FALSE(c.twiceADay);
    EXPECT_TRUE(c.sorted);
    EXPECT_LT(c.maxDay, 256);
  }
  ScheduleTable t;
  // The eight extra records belong to the snapshot below, so a write behind the longest season
  // would show as well.
  t.Create(ScheduleLength(0, 100) + 8);
  FixedSeed seed(5);
  GenerateSeasonSchedule(t, 10, ids, seed);
  // Copies the full capacity at 8 bytes a record, not just the 140 records in use, so that writes
  // beyond the count are seen too.
  std::vector<std::uint8_t> before(t.GetRecords(), t.GetRecords() + t.GetCapacity() * 8);
  // Covers odd lengths inside and outside the range, even lengths above 100, zero and a negative
  // number. The count stays at the 140 records of the 10-game season.
  for (int n : {29, 1, 101, 102, 130, 0, -2}) {
    EXPECT_EQ(GenerateSeasonSchedule(t, n, ids, seed), 0u) << n;
    EXPECT_EQ(t.GetCount(), 140) << n;
    EXPECT_TRUE(std::equal(before.begin(), before.end(), t.GetRecords())) << n;
  }
  // A table too small for the season is left as it was.
  ScheduleTable small;
  // 82 games need 1148 records. The count of zero shows that the generator gives up instead of
  // storing the part that fits.
  small.Create(100);
  EXPECT_EQ(GenerateSeasonSchedule(small, 82, ids, seed), 0u);
  EXPECT_EQ(small.GetCount(), 0);
}

TEST(Schedules, HeadToHeadSeries) {
  ScheduleTable t;
  t.Create(8);
  const std::array<std::int32_t, 32> ids = {12, 30};
  GenerateHeadToHeadSchedule(t, 5, ids);
  ASSERT_EQ(t.GetCount(), 5);
  // Home ice changes after every second game, and day 2 * g leaves a free day between games, so
  // the fifth is on day 8.
  const int homes[] = {12, 12, 30, 30, 12};
  for (int g = 0; g < 5; ++g) {
    EXPECT_EQ(t.GetRecord(g)->Get(ScheduleRecord::homeTeam), homes[g]) << g;
    EXPECT_EQ(t.GetRecord(g)->Get(ScheduleRecord::day), 2 * g);
  }
  // Other lengths write nothing and leave no stale games behind.
  for (int n : {2, 4, 9}) {
    // Fills the table first, so that a count of zero afterwards proves the old series was cleared.
    GenerateHeadToHeadSchedule(t, 5, ids);
    GenerateHeadToHeadSchedule(t, n, ids);
    EXPECT_EQ(t.GetCount(), 0) << n;
  }
}

TEST(Schedules, PlayoffRoundsFillTheBracketRoundByRound) {
  SyntheticLeague s;
  const auto ids = PlayoffField();
  constexpr int n = 7;
  SetPlayoffHeader(s, 1, n, ids);
  ScheduleTable& t = s.SetSchedule({}, ScheduleLength(1, n));
  std::set<int> firstConference(ids.begin(), ids.begin() + 8);
  // Lower seeds take some series: the odd-id team wins when the ids sum to 1 mod 3.
  auto winner = [](int a, int b) { return (a + b) % 3 == 1 ? std::max(a, b) : std::min(a, b); };
  // Running totals after each round: 8, 4, 2 and 1 series of 7 games give 56, 84, 98 and 105
  // records.
  const int counts[] = {8 * n, 12 * n, 14 * n, 15 * n};
  bool lowerSeedAdvanced = false;
  for (int round = 1; round <= 4; ++round) {
    SCOPED_TRACE(round);
    const int before = t.GetCount();
    // The return value is the number of games added by this call, and earlier rounds stay in the
    // table.
    ASSERT_EQ(GeneratePlayoffRound(s.league(), t, n, ids), counts[round - 1] - before);
    ASSERT_EQ(t.GetCount(), counts[round - 1]);
    for (int i = before; i < t.GetCount(); ++i) {
      const ScheduleRecord& r = *t.GetRecord(i);
      const int day = r.Get(ScheduleRecord::day);
      EXPECT_GE(day, 14 * (round - 1));
      EXPECT_LT(day, 14 * round);
      const bool first = firstConference.count(r.Get(ScheduleRecord::homeTeam)) != 0;
      // Within a round's 14 days the first conference plays on even days and the second on odd
      // ones. The final, which has a team from each, uses the odd days.
      EXPECT_EQ(day % 2, round < 4 && first ? 0 : 1) << i;
      // Records go game by game across the eight series, not series by series. Offsets 16 to 23 of
      // the first round are therefore the third games.
      if (round == 1 && (i - before) / 8 == 2) {  // game 3 at the lower seed's rink
        const SeasonHeader& h = *s.league().GetSeasonHeader();
        EXPECT_GT(h.ConferenceSeed(r.Get(ScheduleRecord::homeTeam)), h.ConferenceSeed(r.Get(ScheduleRecord::awayTeam)));
      }
    }
    if (round == 2) {
      // The best remaining seed of each conference meets the worst remaining one.
      std::array<SeriesEntry, kMaxSeries> series;
      // The list covers both rounds so far, 8 + 4 entries. Entries 8 and 9 belong to the first
      // conference, 10 and 11 to the second, with the two teams in words 2 and 6.
      ASSERT_EQ(s.league().BuildPlayoffSeries(series), 12);
      const SeasonHeader& h = *s.league().GetSeasonHeader();
      for (int half = 0; half < 2; ++half) {
        std::vector<int> seeds;
        for (int e = 8 + 2 * half; e < 10 + 2 * half; ++e)
          for (int w : {2, 6}) seeds.push_back(h.ConferenceSeed(series[static_cast<std::size_t>(e)][static_cast<std::size_t>(w)]));
        const auto& first = series[static_cast<std::size_t>(8 + 2 * half)];
        // A set, because only who meets whom is checked here and not which team stands first.
        const std::set<int> pair = {h.ConferenceSeed(first[2]), h.ConferenceSeed(first[6])};
        EXPECT_EQ(pair, (std::set<int>{*std::min_element(seeds.begin(), seeds.end()),
                                       *std::max_element(seeds.begin(), seeds.end())}));
        // A surviving seed worse than 4 means an upset took place, so the pairing was tried on
        // more than the plain 1 to 4 case. One such seed in either conference is enough.
        lowerSeedAdvanced = lowerSeedAdvanced || *std::max_element(seeds.begin(), seeds.end()) > 4;
      }
    }
    // The next round is built from these results, so the open games must be played before the loop
    // comes round.
    PlayOpenGames(t, winner);
  }
  EXPECT_TRUE(lowerSeedAdvanced);
  EXPECT_EQ(GeneratePlayoffRound(s.league(), t, n, ids), 0);  // the bracket is complete
  EXPECT_EQ(GeneratePlayoffRound(s.league(), t, 4, ids), 0);  // even length
}

// The final's home ice when the overall list misses finalists: the seeds win every
// series, so the finalists are teams 0 (key 1) and 14 (key 9).
TEST(Schedules, TheFinalOrdersFinalistsMissingFromTheOverallList) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> overall;  // entries 16-31
    int homeOfGameOne;
  };
  // Each list has exactly 16 entries to fill places 16 to 31; 40 and 41 only stand in for the
  // finalists left out. In the reversed list team 14 is eighth and team 0 last.
  std::vector<std::int32_t> withoutZero, withoutBoth, reversed;
  for (int i = 1; i < 8; ++i) withoutZero.push_back(i);
  for (int i = 14; i < 22; ++i) withoutZero.push_back(i);
  withoutZero.push_back(40);
  for (int i = 1; i < 8; ++i) withoutBoth.push_back(i);
  for (int i = 15; i < 22; ++i) withoutBoth.push_back(i);
  withoutBoth.push_back(40);
  withoutBoth.push_back(41);
  for (int i = 21; i >= 14; --i) reversed.push_back(i);
  for (int i = 7; i >= 0; --i) reversed.push_back(i);
  const Case cases[] = {
      {"both listed, team 14 better", reversed, 14},
      {"team 0 missing: the listed finalist first", withoutZero, 14},
      {"both missing: the better seed key first", withoutBoth, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SyntheticLeague s;
    auto ids = PlayoffField();
    std::copy(c.overall.begin(), c.overall.end(), ids.begin() + 16);
    // With one-game series the rounds take 8 + 4 + 2 + 1 records, which puts the final at index
    // 14.
    SetPlayoffHeader(s, 1, 1, ids);
    ScheduleTable& t = s.SetSchedule({}, ScheduleLength(1, 1));
    for (int round = 1; round <= 4; ++round) {
      ASSERT_GT(GeneratePlayoffRound(s.league(), t, 1, ids), 0) << round;
      // The final stays unplayed, as only its home team matters.
      if (round < 4) PlayOpenGames(t, [](int a, int b) { return std::min(a, b); });
    }
    EXPECT_EQ(t.GetRecord(14)->Get(ScheduleRecord::homeTeam), c.homeOfGameOne);
  }
}

TEST(Schedules, SameSeedSameBytesAndFillWritesEveryField) {
  const auto ids = SeasonTeams();
  ScheduleTable a, b;
  a.Create(ScheduleLength(0, 82));
  b.Create(ScheduleLength(0, 82));
  FixedSeed seedA(777), seedB(777), other(778);
  GenerateSeasonSchedule(a, 82, ids, seedA);
  GenerateSeasonSchedule(b, 82, ids, seedB);
  // The comparison below takes its length from the first table, so the counts must agree first.
  ASSERT_EQ(a.GetCount(), b.GetCount());
  EXPECT_EQ(std::memcmp(a.GetRecords(), b.GetRecords(), static_cast<std::size_t>(a.GetCount()) * 8), 0);
  GenerateSeasonSchedule(b, 82, ids, other);
  EXPECT_NE(std::memcmp(a.GetRecords(), b.GetRecords(), static_cast<std::size_t>(a.GetCount()) * 8), 0);

  ScheduleRecord r;
  // Starts from all ones, so a field that Fill leaves unwritten keeps its old bits and is noticed.
  std::memset(r.bytes, 0xFF, sizeof r.bytes);
  // The last argument is the inverse of notNeeded: 0 here reads back as 1. Overtime is given as 3
  // and reads back as 1.
  r.Fill(200, 33, 44, 100, 9, -1, 1, 1, 3, 1, 0);
  EXPECT_EQ(r.Get(ScheduleRecord::day), 200);
  EXPECT_EQ(r.Get(ScheduleRecord::awayTeam), 33);
  EXPECT_EQ(r.Get(ScheduleRecord::homeTeam), 44);
  EXPECT_EQ(r.Get(ScheduleRecord::awayGoals), 100);
  EXPECT_EQ(r.Get(ScheduleRecord::homeGoals), 9);
  EXPECT_EQ(r.GetRaw(ScheduleRecord::leadAfterPeriod1), ScheduleRecord::kAwayAhead);
  EXPECT_EQ(r.GetRaw(ScheduleRecord::leadAfterPeriod2), ScheduleRecord::kHomeAhead);
  EXPECT_EQ(r.Get(ScheduleRecord::homeScoredFirst), 1);
  EXPECT_EQ(r.Get(ScheduleRecord::overtime), 1);
  EXPECT_EQ(r.Get(ScheduleRecord::played), 1);
  EXPECT_EQ(r.Get(ScheduleRecord::notNeeded), 1);
  // The upper 22 bits of the second word hold none of these fields, and Fill must preserve them.
  EXPECT_EQ(LoadWord(r.bytes + 4) >> 10, 0x3FFFFFu);
  // Overtime and homeScoredFirst are given as 2 and end up 0, so only the lowest bit counts. The
  // low ten bits of the second word all become zero.
  r.Fill(0, 0, 0, 0, 0, 0, 0, 2, 2, 0, 1);
  EXPECT_EQ(LoadWord(r.bytes), 0u);
  EXPECT_EQ(LoadWord(r.bytes + 4), 0xFFFFFC00u);
  r.SetHomeScoredFirst(1);
  EXPECT_EQ(r.Get(ScheduleRecord::homeScoredFirst), 1);
  // A negative value clears the flag, although the lowest bit of -1 is set.
  r.SetHomeScoredFirst(-1);
  EXPECT_EQ(r.Get(ScheduleRecord::homeScoredFirst), 0);
}

}  // namespace
}  // namespace league
