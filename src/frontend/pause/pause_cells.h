#pragma once
// The pause pages' values of the running match: statistics by period and subject
// (StatValueProvider) and the card texts of its dressed players and clubs
// (PauseTeamData::CellText and ListCellText, in pause_menu.h).
#include <cstdint>
#include <span>

#include "frontend/fe_stat_values.h"

namespace frontend {

// Period 0 the match, 1 the season, 2 the records; subject 2 a club, 3 a skater, 4 a
// goalie (period 2 also 0 and 16). A pair without a provider gives false and writes
// nothing. Every output that is not empty is written.
bool StatValueProvider(int period, int subject, CellColumnId column, std::uint32_t key, const FeStatOut& out);
bool StatValueInt(int period, int subject, CellColumnId column, std::uint32_t key, std::uint32_t* integer,
                  std::span<char> text);
bool StatValueReal(int period, int subject, CellColumnId column, std::uint32_t key, float* real, std::span<char> text);
bool StatValueText(int period, int subject, CellColumnId column, std::uint32_t key, std::span<char> text);

// The lists of PauseTeamData::ListCellText: the line page's dressed skaters and goalies.
inline constexpr std::uint32_t kPauseSkaterList = 7, kPauseGoalieList = 8;

}  // namespace frontend
