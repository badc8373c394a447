/*
 * Builds a roster entry; an empty record leaves both flags and the handedness at their default 0.
 */
#include "game/team_roster.h"

namespace game {

TeamRosterEntry::TeamRosterEntry(std::uint8_t roster_index_in, Team* team_in, GamePlayerRecord record_in)
    : record(record_in), team(team_in), roster_index(roster_index_in) {
  if (!record.empty()) {
    flagA = record.FlagA();
    flagB = record.FlagB();
    handedness = flagA;
  }
}

}  // namespace game
