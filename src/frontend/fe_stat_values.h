#pragma once
// Statistic values by column for the screens that compare teams: one statistic of one
// team (or goalie) at a time, as a number, a real or ready text, from the league's
// records of the match just played or of the season.
#include <cstdint>
#include <span>

namespace frontend {

// The column numbering every list cell and statistic text of the front end and the pause
// menu shares: 1-177 statistics, 178-239 card fields. A type of its own, so it never
// mixes with the league's sorting keys (column 1 is goals; the skater sort key for goals
// is 22).
enum class CellColumnId : std::int16_t {};
constexpr CellColumnId Column(int n) { return static_cast<CellColumnId>(n); }
constexpr int ColumnNumber(CellColumnId c) { return static_cast<int>(c); }

// Periods and subjects of a request.
inline constexpr int kStatMatch = 0, kStatSeason = 1;
inline constexpr int kStatTeam = 2, kStatSkater = 3, kStatGoalie = 4;

// One request's outputs; each may be empty (not wanted). The text is formatted as the
// column says ("%d" for integers) and cut to its buffer.
struct FeStatOut {
  std::uint32_t* integer = nullptr;
  float* real = nullptr;
  std::span<char> text;
};

// Writes a provider's answer to every wanted output: the integer (and "%d"), or the real
// (and its text with one decimal).
void FeStatWriteInt(const FeStatOut& out, std::int64_t value);
void FeStatWriteReal(const FeStatOut& out, float value);

// The providers: true when they serve the column (each wanted output then written).
// Match team: the team's statistics of the match; season team: its season's.
bool FeMatchTeamValue(CellColumnId column, std::uint32_t team, const FeStatOut& out);
bool FeSeasonTeamValue(CellColumnId column, std::uint32_t team, const FeStatOut& out);
// The goalies' (the pause menu's dispatcher uses them too): every column is 0, "0".
bool FeMatchGoalieValue(CellColumnId column, std::uint32_t player, const FeStatOut& out);
bool FeSeasonGoalieValue(CellColumnId column, std::uint32_t player, const FeStatOut& out);

// The dispatcher: period 0 match, 1 season; subject 2 team, 4 goalie. A period or
// subject without a provider gives false and writes nothing.
bool FeStatValueProvider(int period, int subject, CellColumnId column, std::uint32_t key, const FeStatOut& out);
// The same asking for some outputs only.
bool FeStatInt(int period, int subject, CellColumnId column, std::uint32_t key, std::uint32_t* integer,
               std::span<char> text);
bool FeStatReal(int period, int subject, CellColumnId column, std::uint32_t key, float* real, std::span<char> text);
bool FeStatText(int period, int subject, CellColumnId column, std::uint32_t key, std::span<char> text);

// A real as text with `decimals` decimals (1 to 3), rounded half away from zero to the
// last digit shown: the program's formatter cuts the digits after it, which would show
// 0.905 (a float just below it) as 0.904.
void FeRealText(std::span<char> text, float value, int decimals);

// The home team's face-off percentage of a match rounded to a tenth; the away team's is
// 100 less it, so the two add up to 100.0.
float FeHomeFaceoffShare(float home_percent);

}  // namespace frontend
