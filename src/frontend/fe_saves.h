#pragma once
// The save screen (21) and the load screen (13): the league's save files listed by
// kind, a save under a typed name (asked before an existing one is replaced), a load
// that continues at the competition's hub, and deletes.
#include <cstdint>
#include <string>

namespace frontend {

class FrontEndManager;

inline constexpr std::uint16_t kLoadScreen = 13;
inline constexpr std::uint16_t kSaveScreen = 21;
inline constexpr std::uint16_t kTeamMenuScreen = 25;

// Registers the handlers of 26400-26416 and 26500-26508.
void RegisterSaveHandlers();

// Entering the save or the load screen: its kind, title and list.
void EnterSave(FrontEndManager& manager);
void EnterLoad(FrontEndManager& manager);

// The kinds each screen offers, stepped by Left and Right on its kind row: the save
// screen the competition in play (first, as it opens) and the rosters, the settings and
// the users' records; the load screen the season, playoffs, tournament and head-to-head
// saves, which go on to their hubs, and the rosters.
void StepSaveKind(std::int32_t delta);
void StepLoadKind(std::int32_t delta);
// Left and Right on the row of the chosen save (either screen): the next or previous
// listed save, wrapping.
void StepChosenSave(std::int32_t delta);
// The save screen's name row carried out (Enter, a click or the pad's first button): the
// on-screen keyboard over the name, so the mouse and a pad can type one too; the screen
// comes back as it was left, with the name typed there.
void OpenSaveNameKeyboard();
// Page Down (direction > 0) and Page Up (< 0) on either screen: the chosen save goes to
// the last (first) save on screen, or when already there a page on (back); the list's
// eight rows follow it.
void PageChosenSave(std::int32_t direction);

// The suffix a save of screen kind `kind` is written under (0-3: that of the
// competition in play, else the kind's own).
std::string SaveSuffixOfKind(std::int32_t kind);
// The screen kind of a listed file by its suffix (the last that matches counts): 1-4
// playoff, tournament, head-to-head, roster, 0 anything else.
std::int32_t LoadKindOfName(const std::string& file_name);

}  // namespace frontend
