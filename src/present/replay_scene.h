#pragma once
// SlotReplayScene: shows recorded frames on the match's own slot table. While a replay
// plays, the match stands still; the scene writes each replayed pose into the slot's
// entry (which the cameras and the drawn figures read) and hands the figures fifteen
// animation controllers of its own that follow the recorded clips. End puts the live
// entries back as they were when the replay began.
#include <array>
#include <cstdint>
#include <memory>

#include "game/anim_controller.h"
#include "game/snapshot.h"
#include "present/replay_frame.h"

namespace present {

class SlotReplayScene final : public ReplayScene {
 public:
  SlotReplayScene();

  // Starts showing replayed frames on a slot table (null: nothing is shown), keeping
  // its live entries.
  void Begin(game::SnapshotSlots* table);
  // Puts the live entries back and shows them.
  void End();
  // Forgets the slot table without writing to it (it may be gone).
  void Abandon() { table_ = nullptr; }
  // Forgets the replay controllers' clips: they point into the animation library of the
  // match that recorded them, which goes with that match.
  void ForgetClips();
  bool active() const { return table_ != nullptr; }
  // Hands the poses written since the last flush to the drawn scene.
  void Flush();

  std::uint32_t CreateEntity(int slot, std::uint32_t kind_word) override;
  void ReleaseEntity(int slot, std::uint32_t entity) override;
  std::uint32_t EntityState(std::uint32_t entity) const override;
  void ApplyPose(int slot, std::uint32_t entity, const game::SnapshotEntry& pose) override;
  void SetActions(int slot, std::uint32_t entity, const ReplayActions& actions) override;
  void SetPuckShown(bool shown) override;

  // The controller posing a player slot (0-11) or the official (12).
  const game::AnimController& controller(int slot) const { return *controllers_[static_cast<std::size_t>(slot)]; }

 private:
  game::SnapshotSlots* table_ = nullptr;
  std::array<game::SnapshotEntry, game::kSnapshotSlotCount> saved_{};
  std::array<std::uint32_t, game::kSnapshotSlotCount> state_{};
  std::array<std::unique_ptr<game::AnimController>, game::kOfficialSnapshotSlot + 1> controllers_;
};

}  // namespace present
