#pragma once
// The statistic tables' cells: one column of one line record of the league (a goalie's
// match or season line, a team's season, a user's profile) as an integer, a real or
// text, by the shared column numbering. Each kind of line has one table of (column,
// reader, format); a column not in it is the integer 0. The percentages a * 100 / b are
// 0.0 without a divisor.
#include <cstdint>
#include <span>

#include "frontend/fe_stat_values.h"
#include "league/records.h"

namespace frontend {

// A cell's outputs; each may be left out. Integers give "%d"; reals give "%.1r" (the
// percentages and per-game values) or "%.3r" without its leading zero below 1.0 (the
// fractions: .905), and their integer is the real rounded half up.
struct FeLineOut {
  std::int32_t* integer = nullptr;
  float* real = nullptr;
  std::span<char> text;
};

// The result block every cell is worked out in, cleared for each cell.
struct FeLineResult {
  enum class Kind : std::uint8_t { kInteger, kReal, kText } kind = Kind::kInteger;
  std::int32_t integer = 0;
  float real = 0.0f;
  bool fraction3 = false, one_decimal = false, per_game = false;
};

void FeMatchSkaterLineCell(const league::SkaterGameLine& line, CellColumnId column, const FeLineOut& out);
void FeSeasonSkaterLineCell(const league::SkaterSeasonLine& line, CellColumnId column, const FeLineOut& out);
void FeUserMatchLineCell(const league::UserGameLine& line, CellColumnId column, const FeLineOut& out);
void FeMatchGoalieLineCell(const league::GoalieGameLine& line, CellColumnId column, const FeLineOut& out);
void FeSeasonGoalieLineCell(const league::GoalieSeasonLine& line, CellColumnId column, const FeLineOut& out);
// A team's season: its special-teams record and its season record (null: those columns
// are 0), found once per row by the caller.
void FeSeasonTeamLineCell(const league::TeamSpecialTeams& special, const league::TeamSeasonStats* season,
                          CellColumnId column, const FeLineOut& out);
void FeUserProfileLineCell(const league::UserProfile& profile, CellColumnId column, const FeLineOut& out);

// The streak cell: "-" for a count of 0 or less, else the kind's word (0-3: text ids
// 17316743, 14813566, 16776403, 6974983) and the count; a kind outside 0-3 has no word,
// so the text is the count alone.
void FeStreakText(int count, int kind, std::span<char> text);

}  // namespace frontend
