#pragma once
// The league side of a match that is played out (in the game or by a headless
// runner): the tables set up before it, with the checks a player needs explained when
// a match cannot start.
#include <string>

#include "league/league_database.h"

namespace league {

// The fewest dressed players a club takes into a match: a full line of five skaters
// and a goalie.
inline constexpr int kMatchMinSkaters = 5;
inline constexpr int kMatchMinGoalies = 1;

// Empty when both clubs dress at least the skaters and goalies above; otherwise what
// is missing, naming the club and the database file its players come from.
std::string ShortBenchMessage(League& l, const PathResolver& paths, int away, int home);

// Builds the league when nothing is loaded yet (mode 0), then sets the match of the
// away team at the home team up through the root's manager (an exhibition in mode 1,
// a season game in mode 2). False with a message, the league standing as before, when
// there is no manager, the database is missing, a team is not in the database, the
// set-up is refused, or a club dresses fewer skaters or goalies than a match needs
// (the message names the club and the file). On success the manager stays; the
// caller releases it for the match.
bool SetupPlayedMatch(LeagueDatabase& root, int away, int home, int periodMinutes, bool lineChanges,
                      std::string& error);

}  // namespace league
