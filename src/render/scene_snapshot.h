#pragma once
// SceneSnapshot: the live match's slot table behind the scene entities. Each claim of a
// player, the referee, the puck or a net creates the slot's entity, and each release
// releases it; once per tick the match's scene calls (ApplyPlayers, ApplyOfficial,
// ApplyPuck, ApplyNets) write every present slot's packed pose, state word and lean word
// into its entity and submit it, so the renderer's figures follow the match through the
// render-command queue. It also keeps the puck's highlight and answers where the puck
// carrier's stick holds the puck. Installs itself as the match's slot table while it lives.
#include <array>
#include <cstdint>
#include <memory>

#include "game/match_services.h"
#include "game/snapshot.h"
#include "render/scene_entities.h"

namespace render {

class SceneSnapshot final : public game::SnapshotSlots, public game::SnapshotHiding {
 public:
  explicit SceneSnapshot(const SceneMatchSource* source = nullptr);
  ~SceneSnapshot() override;
  SceneSnapshot(const SceneSnapshot&) = delete;
  SceneSnapshot& operator=(const SceneSnapshot&) = delete;

  int ClaimPlayerSlot(std::uint32_t type_code) override;
  int ClaimOfficialSlot(std::int32_t entity_type) override;
  int ClaimPuckSlot(std::int32_t entity_type) override;
  int ClaimNetSlot(std::int32_t entity_type) override;
  game::SnapshotEntry* GetSlot(int slot) override;
  void ReleaseSlot(int slot) override;
  void SetFigureAnimation(std::uint32_t figure, game::AnimController* controller) override;
  bool ClaimReplaySlot(int slot, std::uint32_t kind_word) override;
  game::SnapshotHiding* Hiding() override { return this; }
  // A hidden slot gives its figure back (nothing of it is drawn) and keeps its claim, its
  // entry and its animation link; shown again, it takes a figure for its claim anew.
  void SetSlotHidden(int slot, bool hidden) override;
  bool IsSlotHidden(int slot) const override { return IsPresent(slot) && hidden_[slot]; }

  // The match's scene calls, on the game thread.
  void ApplyPlayers();
  void ApplyOfficial();
  void ApplyPuck();
  // The nets, and the replay's subject marker while a replay has claimed it.
  void ApplyNets();
  void SetPuckHighlight(std::uint32_t colour);
  void ClearPuckHighlight();
  bool ProjectFigurePuckNode(std::int32_t& x, std::int32_t& y);

  SceneEntityManager& entities() { return entities_; }
  // The entity of a slot, or null (no slot, not present, hidden, or no free figure for it).
  SceneEntity* entity(int slot) const;
  bool IsPresent(int slot) const override { return slot >= 0 && slot < game::kSnapshotSlotCount && present_[slot]; }
  std::uint32_t type_code(int slot) const override { return IsPresent(slot) ? claimed_[slot] : 0; }

 private:
  int Claim(int slot, std::uint32_t state_word);
  void Apply(int slot);

  game::SnapshotSlots* previous_;
  SceneEntityManager entities_;
  std::array<game::SnapshotEntry, game::kSnapshotSlotCount> entries_{};
  std::array<bool, game::kSnapshotSlotCount> present_{};
  std::array<std::uint32_t, game::kSnapshotSlotCount> claimed_{};  // the state word of the claim
  std::array<SceneEntity*, game::kSnapshotSlotCount> entities_by_slot_{};
  std::array<bool, game::kSnapshotSlotCount> hidden_{};
  // The animation link of a hidden slot, given to its figure when it is shown again.
  std::array<game::AnimController*, game::kSnapshotSlotCount> hidden_controllers_{};
  std::uint32_t puck_highlight_bits_ = 0;  // bits 18 and 22 of the puck's state word
  PuckHighlight highlight_;
};

// The match's presentation calls that reach the scene, forwarded to the scene snapshot
// while one is set; the rest answer as a headless match does.
class ScenePresentation : public game::MatchPresentation {
 public:
  void SetScene(SceneSnapshot* scene) { scene_ = scene; }
  SceneSnapshot* scene() const { return scene_; }
  void ApplyPlayers() override;
  void ApplyOfficial() override;
  void ApplyPuck() override;
  void ApplyNets() override;
  void SetPuckHighlight(std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t size, std::int32_t third,
                        std::uint32_t colour) override;
  void ClearPuckHighlight() override;
  bool ProjectFigurePuckNode(std::int32_t& x, std::int32_t& y) override;

 private:
  SceneSnapshot* scene_ = nullptr;
};

}  // namespace render
