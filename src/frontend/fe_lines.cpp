/*
 * Looks up the fixed line-group table: a group and index give a slot number, and that slot's range
 * decides the position and its label.
 */
#include "frontend/fe_lines.h"

#include "frontend/fe_cell_text.h"

namespace frontend {

bool FeIsGoalieLineSlot(int slot) { return slot == 6 || slot == 43 || slot == 44; }

int FeLineSlot(int group, int index) {
  if (group < 0 || group >= kFeLineGroupCount) return -1;
  const FeLineGroup& g = kFeLineGroups[static_cast<std::size_t>(group)];
  if (index < 0 || index >= g.count) return -1;
  return g.slots[static_cast<std::size_t>(index)];
}

int FeLineSlotPosition(int group, int index) {
  const int slot = FeLineSlot(group, index);
  if (slot < 0) return 0;
  if (FeIsGoalieLineSlot(slot)) return 6;
  if (slot == 4 || slot == 5 || (slot >= 19 && slot <= 24)) return index == 0 ? 4 : 5;
  if (slot >= 35 && slot <= 42) {
    // Slots 35-42 occur only in the four-slot groups 9 and 10, so FeLineSlot has already held
    // index to 0-3.
    static constexpr int kPenaltyKill[4] = {1, 2, 4, 5};
    return kPenaltyKill[index];
  }
  return index + 1;
}

std::string FeLineSlotLabel(int group, int index) { return FePositionShortText(FeLineSlotPosition(group, index)); }

}  // namespace frontend
