#pragma once
// The tables of a team's line-up and roster slots, picked by the league's mode: the
// database tables while only the database is loaded, the season copies otherwise.
#include "league/league.h"

namespace league {

struct SlotTables {
  LineSlotTable* skaterLines;
  LineSlotTable* goalieLines;
  RosterSlotTable* skaterRoster;
  RosterSlotTable* goalieRoster;
};
SlotTables TeamSlotTables(const League& league);

// Line slots 6, 43-45 and 115-117 hold goalies; every other number a skater.
bool IsGoalieLineSlot(int lineSlot);

}  // namespace league
