/*
 * Turns the match's numbered slots into drawn entities. A claim resets the slot's entry and stores
 * its state word; the match then writes the entry through GetSlot, and the tick calls merge claim
 * and entry into the entity's state word before Apply copies the pose and submits.
 * entities_by_slot_ may be null for a present slot, when it is hidden or no figure was free, so
 * the tick calls go through entity() and skip such slots. ScenePresentation forwards the match's
 * calls here.
 */
#include "render/scene_snapshot.h"

#include <algorithm>

#include "game/player.h"
#include "game/puck.h"

namespace render {

namespace {

// The bits of a player's claim that stay for the match: type, roster slot, side.
constexpr std::uint32_t kPlayerClaimBits = 0x0000FFFFu;
// The bits a player's tick writes: carrier, marker, arrows, pass target.
constexpr std::uint32_t kPlayerTickBits = 0xFFFE0000u;
// The puck's spin step, its "held" flag (the puck stands still) and bit 7, no spin.
constexpr std::uint32_t kPuckSpinBits = 0x3E00u;
// Held is a bit of the entry's flags; in the entity's state word it becomes kPuckStill.
constexpr std::uint32_t kPuckHeld = 0x100u;
// Also a flag of the entry; it drives SetPuckShown and is never copied into the state word.
constexpr std::uint32_t kPuckHidden = 64u;
constexpr std::uint32_t kPuckStill = 0x80u;

// Saturates instead of wrapping: 40000 gives 32767, where a plain cast would give -25536.
int16_t Whole(std::int32_t v) { return static_cast<int16_t>(std::clamp<std::int32_t>(v, -32768, 32767)); }

}  // namespace

SceneSnapshot::SceneSnapshot(const SceneMatchSource* source)
    : previous_(game::SetSnapshotSlots(this)), entities_(source) {}

// Slots are released while entities_ is still alive. Since the earlier table is put back last,
// nested snapshots must end in reverse order of creation.
SceneSnapshot::~SceneSnapshot() {
  for (int slot = 0; slot < game::kSnapshotSlotCount; ++slot)
    if (present_[slot]) ReleaseSlot(slot);
  game::SetSnapshotSlots(previous_);
}

// Does no range check, so callers pass a valid slot. An occupied slot is released first, which
// frees its figure before a new one is requested.
int SceneSnapshot::Claim(int slot, std::uint32_t state_word) {
  if (present_[slot]) ReleaseSlot(slot);
  present_[slot] = true;
  hidden_[slot] = false;
  hidden_controllers_[slot] = nullptr;
  claimed_[slot] = state_word;
  entries_[slot] = game::SnapshotEntry{};
  // The handle names the slot whether or not a figure was free for it: the match plays
  // on, and a slot without an entity is simply not drawn.
  entries_[slot].figure = static_cast<std::uint32_t>(slot + 1);
  entities_by_slot_[slot] = entities_.CreateSceneEntity(state_word);
  return slot;
}

int SceneSnapshot::ClaimPlayerSlot(std::uint32_t type_code) {
  // Takes the lowest free slot. The mask leaves only bit 0 of the type, so the claim is always
  // type 0 or 1.
  for (int slot = 0; slot < game::kOfficialSnapshotSlot; ++slot)
    if (!present_[slot]) return Claim(slot, type_code & kPlayerClaimBits & ~0x1Eu);
  return -1;
}

int SceneSnapshot::ClaimOfficialSlot(std::int32_t) { return Claim(game::kOfficialSnapshotSlot, kEntityOfficial); }

int SceneSnapshot::ClaimPuckSlot(std::int32_t) { return Claim(game::kPuckSnapshotSlot, kEntityPuck); }

int SceneSnapshot::ClaimNetSlot(std::int32_t entity_type) {
  const bool first = (entity_type & 64) != 0;
  // With bit 6 set the state word is 4 + 64 = 68; otherwise it is 4.
  return Claim(first ? game::kNetSnapshotSlotA : game::kNetSnapshotSlotB, kEntityNet | (first ? 64u : 0u));
}

bool SceneSnapshot::ClaimReplaySlot(int slot, std::uint32_t kind_word) {
  const bool player = slot >= 0 && slot < game::kOfficialSnapshotSlot && (kind_word & 31u) <= 1;
  const bool marker = slot == game::kReplayMarkerSlot && (kind_word & 31u) == kEntityPointer;
  // Unlike the match's own claims, a replay never replaces a present slot.
  if ((!player && !marker) || present_[slot]) return false;
  Claim(slot, player ? kind_word & kPlayerClaimBits & ~0x1Eu : kEntityPointer);
  return true;
}

game::SnapshotEntry* SceneSnapshot::GetSlot(int slot) {
  // Unclaimed slots still give their entry, except the replay marker's, where null tells that no
  // replay holds it.
  if (slot < 0 || slot >= game::kSnapshotSlotCount || (slot == game::kReplayMarkerSlot && !present_[slot]))
    return nullptr;
  return &entries_[slot];
}

SceneEntity* SceneSnapshot::entity(int slot) const {
  return IsPresent(slot) ? entities_by_slot_[slot] : nullptr;
}

void SceneSnapshot::ReleaseSlot(int slot) {
  if (slot < 0 || slot >= game::kSnapshotSlotCount || !present_[slot]) return;
  entities_.ReleaseSceneEntity(entities_by_slot_[slot]);
  entities_by_slot_[slot] = nullptr;
  present_[slot] = false;
  hidden_[slot] = false;
  hidden_controllers_[slot] = nullptr;
  entries_[slot] = game::SnapshotEntry{};
  if (slot == game::kPuckSnapshotSlot) puck_highlight_bits_ = 0;
}

void SceneSnapshot::SetSlotHidden(int slot, bool hidden) {
  // Hiding twice must stop here: a second pass would overwrite the saved controller with null.
  if (!IsPresent(slot) || hidden_[slot] == hidden) return;
  hidden_[slot] = hidden;
  if (hidden) {
    SceneEntity* e = entities_by_slot_[slot];
    // Saved before the release, because the figure goes back to the manager.
    hidden_controllers_[slot] = e != nullptr ? e->controller : nullptr;
    entities_.ReleaseSceneEntity(e);
    entities_by_slot_[slot] = nullptr;
    return;
  }
  entities_by_slot_[slot] = entities_.CreateSceneEntity(claimed_[slot]);
  if (SceneEntity* e = entities_by_slot_[slot]) e->controller = hidden_controllers_[slot];
  hidden_controllers_[slot] = nullptr;
}

// The handle is the slot plus one, so 0 names no figure. A hidden slot has no entity, so its link
// waits in hidden_controllers_.
void SceneSnapshot::SetFigureAnimation(std::uint32_t figure, game::AnimController* controller) {
  if (figure < 1 || figure > static_cast<std::uint32_t>(game::kSnapshotSlotCount)) return;
  const int slot = static_cast<int>(figure - 1);
  if (IsSlotHidden(slot)) hidden_controllers_[slot] = controller;
  if (SceneEntity* e = entity(slot)) e->controller = controller;
}

void SceneSnapshot::Apply(int slot) {
  SceneEntity* e = entity(slot);
  if (!e) return;
  const game::SnapshotEntry& entry = entries_[slot];
  e->pose.x = Whole(entry.x);
  e->pose.y = Whole(entry.y);
  e->pose.z = Whole(entry.z);
  // Headings wrap at 1024: 1030 becomes 6.
  e->pose.heading = static_cast<std::uint16_t>(entry.heading & 1023u);
  e->lean = entry.presentation_word2;
  entities_.ApplyPose(*e);
}

void SceneSnapshot::ApplyPlayers() {
  for (int slot = 0; slot < game::kOfficialSnapshotSlot; ++slot) {
    // The state must be set before Apply, which submits the entity. Bit 16 is in neither mask and
    // is dropped.
    if (SceneEntity* e = entity(slot)) e->state = claimed_[slot] | (entries_[slot].flags & kPlayerTickBits);
    Apply(slot);
  }
}

void SceneSnapshot::ApplyOfficial() { Apply(game::kOfficialSnapshotSlot); }

void SceneSnapshot::ApplyPuck() {
  const int slot = game::kPuckSnapshotSlot;
  SceneEntity* e = entity(slot);
  if (!e) return;
  const std::uint32_t flags = entries_[slot].flags;
  // Rebuilt from nothing each tick. Flags 0x700 hold spin step 3 (45 degrees) and the held bit,
  // giving 0x683 without a highlight.
  e->state = kEntityPuck | (flags & kPuckSpinBits) | ((flags & kPuckHeld) ? kPuckStill : 0u) | puck_highlight_bits_;
  entities_.SetPuckShown((flags & kPuckHidden) == 0);
  Apply(slot);
}

void SceneSnapshot::ApplyNets() {
  for (int slot : {game::kNetSnapshotSlotA, game::kNetSnapshotSlotB, game::kReplayMarkerSlot}) {
    if (SceneEntity* e = entity(slot)) e->state = claimed_[slot];
    Apply(slot);
  }
}

// Only the kept bits change here; the entity sees them at the next ApplyPuck.
void SceneSnapshot::SetPuckHighlight(std::uint32_t colour) { highlight_.Set(colour, puck_highlight_bits_); }

void SceneSnapshot::ClearPuckHighlight() { highlight_.Clear(puck_highlight_bits_); }

bool SceneSnapshot::ProjectFigurePuckNode(std::int32_t& x, std::int32_t& y) {
  const game::Puck* puck = game::g_Puck;
  const game::Player* carrier = puck ? puck->carrier : nullptr;
  if (!carrier || !carrier->snapshot) return false;
  // The cast gives null for an empty or hidden slot as well as for an entity that is no player
  // figure, and the answer is then false.
  auto* figure = dynamic_cast<PlayerFigure*>(entity(carrier->snapshot_slot));
  return figure && render::ProjectFigurePuckNode(*figure, x, y);
}

void ScenePresentation::ApplyPlayers() {
  if (scene_) scene_->ApplyPlayers();
}
void ScenePresentation::ApplyOfficial() {
  if (scene_) scene_->ApplyOfficial();
}
void ScenePresentation::ApplyPuck() {
  if (scene_) scene_->ApplyPuck();
}
void ScenePresentation::ApplyNets() {
  if (scene_) scene_->ApplyNets();
}
void ScenePresentation::SetPuckHighlight(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                         std::uint32_t colour) {
  // The position and size are dropped, as the glow is only a state bit of the puck's entity.
  if (scene_) scene_->SetPuckHighlight(colour);
}
void ScenePresentation::ClearPuckHighlight() {
  if (scene_) scene_->ClearPuckHighlight();
}
bool ScenePresentation::ProjectFigurePuckNode(std::int32_t& x, std::int32_t& y) {
  return scene_ && scene_->ProjectFigurePuckNode(x, y);
}

}  // namespace render
