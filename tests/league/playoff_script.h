#pragma once
// Playing a playoff bracket in tests: every open game of the schedule gets a result
// whose winner a rule picks from the two teams.
#include <algorithm>
#include <array>
#include <vector>

#include "league/league.h"
#include "league/schedule.h"
#include "league/synthetic_league.h"

namespace league_test {

// Plays every open game: the team the rule names wins 3-1 (home scoring first when
// the home team wins).
template <class Winner>
void PlayOpenGames(league::ScheduleTable& t, Winner winner) {
  using league::ScheduleRecord;
  for (ScheduleRecord& r : t) {
    if (r.Get(ScheduleRecord::played) || r.Get(ScheduleRecord::notNeeded)) continue;
    const int away = r.Get(ScheduleRecord::awayTeam), home = r.Get(ScheduleRecord::homeTeam);
    const bool homeWins = winner(away, home) == home;
    r.Fill(r.Get(ScheduleRecord::day), away, home, homeWins ? 1 : 3, homeWins ? 3 : 1, 0, homeWins ? 1 : -1,
           homeWins ? 1 : 0, 0, 1, 1);
  }
}

// A playoff field of the default shape: entries 0-7 conference 0's teams 0-7 in seed
// order, 8-15 conference 1's teams 14-21, 16-31 the sixteen in ascending id.
inline std::array<std::int32_t, 32> PlayoffField() {
  std::array<std::int32_t, 32> ids{};
  for (int i = 0; i < 8; ++i) {
    ids[static_cast<std::size_t>(i)] = i;
    ids[static_cast<std::size_t>(8 + i)] = 14 + i;
  }
  std::vector<std::int32_t> all(ids.begin(), ids.begin() + 16);
  std::sort(all.begin(), all.end());
  std::copy(all.begin(), all.end(), ids.begin() + 16);
  return ids;
}

inline league::SeasonHeader& SetPlayoffHeader(SyntheticLeague& s, int gameType, int n,
                                              const std::array<std::int32_t, 32>& ids, std::uint32_t mask = 0) {
  const std::vector<int> teams(ids.begin(), ids.end());
  return s.SetHeader(gameType, n, teams, mask);
}

}  // namespace league_test
