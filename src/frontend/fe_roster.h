#pragma once
// The team rosters (screen 16): one team of the mode's chooser at a time, its players
// in sortable columns (name, number, position, height, weight, birth year, rating,
// status), each column's rows asked of the list-cell text row by row.
#include <cstdint>

namespace frontend {

class FrontEndManager;

inline constexpr std::uint16_t kRosterScreen = 16;

// Registers the handlers of 27008, 27009-27017, 27020 and the card's 27125-27129.
void RegisterRosterHandlers();

// Before screen 16 loads (its columns fill as they load): the roster becomes active, the
// sort column goes back to the name's, and the team to show is the one of 27001.
void PrepareRoster(FrontEndManager& manager);
// Entering screen 16 (loaded): the team's name lines.
void EnterRoster(FrontEndManager& manager);
// Entering the player card (screen 17): the card of the roster's chosen row.
void EnterCard(FrontEndManager& manager);
inline constexpr std::uint16_t kCardScreen = 17;
// Leaving screen 16 (other than for the card): the handlers answer no more.
void LeaveRoster(FrontEndManager& manager);

}  // namespace frontend
