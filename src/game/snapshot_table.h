#pragma once
// An in-memory snapshot slot table for headless matches: the slots of a replay frame
// without a presentation behind them. Claimed slots can be bound to placeholder
// figure handles so that actors think as they do in a drawn match.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/snapshot.h"

namespace game {

class SnapshotTable final : public SnapshotSlots, public SnapshotHiding {
 public:
  // Installs itself as the match's slot table; the destructor restores the previous one.
  explicit SnapshotTable(bool bind_figures = true);
  ~SnapshotTable() override;
  SnapshotTable(const SnapshotTable&) = delete;
  SnapshotTable& operator=(const SnapshotTable&) = delete;

  int ClaimPlayerSlot(std::uint32_t type_code) override;
  int ClaimOfficialSlot(std::int32_t entity_type) override;
  int ClaimPuckSlot(std::int32_t entity_type) override;
  int ClaimNetSlot(std::int32_t entity_type) override;
  SnapshotEntry* GetSlot(int slot) override;
  void ReleaseSlot(int slot) override;
  void SetFigureAnimation(std::uint32_t figure, AnimController* controller) override;
  bool ClaimReplaySlot(int slot, std::uint32_t kind_word) override;
  SnapshotHiding* Hiding() override { return this; }
  // Hiding a slot that is not claimed does nothing; a claim or a release shows it again.
  void SetSlotHidden(int slot, bool hidden) override;
  bool IsSlotHidden(int slot) const override { return slot >= 0 && slot < kSnapshotSlotCount && hidden_[slot]; }

  bool IsPresent(int slot) const override { return slot >= 0 && slot < kSnapshotSlotCount && present_[slot]; }
  std::uint32_t type_code(int slot) const override { return type_codes_[slot]; }
  int PresentCount() const;
  // The animation controller stored for a figure handle, or null.
  AnimController* FigureAnimation(std::uint32_t figure) const;
  // When set, every claim and release is appended ("claim net 68", "release 13").
  std::vector<std::string>* log = nullptr;

 private:
  int Claim(int slot, std::uint32_t type_code);

  bool bind_figures_;
  SnapshotSlots* previous_;
  std::array<SnapshotEntry, kSnapshotSlotCount> entries_{};
  std::array<bool, kSnapshotSlotCount> present_{};
  std::array<bool, kSnapshotSlotCount> hidden_{};
  std::array<std::uint32_t, kSnapshotSlotCount> type_codes_{};
  std::array<AnimController*, kSnapshotSlotCount> animations_{};
};

}  // namespace game
