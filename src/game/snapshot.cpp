/*
 * Keeps one pointer to the installed slot table without owning it; swapping returns the old one.
 */
#include "game/snapshot.h"

namespace game {

namespace {
SnapshotSlots* g_Slots = nullptr;
}

SnapshotSlots* GetSnapshotSlots() { return g_Slots; }

SnapshotSlots* SetSnapshotSlots(SnapshotSlots* slots) {
  SnapshotSlots* previous = g_Slots;
  g_Slots = slots;
  return previous;
}

}  // namespace game
