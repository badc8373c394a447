#pragma once
// The list-cell text of the front end: one field of a player (list types 0, 3 and 4) or
// a team (list type 2) by its column, as every screen that shows one asks for it.
#include <string>

namespace frontend {

// List types: 0 a player by id (his skater record, else his goalie record), 3 a skater,
// 4 a goalie, 2 a team.
inline constexpr int kListPlayer = 0, kListTeam = 2, kListSkater = 3, kListGoalie = 4;

// Column `column` of team `key` of list type `list_type` as text in *out (may be null),
// and its number where the column has one (the team id, the start time as hhmm, the
// rating, the jersey set); 0 otherwise. A list type, column or team without a field
// writes "" and gives 0. Team columns: 178 id, 222 place, 223 abbreviation, 224 short
// name, 225 the same for the national list, 226 nickname, 227 full name, 228-230 arena,
// its city and region, 231 start time, 232 division, 233 conference, 234 rating, 235 the
// jerseys the team has (2, 3 or 4).
int FeCellText(int list_type, int column, int key, std::string* out);

// Player columns: 178 id, 179 first name, 180 last name, 181 short first name and last
// name (the last name alone without one), 182 jersey number (his slot on the selection's
// roster team), 183 position name (without *out: its code, 6 a goalie), 184 its
// abbreviation, 185 height, 186 feet, 187 inches, 188 weight, 189-191 birth day, month
// and year, 195 overall rating, 196 shooting side (without *out: 1 left), 197-199 the
// card's texts, 203-211 a skater's ratings, 213-217 a goalie's, 218 a small value of the
// record, 221 a skater's value, 223 the abbreviation of his club in the current
// competition (" " without one). Columns 192, 194, 200 and 202 are the roster list's
// alone (FeRosterCellText).

// Column `column` of row `row` of the selection's list of `list_kind` (FeSelection kinds
// 0, 1, 9, 12 ...): the player columns 178-217 with their text always written (ratings
// as "%d"), 192 the birth date, 194 the status (injured or fit), 200 the card's long
// text, 202 the draft line; 186, 187, 189, 190 and 204 are not served. The free-agent
// list (12) shows each player's own jersey number. A row outside the list writes "".
int FeRosterCellText(int list_kind, int column, int row, std::string* out);

// A player's jersey number on a team: his roster slot's (a goalie's among the goalie
// slots); team 999 gives the number his own record keeps (a free agent's). 0 without one.
int FeJerseyNumber(int player, int team);
inline constexpr int kFeOwnJersey = 999;

// The statistic tables' rows of the selection (list type 3 skaters, 4 goalies): the card
// columns 178-239 of the row's player (181 the name, 184 the position, 223 his club's
// abbreviation ...), any other column the line text of its statistics; the integer of the cell is returned. A row outside the list writes "".
// FeSeasonLineCell reads the team's season lines, FeMatchLineCell the match's lines (the
// names and positions of the players dressed for it), FeLeaderCellText the leader board
// (its teams: the team columns 178-235 and the team season line's).
int FeSeasonLineCell(int list_type, int column, int row, std::string* out);
int FeMatchLineCell(int list_type, int column, int row, std::string* out);
int FeLeaderCellText(int column, int row, std::string* out);
// Column 181 ("%s %s" of the short first name and the last name) or 184 (the position's
// abbreviation) of a player dressed for the match (list type 3 skaters, 4 goalies).
int FeMatchRosterCellText(int list_type, int column, int player, std::string* out);

// A position code's abbreviation (1-5 the skaters' positions, 6 the goalie), as column
// 184 shows it; "" for any other code.
std::string FePositionShortText(int code);

// The league's game type (0 without a season header).
int FeGameType();

// The text of an arena's start time t (hhmm): "7:30 PM", "7:00 PM" (12-hour clock).
std::string FeStartTimeText(int hhmm);

}  // namespace frontend
