#pragma once
// The game set-up items of the exhibition path: the game-mode flags, the two team
// choosers with their name lines, the swap and the random teams.
#include <cstdint>

namespace frontend {

// Registers the handlers of 25095, 25047, 25061, 25072, the random teams 25044-25046 and the
// ratings 25074.
void RegisterSetupHandlers();

// The league team id a chooser position stands for under the game-mode flags; -1 for a
// position the mode does not offer.
int ChooserTeam(std::uint32_t position);

// Writes the name lines of both teams of the game set-up (25048/25049, 25062/25063) and
// their ratings (25074).
void PublishTeamNames();

}  // namespace frontend
