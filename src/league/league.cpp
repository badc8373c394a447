/*
 * Keeps the tables the league owns: slot n sits at index n - 1, and a held table gets Destroy
 * before it is deleted.
 */
#include "league/league.h"

namespace league {

void League::SetSlot(int n, std::unique_ptr<RecordTable> table) {
  if (n < 1 || n > slot::kCount) return;
  if (slots_[n - 1]) slots_[n - 1]->Destroy();
  slots_[n - 1] = std::move(table);
}

RecordTable* League::CreateSlot(int n, int tableId, int capacity) {
  std::unique_ptr<RecordTable> table = NewTableForId(tableId);
  if (!table || n < 1 || n > slot::kCount) return nullptr;
  table->Create(capacity);
  // Taken before the move empties table; n is already checked, so SetSlot keeps it.
  RecordTable* raw = table.get();
  SetSlot(n, std::move(table));
  if (slotHook_) slotHook_(slotHookContext_, true, n);
  return raw;
}

void League::DestroySlot(int n) {
  if (n < 1 || n > slot::kCount || !slots_[n - 1]) return;
  slots_[n - 1]->Destroy();
  slots_[n - 1].reset();
  if (slotHook_) slotHook_(slotHookContext_, false, n);
}

// Unlike DestroySlot, this never calls the slot hook.
void League::FreeTables() {
  for (auto& table : slots_) {
    if (!table) continue;
    table->Destroy();
    table.reset();
  }
}

}  // namespace league

