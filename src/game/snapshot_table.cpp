/*
 * Keeps the slots of a replay frame in fixed arrays that share one slot index, so presence,
 * hiding, kind word, entry and animation of a slot sit side by side. The constructor installs the
 * table and the destructor puts the earlier one back, so nested tables must be destroyed in
 * reverse order. The claims choose a slot number and pass it to Claim, which resets the slot;
 * ReleaseSlot frees it again.
 */
#include "game/snapshot_table.h"

namespace game {

SnapshotTable::SnapshotTable(bool bind_figures)
    : bind_figures_(bind_figures), previous_(game::SetSnapshotSlots(this)) {}

SnapshotTable::~SnapshotTable() { game::SetSnapshotSlots(previous_); }

// Does no range or occupancy check: the callers must pass 0 to 16, and a slot already taken is
// simply started afresh.
int SnapshotTable::Claim(int slot, std::uint32_t type_code) {
  present_[slot] = true;
  hidden_[slot] = false;
  type_codes_[slot] = type_code;
  entries_[slot] = SnapshotEntry{};
  // Placeholder handles: slot + 1, so 0 keeps meaning "no figure".
  if (bind_figures_) entries_[slot].figure = static_cast<std::uint32_t>(slot + 1);
  return slot;
}

// The lowest free slot wins, so a released number is reused first; with all twelve taken the
// result is -1.
int SnapshotTable::ClaimPlayerSlot(std::uint32_t type_code) {
  if (log != nullptr) log->push_back("claim player " + std::to_string(type_code));
  for (int slot = 0; slot < game::kOfficialSnapshotSlot; ++slot) {
    if (!present_[slot]) return Claim(slot, type_code);
  }
  return -1;
}

int SnapshotTable::ClaimOfficialSlot(std::int32_t entity_type) {
  if (log != nullptr) log->push_back("claim official " + std::to_string(entity_type));
  return Claim(game::kOfficialSnapshotSlot, static_cast<std::uint32_t>(entity_type));
}

int SnapshotTable::ClaimPuckSlot(std::int32_t entity_type) {
  if (log != nullptr) log->push_back("claim puck " + std::to_string(entity_type));
  return Claim(game::kPuckSnapshotSlot, static_cast<std::uint32_t>(entity_type));
}

int SnapshotTable::ClaimNetSlot(std::int32_t entity_type) {
  if (log != nullptr) log->push_back("claim net " + std::to_string(entity_type));
  // Bit 64 picks the net: type 68 is 64 + 4, so it gets slot 15, while type 4 gets slot 16.
  return Claim((entity_type & 64) != 0 ? game::kNetSnapshotSlotA : game::kNetSnapshotSlotB,
               static_cast<std::uint32_t>(entity_type));
}

bool SnapshotTable::ClaimReplaySlot(int slot, std::uint32_t kind_word) {
  const bool player = slot >= 0 && slot < kOfficialSnapshotSlot && (kind_word & 31u) <= 1;
  const bool marker = slot == kReplayMarkerSlot && (kind_word & 31u) == 9;
  // The range tests come first, so present_ is not indexed with a bad slot number.
  if ((!player && !marker) || present_[slot]) return false;
  if (log != nullptr) log->push_back("claim replay " + std::to_string(slot) + " " + std::to_string(kind_word));
  Claim(slot, kind_word);
  return true;
}

void SnapshotTable::SetSlotHidden(int slot, bool hidden) {
  if (!IsPresent(slot) || hidden_[slot] == hidden) return;
  if (log != nullptr) log->push_back((hidden ? "hide " : "show ") + std::to_string(slot));
  hidden_[slot] = hidden;
}

SnapshotEntry* SnapshotTable::GetSlot(int slot) {
  // Only the marker slot must be claimed to have an entry; the other slots return theirs even when
  // free.
  if (slot < 0 || slot >= kSnapshotSlotCount || (slot == kReplayMarkerSlot && !present_[slot])) return nullptr;
  return &entries_[slot];
}

void SnapshotTable::ReleaseSlot(int slot) {
  if (slot < 0 || slot >= kSnapshotSlotCount) return;
  if (log != nullptr) log->push_back("release " + std::to_string(slot));
  present_[slot] = false;
  hidden_[slot] = false;
  // Cleared here because Claim leaves the controller alone; a later claimant would otherwise
  // inherit it.
  animations_[slot] = nullptr;
  entries_[slot] = SnapshotEntry{};
}

void SnapshotTable::SetFigureAnimation(std::uint32_t figure, AnimController* controller) {
  if (figure >= 1 && figure <= static_cast<std::uint32_t>(kSnapshotSlotCount)) animations_[figure - 1] = controller;
}

AnimController* SnapshotTable::FigureAnimation(std::uint32_t figure) const {
  if (figure >= 1 && figure <= static_cast<std::uint32_t>(kSnapshotSlotCount)) return animations_[figure - 1];
  return nullptr;
}

int SnapshotTable::PresentCount() const {
  int n = 0;
  for (bool p : present_) n += p ? 1 : 0;
  return n;
}

}  // namespace game
