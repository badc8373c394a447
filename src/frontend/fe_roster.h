#pragma once
// The team rosters (screen 16): one team of the mode's chooser at a time, its players
// in sortable columns (name, number, position, height, weight, birth year, rating,
// status), each column's rows asked of the list-cell text row by row.
#include <cstdint>

namespace frontend {

class FrontEndManager;

inline constexpr std::uint16_t kRosterScreen = 16;

// Registers the handlers of 27000, 27008, 27009-27017, 27020, 27027 and the card's
// 27125-27129.
void RegisterRosterHandlers();

// Before screen 16 loads (its columns fill as they load): the roster set-up (27000): it
// becomes active, the sort column goes back to the name's unless the card was shown, and
// the team to show is chosen on the first visit in the game mode (the away team's
// position), else kept from the last visit.
void PrepareRoster(FrontEndManager& manager);
// Entering screen 16 (loaded): the team's name lines.
void EnterRoster(FrontEndManager& manager);
// Entering the player card (screen 17): the card of the roster's chosen row.
void EnterCard(FrontEndManager& manager);
inline constexpr std::uint16_t kCardScreen = 17;
// Page Down (direction > 0) and Page Up (< 0) through the players.
void RosterPage(std::int32_t direction);
// Leaving screen 16 (27027): the handlers answer no more.
void LeaveRoster(FrontEndManager& manager);

}  // namespace frontend
