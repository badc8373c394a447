// Players as far as the match needs them so far: they stand where they were put,
// keep their registry slot and snapshot entry, and answer the lookups of the passes.
#include "game/anim_controller.h"
#include "game/goal_net.h"
#include "game/object_registry.h"
#include "game/player.h"
#include "game/snapshot.h"
#include "game/team.h"

namespace game {

namespace {
// Replay figure code: bit 0 goalie in slot 5, bits 6-8 line code, bits 9-15 roster
// index (bit 15 also marks side 1).
std::uint32_t FigureCode(std::uint8_t side, std::uint8_t roster_index, std::uint8_t slot, std::uint8_t position) {
  static constexpr std::uint32_t kLineCode[kOnIceSlots] = {5, 3, 4, 1, 2, 6};
  const bool goalie = slot == kGoalieSlot && position == kGoalieRole;
  std::uint32_t code = goalie ? 1u : 0u;
  code |= (goalie ? 0u : kLineCode[slot % kOnIceSlots]) << 6;
  code |= static_cast<std::uint32_t>(roster_index & 0x7F) << 9;
  if (side != 0) code |= 0x8000;
  return code;
}
}  // namespace

Player::Player(Team* team_in, std::uint8_t roster_index_in, std::uint8_t slot_in, std::int32_t start_x,
               std::int32_t start_y)
    : AnimatedFigure(kKindPlayer, start_x, start_y),
      team(team_in),
      side(team_in->side),
      roster_index(roster_index_in),
      slot(slot_in) {
  TeamRosterEntry* entry = team->RosterEntry(roster_index);
  position = entry != nullptr ? entry->position : slot;
  if (entry != nullptr) {
    entry->slot = slot;
    entry->state = static_cast<std::uint8_t>((entry->state & ~1u) | 2u);
  }
  radius = 400;
  SetHeading(team->end_flag == 0 ? 256 : 768);
  figure_code = FigureCode(side, roster_index, slot, position);
  anim_controller = new AnimController(this, AnimController::kBlendCountsFrames);
  if (g_ObjectRegistry != nullptr) g_ObjectRegistry->Add(this);
  if (SnapshotSlots* slots = GetSnapshotSlots()) {
    snapshot_slot = slots->ClaimPlayerSlot(figure_code);
    snapshot = slots->GetSlot(snapshot_slot);
    if (snapshot != nullptr) slots->SetFigureAnimation(snapshot->figure, anim_controller);
  }
  SetThink(&ThinkWriteSnapshot);
}

Player::~Player() {
  if (snapshot != nullptr) {
    if (SnapshotSlots* slots = GetSnapshotSlots()) slots->ReleaseSlot(snapshot_slot);
  }
  if (g_ObjectRegistry != nullptr && registry_slot != kNoRegistrySlot) g_ObjectRegistry->Remove(registry_slot);
  if (TeamRosterEntry* entry = team->RosterEntry(roster_index)) {
    entry->slot = 255;
    entry->state = static_cast<std::uint8_t>((entry->state & ~2u) | 1u);
  }
}

void Player::SyncRenderNode() { WriteFixedSnapshot(*this, facing); }

ContactFacts Player::GetContactFacts() const {
  ContactFacts f;
  f.side = side;
  return f;
}

std::uint8_t Player::EventControllerByte() const {
  if (controller == nullptr || controller->settings_slot == 0) return 255;
  return static_cast<std::uint8_t>(controller->settings_slot - 1);
}

float Player::AnimationSpeed() const { return 0.0f; }

void Player::ProcessContacts() { contact_count = 0; }

std::int32_t Player::FaceoffStrength() const {
  const TeamRosterEntry* entry = team->RosterEntry(roster_index);
  return entry != nullptr ? entry->rating : 0;
}

void Player::StartPuckLockout() { timer2 = 1024; }

void Player::GetStickPoint(RinkVector& out) const {
  RinkVector reach;
  PolarToVector(reach, facing, ToFixed(150));
  out.x = x + reach.x;
  out.y = y + reach.y;
}

// Stand-ins until players cross blue lines, keep possession fields and receive passes.
std::int32_t Player::BlueLineCrossingCode() const { return blue_line_crossing; }
void Player::ClearPossessionFields() { net_block = 0; }
void Player::SetPassReception() {}

std::uint16_t Player::PlayerId() const {
  const TeamRosterEntry* entry = team->RosterEntry(roster_index);
  return entry != nullptr ? entry->player_id : 0;
}

bool Player::IsGoalie() const {
  const TeamRosterEntry* entry = team->RosterEntry(roster_index);
  return entry != nullptr && entry->position == kGoalieRole;
}

}  // namespace game
