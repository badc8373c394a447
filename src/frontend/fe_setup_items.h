#pragma once
// The game set-up items: the game-mode flags, the two team choosers with their name
// lines, the swap and the random teams; the playoff bracket's views; the questions
// that reload the rosters.
#include <cstdint>

namespace frontend {

// Registers the handlers of 25095, 25047, 25061, 25072, the random teams 25044-25046, the
// ratings 25074, the bracket view 29400 and the roster reload questions 25008 and 25100.
void RegisterSetupHandlers();

// The league team id a chooser position stands for under the game-mode flags; -1 for a
// position the mode does not offer.
int ChooserTeam(std::uint32_t position);

// Writes the name lines of both teams of the game set-up (25048/25049, 25062/25063) and
// their ratings (25074).
void PublishTeamNames();

}  // namespace frontend
