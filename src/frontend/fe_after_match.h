#pragma once
// The screen after a match (58): the final score, and a menu whose actions depend on the
// kind of game played, filled as the screen is entered.
#include <cstdint>

namespace frontend {

// Registers the handlers of 30100, 30101 and 30102.
void RegisterAfterMatchHandlers();

// Entering 58: both teams by name and goals, the result line, and the menu of the mode.
void PrepareAfterMatch();

// Enter on row `row` of the menu list: the kind of game's own rows (play again or
// continue, today's games, the main menu), then the match's statistics, the teams
// compared and the users' lines.
void AfterMatchRowGo(std::int32_t row);

}  // namespace frontend
