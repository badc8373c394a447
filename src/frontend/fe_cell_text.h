#pragma once
// The list-cell text of the front end: one field of a team (list type 2) by its column,
// as every screen that shows a team asks for it.
#include <string>

namespace frontend {

inline constexpr int kListTeam = 2;

// Column `column` of team `key` of list type `list_type` as text in *out (may be null),
// and its number where the column has one (the team id, the start time as hhmm, the
// rating, the jersey set); 0 otherwise. A list type, column or team without a field
// writes "" and gives 0. Team columns: 178 id, 222 place, 223 abbreviation, 224 short
// name, 225 the same for the national list, 226 nickname, 227 full name, 228-230 arena,
// its city and region, 231 start time, 232 division, 233 conference, 234 rating, 235 the
// jerseys the team has (2, 3 or 4).
int FeCellText(int list_type, int column, int key, std::string* out);

// The text of an arena's start time t (hhmm): "7:30 PM", "7:00 PM" (12-hour clock).
std::string FeStartTimeText(int hhmm);

}  // namespace frontend
