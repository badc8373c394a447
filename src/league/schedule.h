#pragma once
// Schedules: the records a competition needs and the three generators.
#include <cstdint>
#include <span>

#include "league/league.h"

namespace league {

// The longest season the generators take (its days fit the 8-bit day) and the most
// games the season generator writes.
inline constexpr int kMaxSeasonGames = 100;
inline constexpr int kMaxSeasonRecords = 1148;

// Records a schedule needs: 14n for a season (n games per team), 15n for a playoff
// or tournament (n games per series), n for a head-to-head series; -1 otherwise.
int ScheduleLength(int gameType, int n);

// Dispatches by game type: 0 the season, 1 and 2 the next playoff round, 3 the
// head-to-head series. Returns the season's seed, 0 for every other type.
std::uint32_t GenerateSchedule(const League& league, ScheduleTable& table, int gameType, int n,
                               std::span<const std::int32_t, 32> teamIds, SeedSource& seeds);

// 28 teams, n games each (n even, 2 to 100): rounds of offset pairings on random
// days, written sorted by day. Returns the seed drawn from the source; 0 with the
// table unchanged for any other n or when the games do not fit the table.
std::uint32_t GenerateSeasonSchedule(ScheduleTable& table, int n, std::span<const std::int32_t, 32> teamIds,
                                     SeedSource& seeds);

// The next round of a playoff or tournament of best-of-n series (n odd), from the
// series already in the table. Returns the games added; 0 (table unchanged) for an
// even n, a complete bracket, a winner without a seed or a round that does not fit.
int GeneratePlayoffRound(const League& league, ScheduleTable& table, int n, std::span<const std::int32_t, 32> teamIds);

// Best of n (1, 3, 5 or 7) between teamIds[0], who has home ice, and teamIds[1].
// Any other n writes nothing and leaves the count 0; a series that does not fit the
// table leaves it unchanged.
void GenerateHeadToHeadSchedule(ScheduleTable& table, int n, std::span<const std::int32_t, 32> teamIds);

namespace detail {
// The series table of a schedule read with the given header's game type, series
// length and team list (League::BuildPlayoffSeries on slot 28 and the header).
int BuildSeries(ScheduleTable& schedule, const SeasonHeader& header, std::span<SeriesEntry> out);
}  // namespace detail

}  // namespace league
