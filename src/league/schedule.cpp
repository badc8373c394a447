// The schedule record's writer, the schedule lengths and the three generators.
#include "league/schedule.h"

#include <array>
#include <vector>

#include "core/random.h"
#include "core/sort.h"

namespace league {

void ScheduleRecord::Fill(int day, int awayTeam, int homeTeam, int awayGoals, int homeGoals, int leadAfter1,
                          int leadAfter2, int homeScoredFirst, int overtime, int played, int needed) {
  // Clears the first word and the low 10 bits of the second; the upper 22 bits outlive a refill.
  const std::uint32_t keep = LoadWord(bytes + 4) & ~0x3FFu;
  StoreWord(bytes, 0);
  StoreWord(bytes + 4, keep);
  Set(ScheduleRecordDesc::day, day);
  Set(ScheduleRecordDesc::awayGoals, awayGoals);
  Set(ScheduleRecordDesc::homeGoals, homeGoals);
  Set(ScheduleRecordDesc::awayTeam, awayTeam);
  Set(ScheduleRecordDesc::leadAfterPeriod1, leadAfter1);
  Set(ScheduleRecordDesc::leadAfterPeriod2, leadAfter2);
  Set(ScheduleRecordDesc::homeTeam, homeTeam);
  SetHomeScoredFirst(homeScoredFirst);
  Set(ScheduleRecordDesc::overtime, overtime & 1);
  Set(ScheduleRecordDesc::played, played & 1);
  // Stored inverted: `needed` 1 gives notNeeded 0.
  Set(ScheduleRecordDesc::notNeeded, needed == 0 ? 1 : 0);
}

// A season has 28 teams with n games each and two teams to a game, so 82 games give 14 x 82 =
// 1148. A playoff has 8 + 4 + 2 + 1 = 15 series, so best of seven gives 105 at full length.
int ScheduleLength(int gameType, int n) {
  switch (gameType) {
    case 0: return 14 * n;
    case 1:
    case 2: return 15 * n;
    case 3: return n;
    default: return -1;
  }
}

// A season returns its seed. The other types return 0 even on success, so 0 is a sign of failure
// for a season alone.
std::uint32_t GenerateSchedule(const League& league, ScheduleTable& table, int gameType, int n,
                               std::span<const std::int32_t, 32> teamIds, SeedSource& seeds) {
  switch (gameType) {
    case 0: return GenerateSeasonSchedule(table, n, teamIds, seeds);
    case 1:
    case 2: GeneratePlayoffRound(league, table, n, teamIds); return 0;
    case 3: GenerateHeadToHeadSchedule(table, n, teamIds); return 0;
    default: return 0;
  }
}

namespace {

constexpr int kSeasonTeams = 28;
constexpr int kMaxDays = 256;

struct SeasonGame {
  std::uint8_t away, home, day;
};

// Draws a day not yet taken; a generator caught in a short cycle falls back to the
// next free day, so the draw always ends (the caller makes sure one is free).
int DrawFreeDay(int days, const std::array<bool, kMaxDays>& taken) {
  int d = static_cast<int>(core::RandomRange(static_cast<std::uint32_t>(days)));
  for (int tries = 0; taken[static_cast<std::size_t>(d)]; ++tries) {
    // After 64 redraws per day, 576 for 9 days, it walks up from the last draw and wraps at the
    // end. With no free day neither loop would end.
    if (tries >= 64 * days) {
      while (taken[static_cast<std::size_t>(d)]) d = (d + 1) % days;
      break;
    }
    d = static_cast<int>(core::RandomRange(static_cast<std::uint32_t>(days)));
  }
  return d;
}

void WriteGame(ScheduleRecord& r, int day, int away, int home) {
  r.Fill(day, away, home, 0, 0, 0, 0, 0, 0, 0, 1);
}

}  // namespace

std::uint32_t GenerateSeasonSchedule(ScheduleTable& table, int n, std::span<const std::int32_t, 32> teamIds,
                                     SeedSource& seeds) {
  // Each round gives a team one away and one home game, so n must be even. The table is left as it
  // was.
  if (n <= 0 || n % 2 != 0 || n > kMaxSeasonGames) return 0;
  const std::uint32_t seed = core::SeedRandom(seeds.Seed());
  const int rounds = n / 2;
  // A round takes up to three days, so each formula leaves spare ones: 28 games are 14 rounds, 126
  // days for 42 taken; 82 games are 41 rounds, 209 days for 123.
  const int days = n < 30 ? 9 * rounds : n < 55 ? 6 * rounds : static_cast<int>(1.7 * 3 * rounds);

  std::vector<SeasonGame> games;
  games.reserve(kMaxSeasonRecords);
  std::array<bool, kMaxDays> taken{};
  int daysTaken = 0;
  int r = 0;
  for (int k = 1; k <= rounds; ++k) {
    // The offset runs from 1 to 27 and starts again at 1, skipping 0, which would match a team
    // with itself. 27 rounds thus send each team once to every other.
    r = k == 1 ? 1 : (r + 1) % kSeasonTeams;
    if (r == 0) r = 1;
    const int m = r < kSeasonTeams - r ? r : kSeasonTeams - r;
    std::array<std::array<std::uint8_t, kSeasonTeams>, 3> groups;
    std::array<int, 3> sizes{};
    for (int i = 0; i < kSeasonTeams; ++i) {
      // Splits the round's 28 games so that no team plays twice on a day. With r = 1, teams 0, 2
      // ... 26 visit 1, 3 ... 27 in group 1, teams 1, 3 ... 25 fill group 0, and team 27, whose
      // host wraps to 0, is alone in group 2.
      const int g = i >= kSeasonTeams - m ? 2 : ((i + 1) / m) % 2 == 1 ? 1 : 0;
      groups[static_cast<std::size_t>(g)][static_cast<std::size_t>(sizes[static_cast<std::size_t>(g)]++)] =
          static_cast<std::uint8_t>(i);
    }
    for (int g = 0; g < 3; ++g) {
      if (sizes[static_cast<std::size_t>(g)] == 0) continue;
      if (daysTaken == days) return 0;  // cannot happen for n up to 100
      const int day = DrawFreeDay(days, taken);
      taken[static_cast<std::size_t>(day)] = true;
      ++daysTaken;
      for (int j = 0; j < sizes[static_cast<std::size_t>(g)]; ++j) {
        if (games.size() == kMaxSeasonRecords) break;
        const int i = groups[static_cast<std::size_t>(g)][static_cast<std::size_t>(j)];
        games.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>((i + r) % kSeasonTeams),
                         static_cast<std::uint8_t>(day)});
      }
    }
  }
  if (static_cast<int>(games.size()) > table.GetCapacity()) return 0;

  // By day, and within a day in the order the games were made.
  std::array<int, kMaxDays + 1> start{};
  // Counts go one place up, so the running sum turns start[d] into the first record of day d. With
  // 14 games on day 0 and 13 on day 2, day 2 starts at record 14.
  for (const SeasonGame& g : games) ++start[static_cast<std::size_t>(g.day) + 1];
  for (int d = 0; d < kMaxDays; ++d) start[static_cast<std::size_t>(d) + 1] += start[static_cast<std::size_t>(d)];
  auto* records = reinterpret_cast<ScheduleRecord*>(table.GetRecords());
  for (const SeasonGame& g : games)
    WriteGame(records[start[g.day]++], g.day, teamIds[g.away], teamIds[g.home]);
  // The records were written straight into the table's memory, so the count has to be set here.
  table.SetCount(static_cast<int>(games.size()));
  return seed;
}

int GeneratePlayoffRound(const League& league, ScheduleTable& table, int n,
                         std::span<const std::int32_t, 32> teamIds) {
  if (n <= 0 || n % 2 == 0) return 0;
  // The series so far, read with this call's length and team list.
  SeasonHeader header{};
  // Works on a copy, so the changes below do not reach the league's own header.
  if (const SeasonHeader* h = league.GetSeasonHeader()) header = *h;
  const int type = header.Get(SeasonHeader::gameType);
  if (type != 1 && type != 2) header.Set(SeasonHeader::gameType, 1);
  header.Set(SeasonHeader::seriesLength, n);
  for (int i = 0; i < 32; ++i) header.SetTeamAt(i, teamIds[static_cast<std::size_t>(i)]);
  std::array<SeriesEntry, kMaxSeries> series;
  const int previous = detail::BuildSeries(table, header, series);

  int round, count;
  // The series found so far tell the round: 0, 8, 8 + 4 = 12 or 12 + 2 = 14. Any other number,
  // such as a finished 15, adds nothing.
  switch (previous) {
    case 0: round = 1, count = 8; break;
    case 8: round = 2, count = 4; break;
    case 12: round = 3, count = 2; break;
    case 14: round = 4, count = 1; break;
    default: return 0;
  }
  // Every earlier series occupies n records, so with n = 7 round 2 fills records 56 to 83.
  const int start = previous * n;
  if (start + count * n > table.GetCapacity()) return 0;
  if (14 * (round - 1) + 2 * (n - 1) + 1 >= kMaxDays) return 0;

  // Each pair as (first team, second team); the first has the better key.
  std::array<std::array<int, 2>, 8> pairs;
  if (round == 1) {
    static constexpr int kFirstRound[8][2] = {{1, 8}, {2, 7}, {3, 6}, {4, 5}, {9, 16}, {10, 15}, {11, 14}, {12, 13}};
    for (int s = 0; s < 8; ++s)
      for (int j = 0; j < 2; ++j)
        pairs[static_cast<std::size_t>(s)][static_cast<std::size_t>(j)] =
            teamIds[static_cast<std::size_t>(kFirstRound[s][j] - 1)];
  } else {
    // The winners of the previous round as keys: conference seed + 8 x half.
    const int from = round == 2 ? 0 : round == 3 ? 8 : 12;
    const int winners = 2 * count;
    std::array<core::KeyedEntry, 8> keys{};
    for (int i = 0; i < winners; ++i) {
      const SeriesEntry& e = series[static_cast<std::size_t>(from + i)];
      const bool aWins = e[3] > e[7];
      const int team = aWins ? e[2] : e[6];
      const int seed = aWins ? e[4] : e[8];
      if (seed < 1 || seed > 8) return 0;  // a winner the team list does not seed
      // Seed 3 gets key 3 in half 0 and 11 in half 1, so the halves do not mix when sorted.
      int key = seed + 8 * e[1];
      if (round == 4) {
        // The final orders its two teams by their place in the overall list; a
        // finalist missing from it ranks after one found, by its seed key.
        int place = 0;
        // Places found here are 17 to 32, so a missing team's 32 + key falls behind them.
        for (int j = 16; j < 32 && !place; ++j)
          if (teamIds[static_cast<std::size_t>(j)] == team) place = j + 1;
        key = place ? place : 32 + key;
      }
      keys[static_cast<std::size_t>(i)] = core::KeyedEntry{static_cast<std::uint32_t>(team), key, 0, 0};
    }
    core::KeyedSortTable sort;
    sort.count = static_cast<std::uint32_t>(winners);
    sort.entries = keys.data();
    core::SortKeyedEntries(sort, true);
    auto team = [&](int i) { return static_cast<int>(keys[static_cast<std::size_t>(i)].tag); };
    if (round == 2) {
      // Within each half's four winners, the first in sorted order meets the last and the middle
      // two meet.
      pairs[0] = {team(0), team(3)};
      pairs[1] = {team(1), team(2)};
      pairs[2] = {team(4), team(7)};
      pairs[3] = {team(5), team(6)};
    } else {
      pairs[0] = {team(0), team(1)};
      pairs[1] = {team(2), team(3)};
    }
  }

  // In a best of seven the first team of a pair is at home in games 1, 2, 5 and 7.
  auto secondAtHome = [n](int game) {  // game counted from 1
    if (n == 3) return game == 2;
    if (n == 5) return game == 3 || game == 4;
    if (n >= 7) return game == 3 || game == 4 || game == 6;
    return false;
  };
  auto* records = reinterpret_cast<ScheduleRecord*>(table.GetRecords());
  for (int g = 0; g < n; ++g)
    for (int s = 0; s < count; ++s) {
      const int half = s >= count / 2 ? 1 : 0;
      const auto& p = pairs[static_cast<std::size_t>(s)];
      const bool swap = secondAtHome(g + 1);
      // Records run game by game across all series. Games are two days apart and the second half
      // of the pairs plays a day later: game 3 of round 1 falls on days 4 and 5. The final's
      // single series counts as second half, so it opens on day 43.
      WriteGame(records[g * count + s + start], 14 * (round - 1) + 2 * g + half, swap ? p[0] : p[1],
                swap ? p[1] : p[0]);
    }
  table.SetCount(start + count * n);
  return count * n;
}

void GenerateHeadToHeadSchedule(ScheduleTable& table, int n, std::span<const std::int32_t, 32> teamIds) {
  // An unsupported length empties the table, while a table too small for n is left as it was.
  if (n != 1 && n != 3 && n != 5 && n != 7) {
    table.SetCount(0);
    return;
  }
  if (n > table.GetCapacity()) return;
  auto firstAtHome = [n](int game) {  // game counted from 1
    switch (n) {
      case 3: return game == 1 || game == 3;
      case 5: return game == 1 || game == 2 || game == 5;
      case 7: return game == 1 || game == 2 || game == 5 || game == 7;
      default: return true;
    }
  };
  auto* records = reinterpret_cast<ScheduleRecord*>(table.GetRecords());
  for (int g = 0; g < n; ++g) {
    const bool first = firstAtHome(g + 1);
    // WriteGame takes the visitor first, so teamIds[0] is the host when `first` is true. Seven
    // games fall on days 0 to 12.
    WriteGame(records[g], 2 * g, first ? teamIds[1] : teamIds[0], first ? teamIds[0] : teamIds[1]);
  }
  table.SetCount(n);
}

}  // namespace league
