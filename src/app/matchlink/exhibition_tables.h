#pragma once
// The league side of an exhibition match that is played out: the tables set up
// before it and the database read back after it.
#include <string>

#include "league/league_manager.h"

namespace matchlink {

// The fewest dressed players a club takes into a match: a full line of five skaters
// and a goalie.
inline constexpr int kMinDressedSkaters = 5;
inline constexpr int kMinDressedGoalies = 1;

// Reads the league database when nothing is loaded yet (mode 0), then sets up an
// exhibition of the away team at the home team: the two teams' copies, the game
// tables and the header, the database freed for the match (mode 3). The header
// records the period length nearest to period_minutes among 5, 10, 15 and 20. False
// with a message, the league left as it was, when the database is missing, the league
// is in another mode, a team is not in the database, or a club dresses fewer skaters
// or goalies than a match needs (the message names the club and the file).
bool PrepareExhibitionTables(league::LeagueManager& manager, int away, int home, int period_minutes, bool line_changes,
                             std::string& error);

// After the match: the database read again and the exhibition copies dropped (mode
// 3 to 1). False when the league is not set up for an exhibition.
bool FinishExhibitionTables(league::LeagueManager& manager);

}  // namespace matchlink
