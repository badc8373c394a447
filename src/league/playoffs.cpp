// Team lists in standings order, the random playoff and tournament draw, the series
// table of a playoff, tournament or head-to-head schedule and the clinch code.
#include <algorithm>
#include <array>

#include "core/random.h"
#include "league/league.h"
#include "league/schedule.h"

namespace league {
namespace {

constexpr int kMaxTeams = 64;  // team ids are 6 bits
using TeamList = std::array<std::int32_t, kMaxTeams>;

// Returns n, not the number copied, so a caller with a short span can tell that the list was cut:
// 20 ids into 16 places copy 16 and return 20. n must not be negative, since the cast would turn
// it into a huge count.
int CopyOut(std::span<std::int32_t> out, const std::int32_t* ids, int n) {
  const std::size_t k = std::min(out.size(), static_cast<std::size_t>(n));
  std::copy(ids, ids + k, out.begin());
  return n;
}

// The team ids of one division, in table order; at most kMaxTeams.
int DivisionTeams(const League& league, int division, std::int32_t* ids) {
  auto* teams = league.Get<TeamTable>(slot::kTeams);
  if (!teams) return 0;
  int n = 0;
  for (const TeamRecord& t : *teams)
    if (t.Get(TeamRecord::divisionId) == division && n < kMaxTeams) ids[n++] = t.Get(TeamRecord::teamId);
  return n;
}

// The division ids of a conference, in table order.
int ConferenceDivisions(const League& league, int conference, std::int32_t* ids) {
  auto* divisions = league.Get<DivisionTable>(slot::kDivisions);
  if (!divisions) return 0;
  int n = 0;
  for (const DivisionDef& d : *divisions)
    if (d.Get(DivisionDef::parentId) == conference && n < kMaxTeams) ids[n++] = d.Get(DivisionDef::id);
  return n;
}

// Draws again while the drawn index is taken; a generator caught in a short cycle
// falls back to the next free index so the draw always ends.
template <class Taken>
int DrawFree(int range, Taken taken) {
  // range must be above 0 and at least one index must be free, or the fallback loop below would
  // not end.
  int i = static_cast<int>(core::RandomRange(static_cast<std::uint32_t>(range)));
  for (int tries = 0; taken(i); ++tries) {
    // With a range of 12 the limit is 768 redraws before the search by steps takes over.
    if (tries >= 64 * range) {
      while (taken(i)) i = (i + 1) % range;
      break;
    }
    i = static_cast<int>(core::RandomRange(static_cast<std::uint32_t>(range)));
  }
  return i;
}

}  // namespace

// The whole division is sorted in a local list before the copy, so a short span receives the best
// placed teams and not the first ones of the table.
int League::ListDivisionTeamIds(std::span<std::int32_t> out, int division) const {
  TeamList ids;
  const int n = DivisionTeams(*this, division, ids.data());
  SortByStandings(std::span<std::int32_t>(ids.data(), static_cast<std::size_t>(n)));
  return CopyOut(out, ids.data(), n);
}

// Division leaders come first, ranked among themselves, then the remaining teams in standings
// order. With three non-empty divisions, places 0-2 are leaders even where a runner-up has a
// better record, and the best runner-up is at place 3.
int League::ConferenceSeedOrder(std::span<std::int32_t> out, int conference) const {
  TeamList divisions, leaders, others;
  int nLeaders = 0, nOthers = 0;
  const int nDivisions = ConferenceDivisions(*this, conference, divisions.data());
  for (int d = 0; d < nDivisions; ++d) {
    TeamList ids;
    // The list comes back sorted, which is what makes ids[0] the division leader below; an empty
    // division gives 0 and adds no leader.
    const int n = ListDivisionTeamIds(ids, divisions[static_cast<std::size_t>(d)]);
    for (int i = 0; i < n && i < kMaxTeams; ++i) {
      if (i == 0) leaders[static_cast<std::size_t>(nLeaders++)] = ids[0];
      else if (nOthers < kMaxTeams) others[static_cast<std::size_t>(nOthers++)] = ids[static_cast<std::size_t>(i)];
    }
  }
  SortByStandings(std::span<std::int32_t>(leaders.data(), static_cast<std::size_t>(nLeaders)));
  SortByStandings(std::span<std::int32_t>(others.data(), static_cast<std::size_t>(nOthers)));
  TeamList all;
  int n = 0;
  for (int i = 0; i < nLeaders && n < kMaxTeams; ++i) all[static_cast<std::size_t>(n++)] = leaders[static_cast<std::size_t>(i)];
  for (int i = 0; i < nOthers && n < kMaxTeams; ++i) all[static_cast<std::size_t>(n++)] = others[static_cast<std::size_t>(i)];
  return CopyOut(out, all.data(), n);
}

int League::ListLeagueTeamIds(std::span<std::int32_t> out, int leagueId) const {
  auto* conferences = Get<ConferenceTable>(slot::kConferences);
  TeamList all;
  int n = 0;
  if (conferences) {
    for (const ConferenceDef& c : *conferences) {
      if (c.Get(ConferenceDef::parentId) != leagueId) continue;
      TeamList divisions;
      const int nDivisions = ConferenceDivisions(*this, c.Get(ConferenceDef::id), divisions.data());
      for (int d = 0; d < nDivisions; ++d) {
        TeamList ids;
        const int k = DivisionTeams(*this, divisions[static_cast<std::size_t>(d)], ids.data());
        for (int i = 0; i < k && n < kMaxTeams; ++i) all[static_cast<std::size_t>(n++)] = ids[static_cast<std::size_t>(i)];
      }
    }
  }
  // One sort over the gathered ids is enough, so the divisions are read unsorted above. Without a
  // conference table n is still 0 and the result is an empty list.
  SortByStandings(std::span<std::int32_t>(all.data(), static_cast<std::size_t>(n)));
  return CopyOut(out, all.data(), n);
}

// Fills out with the eight entries of the first conference, the eight of the second, then a merge
// of both at 16-31. Returns 0, or -1 with out untouched when a conference doesn't fit the draw.
int League::PickRandomTeams(bool firstPair, std::span<std::int32_t, 32> out, SeedSource& seeds) const {
  const int conferences[2] = {firstPair ? 0 : 2, firstPair ? 1 : 3};
  // Check both conferences before drawing anything.
  for (int c : conferences) {
    TeamList divisions;
    const int nDivisions = ConferenceDivisions(*this, c, divisions.data());
    int teams = 0;
    for (int d = 0; d < nDivisions; ++d) {
      TeamList ids;
      teams += DivisionTeams(*this, divisions[static_cast<std::size_t>(d)], ids.data());
    }
    // Both limits protect the draw below: its slots and index arrays hold three divisions, and
    // filling eight entries without repeats needs eight teams.
    if (nDivisions > 3 || teams < 8) return -1;
  }
  // Seeding comes after the check, so a refused draw uses up no seed. The results depend on the
  // order of the draws from here on; an added or moved draw changes the outcome for the same seed.
  core::SeedRandom(seeds.Seed());
  std::array<std::int32_t, 32> list{};
  for (int half = 0; half < 2; ++half) {
    TeamList divisions, drawn, pool;
    int nDrawn = 0, nPool = 0;
    const int nDivisions = ConferenceDivisions(*this, conferences[half], divisions.data());
    for (int d = 0; d < nDivisions; ++d) {
      TeamList ids;
      const int k = DivisionTeams(*this, divisions[static_cast<std::size_t>(d)], ids.data());
      // An empty division has nobody to draw, so nDrawn can be smaller than nDivisions.
      if (k == 0) continue;
      // One team of the division gets a place outright; the others join a pool shared by the whole
      // conference.
      const int pick = static_cast<int>(core::RandomRange(static_cast<std::uint32_t>(k)));
      drawn[static_cast<std::size_t>(nDrawn++)] = ids[static_cast<std::size_t>(pick)];
      for (int i = 0; i < k; ++i)
        if (i != pick) pool[static_cast<std::size_t>(nPool++)] = ids[static_cast<std::size_t>(i)];
    }
    // One of the d! orders of the division teams, each equally likely.
    if (nDrawn > 1) {
      int factorial = 1;
      for (int i = 2; i <= nDrawn; ++i) factorial *= i;
      const int order = static_cast<int>(core::RandomRange(static_cast<std::uint32_t>(factorial)));
      std::array<std::int32_t, 3> slots;
      std::array<int, 3> index = {0, 1, 2};
      // Steps through the permutations in sorted order. With three teams and order 3 the index
      // goes 012, 021, 102, 120, so the second team comes first, then the third, then the first.
      for (int i = 0; i < order; ++i) std::next_permutation(index.begin(), index.begin() + nDrawn);
      for (int i = 0; i < nDrawn; ++i) slots[static_cast<std::size_t>(i)] = drawn[static_cast<std::size_t>(index[static_cast<std::size_t>(i)])];
      std::copy(slots.begin(), slots.begin() + nDrawn, drawn.begin());
    }
    std::int32_t* entries = list.data() + 8 * half;
    int n = 0;
    for (int i = 0; i < nDrawn; ++i) entries[n++] = drawn[static_cast<std::size_t>(i)];
    std::array<bool, kMaxTeams> taken{};
    // The pool holds the conference's teams less the nDrawn already placed, so with eight or more
    // teams it covers the remaining places. The taken flags keep a team from being entered twice.
    while (n < 8) {
      const int i = DrawFree(nPool, [&](int k) { return taken[static_cast<std::size_t>(k)]; });
      taken[static_cast<std::size_t>(i)] = true;
      entries[n++] = pool[static_cast<std::size_t>(i)];
    }
  }
  // Entries 16-31: the two seed lists merged by coin.
  int a = 0, b = 0;
  for (int i = 16; i < 32; ++i) {
    // Once one list is used up the rest comes from the other without a coin toss: with a at 8 and
    // b at 5, the last three entries are 13-15. Each list keeps its own order.
    const bool second = a == 8 || (b < 8 && core::RandomRange(2) == 1);
    list[static_cast<std::size_t>(i)] = second ? list[static_cast<std::size_t>(8 + b++)] : list[static_cast<std::size_t>(a++)];
  }
  std::copy(list.begin(), list.end(), out.begin());
  return 0;
}

namespace detail {

// Makes one pass over the schedule and opens an entry at a pair's first game: words 2 and 6 are
// the teams, 3 and 7 their wins, 11 onwards the game results. It also writes to the schedule,
// marking games that a decided series no longer needs.
int BuildSeries(ScheduleTable& schedule, const SeasonHeader& header, std::span<SeriesEntry> out) {
  const int type = header.Get(SeasonHeader::gameType);
  if (type < 1 || type > 3) return 0;
  const int n = header.Get(SeasonHeader::seriesLength);
  // The wins that decide a series: 4 for a length of 7, 3 for 5. A length of 0 gives 0 and ends
  // here, since every series would count as decided.
  const int needed = (n + 1) / 2;
  if (needed < 1) return 0;
  const std::size_t capacity = out.size();
  std::size_t built = 0;
  // Matches the pair either way round, because home and away change during a series while the
  // entry keeps the sides of its first game.
  auto findEntry = [&](int a, int b) -> SeriesEntry* {
    for (std::size_t i = 0; i < built; ++i) {
      SeriesEntry& e = out[i];
      if ((e[2] == a && e[6] == b) || (e[2] == b && e[6] == a)) return &e;
    }
    return nullptr;
  };
  int index = 0;
  for (ScheduleRecord& r : schedule) {
    // Advances for skipped records too, because the round follows from the table position. With n
    // = 7, positions 0-55 are round 1, 56-83 round 2, 84-97 round 3 and 98-104 round 4.
    const int at = index++;
    const int away = r.Get(ScheduleRecord::awayTeam), home = r.Get(ScheduleRecord::homeTeam);
    SeriesEntry* e = findEntry(away, home);
    if (!e) {
      if (built == capacity) continue;  // no room to follow this pair
      e = &out[built++];
      e->fill(0);
      (*e)[0] = at < 8 * n ? 1 : at < 12 * n ? 2 : at < 14 * n ? 3 : at < 15 * n ? 4 : 0;
      (*e)[1] = r.Get(ScheduleRecord::day) & 1;
      (*e)[2] = away;
      (*e)[4] = header.ConferenceSeed(away);
      (*e)[5] = header.OverallSeed(away);
      (*e)[6] = home;
      (*e)[8] = header.ConferenceSeed(home);
      (*e)[9] = header.OverallSeed(home);
    }
    // Tested before this game is counted, so the deciding game itself stays unmarked. A best of
    // seven won 4-1 marks its sixth and seventh games.
    if ((*e)[3] >= needed || (*e)[7] >= needed) {
      r.Set(ScheduleRecord::notNeeded, 1);
      continue;
    }
    const int ag = r.Get(ScheduleRecord::awayGoals), hg = r.Get(ScheduleRecord::homeGoals);
    // Equal goals give no win and use no result slot.
    if (ag == hg) continue;
    const bool aIsAway = (*e)[2] == away;
    const int goalsA = aIsAway ? ag : hg, goalsB = aIsAway ? hg : ag;
    // Taken before the win is added, so it is the slot of this game: at 2-1 in wins k is 3 and the
    // result goes to words 20-22.
    const int k = (*e)[3] + (*e)[7];
    ++(*e)[goalsA > goalsB ? 3 : 7];
    // Seven results end at word 31; a longer series goes on counting wins without storing scores.
    if (k < 7) {
      (*e)[static_cast<std::size_t>(11 + 3 * k)] = goalsA;
      (*e)[static_cast<std::size_t>(12 + 3 * k)] = goalsB;
      (*e)[static_cast<std::size_t>(13 + 3 * k)] = r.Get(ScheduleRecord::overtime);
    }
  }
  if (type == 3) return static_cast<int>(built);

  // Word 10: the user's undecided series whose next game is due by the user's next day.
  auto open = [](const ScheduleRecord& r) {
    return !r.Get(ScheduleRecord::played) && !r.Get(ScheduleRecord::notNeeded);
  };
  int userDay = 1 << 30;
  for (const ScheduleRecord& r : schedule)
    if (open(r) && (header.IsUserTeam(r.Get(ScheduleRecord::awayTeam)) ||
                    header.IsUserTeam(r.Get(ScheduleRecord::homeTeam)))) {
      // The first open game in table order sets the day. If the user has none, the large start
      // value lets no game count as too late.
      userDay = r.Get(ScheduleRecord::day);
      break;
    }
  for (std::size_t i = 0; i < built; ++i) {
    SeriesEntry& e = out[i];
    const bool decided = e[3] >= needed || e[7] >= needed;
    e[10] = decided || !(header.IsUserTeam(e[2]) || header.IsUserTeam(e[6])) ? 0 : 1;
    if (!e[10]) continue;
    for (const ScheduleRecord& r : schedule) {
      const int away = r.Get(ScheduleRecord::awayTeam), home = r.Get(ScheduleRecord::homeTeam);
      if (!((away == e[2] && home == e[6]) || (away == e[6] && home == e[2])) || !open(r)) continue;
      // Only the pair's first open game is compared. With userDay 40, a series resuming on day 40
      // keeps its 1 and one resuming on day 41 gets 0.
      if (r.Get(ScheduleRecord::day) > userDay) e[10] = 0;
      break;
    }
  }
  return static_cast<int>(built);
}

}  // namespace detail

// Although const, this call can change the schedule through the notNeeded marks that BuildSeries
// sets.
int League::BuildPlayoffSeries(std::span<SeriesEntry> out) const {
  auto* schedule = Get<ScheduleTable>(slot::kSchedule);
  const SeasonHeader* header = GetSeasonHeader();
  if (!schedule || !header) return 0;
  return detail::BuildSeries(*schedule, *header, out);
}

// Tells whether the team is one win from taking its series: 1-4 is the round for type 1, 5-8 the
// round for type 2, 9 stands for type 3 and 0 for no such chance.
int League::PlayoffClinchCode(int team) const {
  const SeasonHeader* header = GetSeasonHeader();
  auto* schedule = Get<ScheduleTable>(slot::kSchedule);
  if (!header || !schedule) return 0;
  const int type = header->Get(SeasonHeader::gameType);
  const int needed = (header->Get(SeasonHeader::seriesLength) + 1) / 2;
  if (type == 3) return needed >= 1 && schedule->CountWins(team) == needed - 1 ? 9 : 0;
  if (type != 1 && type != 2) return 0;
  std::array<SeriesEntry, kMaxSeries> series;
  const int count = detail::BuildSeries(*schedule, *header, series);
  int round, first, last;
  // The number of entries shows how far the schedule has grown, as rounds of 8, 4, 2 and 1 series
  // add up to 8, 12, 14 and 15. Another count gives 0.
  switch (count) {
    case 8: round = 1, first = 0, last = 7; break;
    case 12: round = 2, first = 8, last = 11; break;
    case 14: round = 3, first = 12, last = 13; break;
    case 15: round = 4, first = 14, last = 14; break;
    default: return 0;
  }
  for (int i = first; i <= last; ++i) {
    const SeriesEntry& e = series[static_cast<std::size_t>(i)];
    if (e[3] >= needed || e[7] >= needed) continue;  // already decided
    // With four wins needed this asks for exactly three. At 3-3 it holds for both teams, and round
    // 3 of type 2 gives 7.
    if ((e[2] == team && e[3] == needed - 1) || (e[6] == team && e[7] == needed - 1))
      return type == 1 ? round : round + 4;
  }
  return 0;
}

}  // namespace league
