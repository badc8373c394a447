#pragma once
// The front end's selection state, the share every exhibition screen needs: the front
// end's 46 team positions (the choosers' order) and the league team ids behind them, and
// the two display lines of a team's name.
#include <cstdint>
#include <string>

namespace frontend {

inline constexpr int kFeTeamCount = 46;
// Positions 0-27 are the league's clubs, 28 and 29 the all-star teams, 30-45 the
// national teams.
inline constexpr int kFeClubCount = 28;

// The league team id at a front-end position; -1 outside 0-45.
int FeTeamAt(int position);
// The front-end position of a team id; 46 when the table lacks it (ids 8 and 14 too).
int FeIndexOfTeam(int team);

// A team's two display lines: for id 0 the place name, then the nickname; for ids 1-31
// the nickname, then the place name; above 31 (national teams) with flag 0 an empty
// first line and the place name, otherwise the place name and an empty second line.
struct FeTeamName {
  std::string first, second;
};
FeTeamName FeTeamNameParts(int team, std::uint8_t flag);

// A random club (front-end positions 0-27) other than `exclude` (any value outside the
// clubs excludes none): the core generator is seeded from the millisecond clock and
// warmed by 20 draws, then drawn until the club differs.
int FeRandomClub(int exclude);
// Two different random clubs.
struct FeTeamPair {
  int away, home;
};
FeTeamPair FeRandomClubPair();

// The line of a side's player of the match (0 away, 1 home): his name, then a goalie's
// saves (and the shutout with no goal against) or a skater's goals and assists; "" when
// the side has none.
std::string FeStarLine(int side);

// ASCII letters upper-cased, other bytes (accented letters of Windows-1252) kept.
std::string FeUpper(std::string text);

}  // namespace frontend
