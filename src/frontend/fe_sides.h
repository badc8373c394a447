#pragma once
// Controller sides: which controller plays in which of the game set-up's controller
// slots, and on which side.
#include <cstdint>

namespace frontend {

// Registers the handlers of 25014-25019, 25022, 26315 and the slots' own steps
// (31182-31187).
void RegisterSideHandlers();

// 25022 for the screen shown: the present joysticks (controllers 3-8), then keyboard
// players 1 and 2, take slots 0 upward; on screens 7 and 15 the slots left over play
// on no side. Publishes each slot's use, controller, name and side.
void SetUpControllerSlots(std::uint16_t screen);

// Both teams' place names, upper case (26313 away, 26314 home).
void PublishSideTeamNames();

// Moves slot s one side towards away (delta -1) or home (+1): home, none, away. A slot
// without a controller has no side to move.
void StepSlotSide(int slot, int delta);

// Slot s's side by name into its side text (31169 + s).
void PublishSlotSide(int slot);

}  // namespace frontend
