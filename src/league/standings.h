#pragma once
// The standings: every figure of a team's TeamSeasonStats record recomputed from the
// schedule.
#include "league/league.h"

namespace league {

// Fills one standings record per competition team (28, 16 or 2, in the season
// header's team-list order) and sets the table's count to the teams written. Each
// team's figures come from one pass over the schedule; the opponents' .500 standing
// is counted once per call. Bits that belong to no figure keep their value. Any
// game type outside 0 to 3, or no header, leaves the table empty. Returns the count.
int BuildStandings(const League& league, TeamSeasonStatsTable& stats, const ScheduleTable& schedule,
                   const SeasonHeaderTable& headers);

// Current-streak kinds as the standings record stores them.
enum StreakKind : int { kStreakWinning = 0, kStreakUnbeaten = 1, kStreakWinless = 2, kStreakLosing = 3 };

}  // namespace league
