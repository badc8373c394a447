#include "present/replay_scene.h"

#include <algorithm>

#include "game/match_services.h"
#include "game/player.h"

namespace present {

namespace {
constexpr std::uint32_t kPuckHidden = 64;
// The subject marker's entity kind.
constexpr std::uint32_t kReplayMarkerKind = 9;
// The bits of a player's kind word that say who is drawn: the figure type, the roster
// place and the side.
constexpr std::uint32_t kDrawnIdentity = 0xBE1Fu;
}

SlotReplayScene::SlotReplayScene() {
  for (auto& c : controllers_) c = std::make_unique<game::AnimController>();
}

void SlotReplayScene::ForgetClips() {
  for (auto& c : controllers_) {
    c->channel0.SetRecord(nullptr);
    c->channel1.SetRecord(nullptr);
  }
}

void SlotReplayScene::Begin(game::SnapshotSlots* table, bool claim_absent) {
  if (table_ != nullptr) End();
  table_ = table;
  claim_absent_ = hide_absent_ = claim_absent;
  if (table_ == nullptr) return;
  for (int slot = 0; slot < game::kSnapshotSlotCount; ++slot) {
    if (const game::SnapshotEntry* e = table_->GetSlot(slot)) {
      saved_[static_cast<std::size_t>(slot)] = *e;
      state_[static_cast<std::size_t>(slot)] = e->flags;
    }
  }
}

void SlotReplayScene::Follow(game::SnapshotSlots* table) {
  if (follow_ && table_ == table) return;
  if (table_ == table)
    End();
  else
    Abandon();
  table_ = table;
  follow_ = table != nullptr;
  claim_absent_ = follow_;
  hide_absent_ = false;
}

void SlotReplayScene::Unfollow() {
  if (!follow_) return;
  ReleaseClaims();
  table_ = nullptr;
  follow_ = claim_absent_ = false;
}

void SlotReplayScene::Abandon() {
  table_ = nullptr;
  follow_ = claim_absent_ = hide_absent_ = false;
  marker_ = false;
  borrowed_.fill(false);
  hidden_.fill(false);
}

void SlotReplayScene::SetHidden(int slot, bool hidden) {
  hidden_[static_cast<std::size_t>(slot)] = hidden;
  if (table_ == nullptr) return;
  if (game::SnapshotHiding* hiding = table_->Hiding()) hiding->SetSlotHidden(slot, hidden);
}

void SlotReplayScene::ReleaseClaims() {
  if (table_ == nullptr) return;
  for (int slot = 0; slot < game::kOfficialSnapshotSlot; ++slot) {
    if (!borrowed_[static_cast<std::size_t>(slot)]) continue;
    table_->ReleaseSlot(slot);
    borrowed_[static_cast<std::size_t>(slot)] = false;
  }
  for (int slot = 0; slot < game::kSnapshotSlotCount; ++slot) {
    if (hidden_[static_cast<std::size_t>(slot)]) SetHidden(slot, false);
  }
  HideMarker();
}

void SlotReplayScene::End() {
  if (follow_) {
    Unfollow();
    return;
  }
  if (table_ == nullptr) return;
  ReleaseClaims();
  for (int slot = 0; slot < game::kSnapshotSlotCount; ++slot) {
    if (game::SnapshotEntry* e = table_->GetSlot(slot)) *e = saved_[static_cast<std::size_t>(slot)];
  }
  Flush();
  table_ = nullptr;
}

void SlotReplayScene::Flush() {
  if (table_ == nullptr) return;
  game::MatchPresentation& p = game::Presentation();
  p.ApplyPlayers();
  p.ApplyOfficial();
  p.ApplyNets();
  p.ApplyPuck();
}

// The figures are the table's own: a slot's handle is its number + 1, as the tables give it.
std::uint32_t SlotReplayScene::CreateEntity(int slot, std::uint32_t kind_word) {
  if (slot < 0 || slot >= game::kSnapshotSlotCount) return 0;
  state_[static_cast<std::size_t>(slot)] = kind_word;
  // A live slot hidden while the frames lacked it is shown again.
  if (hidden_[static_cast<std::size_t>(slot)]) SetHidden(slot, false);
  // A recorded player the live table does not show: a claim of the scene's own.
  if (claim_absent_ && table_ != nullptr && slot < game::kOfficialSnapshotSlot && !table_->IsPresent(slot) &&
      table_->ClaimReplaySlot(slot, kind_word)) {
    borrowed_[static_cast<std::size_t>(slot)] = true;
    claimed_kind_[static_cast<std::size_t>(slot)] = kind_word;
  }
  return static_cast<std::uint32_t>(slot + 1);
}

void SlotReplayScene::ReleaseEntity(int slot, std::uint32_t) {
  if (claimed_for_replay(slot)) {
    borrowed_[static_cast<std::size_t>(slot)] = false;
    if (table_ != nullptr) table_->ReleaseSlot(slot);
    return;
  }
  // A live player, puck or official the shown frame did not record is not drawn.
  if (hide_absent_ && table_ != nullptr && slot >= 0 && slot <= game::kPuckSnapshotSlot && table_->IsPresent(slot))
    SetHidden(slot, true);
}

bool SlotReplayScene::ShowMarker() {
  if (marker_) return true;
  if (table_ == nullptr || !table_->ClaimReplaySlot(game::kReplayMarkerSlot, kReplayMarkerKind)) return false;
  marker_ = true;
  PlaceMarker(0, 0, 0);
  return true;
}

void SlotReplayScene::PlaceMarker(std::int32_t x, std::int32_t y, std::int32_t z) {
  if (!marker_ || table_ == nullptr) return;
  game::SnapshotEntry* e = table_->GetSlot(game::kReplayMarkerSlot);
  if (e == nullptr) return;
  e->x = x;
  e->y = y;
  e->z = z;
  e->heading = 0;
  e->flags = kReplayMarkerKind;
}

void SlotReplayScene::HideMarker() {
  if (!marker_) return;
  marker_ = false;
  if (table_ != nullptr) table_->ReleaseSlot(game::kReplayMarkerSlot);
}

const game::SnapshotEntry* SlotReplayScene::Shown(int slot) const {
  if (table_ == nullptr || !table_->IsPresent(slot)) return nullptr;
  return table_->GetSlot(slot);
}

std::uint32_t SlotReplayScene::EntityState(std::uint32_t entity) const {
  if (entity == 0 || entity > static_cast<std::uint32_t>(game::kSnapshotSlotCount)) return 0;
  return state_[entity - 1];
}

void SlotReplayScene::ApplyPose(int slot, std::uint32_t, const game::SnapshotEntry& pose) {
  if (slot < 0 || slot >= game::kSnapshotSlotCount) return;
  state_[static_cast<std::size_t>(slot)] = pose.flags;
  // The server sends its newest frame only, so a client may miss the one in which a
  // skater left a slot and another took it. The frame makes a slot's entity anew when
  // the type or roster place changes; a player of the other side at the same roster
  // place is claimed anew here, so he wears his own colours.
  if (follow_ && claimed_for_replay(slot) &&
      ((claimed_kind_[static_cast<std::size_t>(slot)] ^ pose.flags) & kDrawnIdentity) != 0) {
    table_->ReleaseSlot(slot);
    if (table_->ClaimReplaySlot(slot, pose.flags)) {
      claimed_kind_[static_cast<std::size_t>(slot)] = pose.flags;
      table_->SetFigureAnimation(static_cast<std::uint32_t>(slot + 1),
                                 controllers_[static_cast<std::size_t>(slot)].get());
    } else {
      borrowed_[static_cast<std::size_t>(slot)] = false;
    }
  }
  if (table_ == nullptr || !table_->IsPresent(slot)) return;
  game::SnapshotEntry* e = table_->GetSlot(slot);
  if (e == nullptr) return;
  e->x = pose.x;
  e->y = pose.y;
  e->z = pose.z;
  e->animation = pose.animation;
  e->heading = pose.heading & 1023u;
  // A replay shows no pass marks; a client's live frames show the server's.
  e->flags = follow_ || slot >= game::kOfficialSnapshotSlot ? pose.flags : pose.flags & ~kReplayPassMarks;
  if (slot < game::kOfficialSnapshotSlot) e->presentation_word2 = pose.presentation_word2;
}

void SlotReplayScene::SetActions(int slot, std::uint32_t, const ReplayActions& a) {
  if (slot < 0 || slot > game::kOfficialSnapshotSlot) return;
  game::AnimController& c = *controllers_[static_cast<std::size_t>(slot)];
  constexpr float kFixed = 1.0f / 65536.0f;
  c.SetActions(static_cast<int>(a.clip0), static_cast<float>(a.time0) * kFixed, static_cast<int>(a.clip1),
               static_cast<float>(a.time1) * kFixed, static_cast<float>(a.weight) * kFixed);
  c.figure_type = static_cast<int>(a.figure_type);
  c.mirror = a.mirror ? 1 : 0;
  if (table_ != nullptr && table_->IsPresent(slot))
    table_->SetFigureAnimation(static_cast<std::uint32_t>(slot + 1), &c);
}

void SlotReplayScene::SetPassArrows(std::span<const std::uint16_t> headings) {
  if (!follow_) return;
  game::PassArrowTable& table = game::g_PassArrowTable;
  table.count = static_cast<std::uint32_t>(std::min<std::size_t>(headings.size(), table.headings.size()));
  std::copy_n(headings.begin(), table.count, table.headings.begin());
}

void SlotReplayScene::SetPuckShown(bool shown) {
  if (shown || table_ == nullptr || !table_->IsPresent(game::kPuckSnapshotSlot)) return;
  if (game::SnapshotEntry* e = table_->GetSlot(game::kPuckSnapshotSlot)) e->flags |= kPuckHidden;
}

}  // namespace present
