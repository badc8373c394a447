#pragma once
// The team numbers 49 to 127 of the statistic field ids: 49-66 compare the teams'
// special-teams records, 67-127 their standings records.
#include "league/records.h"
#include "league/stat_fields.h"

namespace league {

inline constexpr StatFieldId kTeamFieldFirst = 49, kTeamFieldLast = 127;
inline constexpr StatFieldId kSpecialTeamsFieldLast = 66;

// 1 when team a ranks before team b, -1 after, 0 level or an id outside 49-127. A
// team without one of its records is compared with a zeroed record in its place.
int CompareTeamField(const TeamSpecialTeams& aSpecial, const TeamSeasonStats& aSeason,
                     const TeamSpecialTeams& bSpecial, const TeamSeasonStats& bSeason, StatFieldId id);

}  // namespace league
