#pragma once
// SlotReplayScene: shows recorded frames on the match's own slot table. While a replay
// plays, the match stands still; the scene writes each replayed pose into the slot's
// entry (which the cameras and the drawn figures read) and hands the figures fifteen
// animation controllers of its own that follow the recorded clips. A player in the
// recording whom the live table has not claimed (he left the ice since) gets a claim of
// the replay's own for as long as the replay shows him, so he is drawn too; the manual
// replay's subject marker is such a claim as well. A live player (or puck, or official)
// whom the shown frame did not record is hidden through the table's SnapshotHiding, so
// today's players do not stand where nobody was. End releases the claims, shows the
// hidden again and puts the live entries back as they were when the replay began.
//
// A network client shows the server's frames on its table the same way, live (Follow):
// its own match claims the puck, the official and the nets but never skates players
// out, so every recorded player gets a claim of the scene's own with his recorded kind
// word (side, roster place: his colours and number). The claims stay from one frame to
// the next while the frames carry the player, go when a frame no longer does (or names
// another player in the slot, of either side, who is claimed anew), and all go with
// Unfollow.
//
// The pass marks of a person's players (the arrows over his puck carrier, the mark on the
// team-mate a pass would go to) steer his play: a client following the server's frames
// shows them as the server does, its arrow headings going to the simulation's table the
// drawn figures read, while a replay shows the players without them.
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "game/anim_controller.h"
#include "game/snapshot.h"
#include "present/replay_frame.h"

namespace present {

class SlotReplayScene final : public ReplayScene {
 public:
  SlotReplayScene();

  // Starts showing replayed frames on a slot table (null: nothing is shown), keeping
  // its live entries. With claim_absent (a replay), recorded players the table has not
  // claimed are claimed for the replay, and live slots the shown frame lacks are hidden.
  // A client's live frames on the table end first (Unfollow).
  void Begin(game::SnapshotSlots* table, bool claim_absent = false);
  // Puts the live entries back and shows them (following live frames: Unfollow).
  void End();
  // Forgets the slot table without writing to it (it may be gone), and the scene's own
  // claims with it.
  void Abandon();
  // A network client's received frames shown live on a slot table: nothing when it already
  // follows that table; another table is left first (Abandon: it may be gone, or End).
  // Nothing is hidden, and no entry is put back: the frames are the client's match.
  void Follow(game::SnapshotSlots* table);
  // Releases the players claimed for the live frames and leaves the table, which must
  // still stand.
  void Unfollow();
  bool following() const { return follow_; }
  game::SnapshotSlots* table() const { return table_; }
  // Forgets the replay controllers' clips: they point into the animation library of the
  // match that recorded them, which goes with that match.
  void ForgetClips();
  bool active() const { return table_ != nullptr; }
  // Hands the poses written since the last flush to the drawn scene.
  void Flush();
  // The subject marker: claimed at (0, 0, 0), moved (drawn at the next Flush), released.
  // False when the table has no marker.
  bool ShowMarker();
  void PlaceMarker(std::int32_t x, std::int32_t y, std::int32_t z);
  void HideMarker();
  bool marker_shown() const { return marker_; }
  // Whether a slot is one of the scene's own claims (a replay's, or for a client's frames).
  bool claimed_for_replay(int slot) const {
    return slot >= 0 && slot < game::kOfficialSnapshotSlot && borrowed_[static_cast<std::size_t>(slot)];
  }
  // Whether a live slot is hidden because the shown frame lacks it.
  bool hidden_for_replay(int slot) const {
    return slot >= 0 && slot < game::kSnapshotSlotCount && hidden_[static_cast<std::size_t>(slot)];
  }
  // The pose the table shows for a slot (the live table's entry), or null.
  const game::SnapshotEntry* Shown(int slot) const;

  std::uint32_t CreateEntity(int slot, std::uint32_t kind_word) override;
  void ReleaseEntity(int slot, std::uint32_t entity) override;
  std::uint32_t EntityState(std::uint32_t entity) const override;
  std::span<const std::uint32_t> EntityStates() const override { return state_; }
  void ApplyPose(int slot, std::uint32_t entity, const game::SnapshotEntry& pose) override;
  void SetActions(int slot, std::uint32_t entity, const ReplayActions& actions) override;
  void SetPuckShown(bool shown) override;
  void SetPassArrows(std::span<const std::uint16_t> headings) override;

  // The controller posing a player slot (0-11) or the official (12).
  const game::AnimController& controller(int slot) const { return *controllers_[static_cast<std::size_t>(slot)]; }

 private:
  void ReleaseClaims();
  void SetHidden(int slot, bool hidden);

  game::SnapshotSlots* table_ = nullptr;
  bool claim_absent_ = false;  // recorded players the table lacks are claimed
  bool hide_absent_ = false;   // live slots the shown frame lacks are hidden (replays)
  bool follow_ = false;        // a client's live frames (Follow)
  bool marker_ = false;
  std::array<bool, game::kOfficialSnapshotSlot> borrowed_{};
  std::array<std::uint32_t, game::kOfficialSnapshotSlot> claimed_kind_{};  // the kind word of each claim
  std::array<bool, game::kSnapshotSlotCount> hidden_{};
  std::array<game::SnapshotEntry, game::kSnapshotSlotCount> saved_{};
  std::array<std::uint32_t, game::kSnapshotSlotCount> state_{};
  std::array<std::unique_ptr<game::AnimController>, game::kOfficialSnapshotSlot + 1> controllers_;
};

}  // namespace present
