#pragma once
// Controller sides: which controller plays in which of the game set-up's controller
// slots, and on which side.
#include <cstddef>
#include <cstdint>
#include <string>

namespace core {
class GameSetup;
}

namespace frontend {

// Registers the handlers of 25014-25019, 25022, 26315 and the slots' own steps
// (31182-31187).
void RegisterSideHandlers();

// The present joysticks (controllers 3-8), then keyboard players 1 and 2 while fewer
// than six slots are used, take the set-up's controller slots from the first: how many
// slots they took. Sides and the slots past them are left as they are.
std::size_t AssignControllerSlots(core::GameSetup& setup);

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

// The initials (screen 5): the initials of controller slot INITIALS_SLOT - 1, edited
// in a buffer of up to three letters (typed, picked from the letter row or copied from
// a known player) and given to the slot by Store. Rows: the player (slot), the letter
// row's letter, take a letter back, a known player, Store.
inline constexpr std::uint16_t kInitialsScreen = 5;
inline constexpr int kInitialsPlayerRow = 0, kInitialsLetterRow = 1, kInitialsDeleteRow = 2, kInitialsKnownRow = 3,
                     kInitialsStoreRow = 4;
// Preparing screen 5: the known players (the league's user profiles) listed afresh.
void PrepareInitials();
// Entering screen 5: the slot's initials into the buffer, its caption and controller.
void EnterInitials();
void InitialsRowGo(int row);
void InitialsRowStep(int row, int delta);
// Leaving the sides: every slot's initials into its user line of the match, under
// which the league keeps the user's statistics.
void CopyInitialsToUsers();

// The button set-up (screen 6): sixteen function rows (a keyboard player's, or a
// joystick's eight buttons from row 8 on), Defaults and Accept; Left and Right on any
// row change the controller shown. Enter on a function row waits for the key or button
// to give it.
inline constexpr std::uint16_t kControlsScreen = 6;
inline constexpr int kControlsDefaultsRow = 19, kControlsAcceptRow = 20;

// Whether the button set-up names a key code (and so may assign it), and its name.
bool FeKeyHasName(int code);
std::string FeKeyName(int code);
// Screen 6's preparation: the keyboard players' maps into the working copies, no
// joysticks counted yet, the function list at its top.
void FeControllerConfigPrepare();
// Entering screen 6: the joysticks counted, their maps copied, the first device shown.
void EnterControls();
void LeaveControls();
// A row of screen 6 carried out, and Left or Right on any row (the controller).
void ControlsRowGo(int row);
void ControlsRowStep(int row, int delta);
// Each tick on screen 6: while a function waits for its key or button, the keyboard's
// keys (Escape gives up) and the chosen joystick's buttons are read here and the
// screen's own input is held back (also until the key taken is let go). True then.
bool ControlsCaptureInput();

}  // namespace frontend
