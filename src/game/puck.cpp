#include "game/puck.h"

#include "game/anim_controller.h"
#include "game/goal_net.h"
#include "game/object_registry.h"
#include "game/player.h"
#include "game/snapshot.h"
#include "game/team.h"

namespace game {

Puck* g_Puck = nullptr;

Puck::Puck() : Actor(kKindPuck) {
  SetPosition(-4590, -100, 0);  // raw 16.16: a hair off centre ice
  SetHeading(768);
  radius = 80;
  if (g_ObjectRegistry != nullptr) g_ObjectRegistry->Add(this);
  animation = std::make_unique<AnimController>(this, AnimController::kBlendCountsFrames);
  anim_controller = animation.get();
  if (SnapshotSlots* slots = GetSnapshotSlots()) {
    snapshot_slot = slots->ClaimPuckSlot(1);
    snapshot = slots->GetSlot(snapshot_slot);
    if (snapshot != nullptr) slots->SetFigureAnimation(snapshot->figure, anim_controller);
  }
  SetThink(&ThinkWriteSnapshot);
}

Puck::~Puck() {
  if (snapshot != nullptr) {
    if (SnapshotSlots* slots = GetSnapshotSlots()) slots->ReleaseSlot(snapshot_slot);
  }
  if (g_ObjectRegistry != nullptr && registry_slot != kNoRegistrySlot) g_ObjectRegistry->Remove(registry_slot);
}

ContactFacts Puck::GetContactFacts() const {
  ContactFacts f;
  f.pass_countdown = pass_countdown;
  f.shot_countdown = shot_countdown;
  f.controlling_side = controlling_team != nullptr ? controlling_team->side : -1;
  return f;
}

void Puck::Think() {
  if ((state & kStateMask) == kFree && shot_countdown == 0 && pass_countdown == 0) controlling_team = nullptr;
  ClearContacts();
}

// Highlights and goal-net surfaces come with the puck's motion; a resting puck has neither.
void Puck::UpdateEffects() {}
void Puck::CheckNet() {}

void Puck::SyncRenderNode() {
  if (snapshot == nullptr) return;
  std::uint32_t shown_heading = heading & kHeadingMask;
  if ((state & kStateMask) == kHeld) {
    snapshot->flags |= 0x100;
    if (carrier != nullptr) shown_heading = carrier->facing;
  }
  WriteFixedSnapshot(*this, shown_heading);
  if (IsHidden()) {
    snapshot->flags |= 64;
  } else {
    snapshot->flags &= ~64u;
    snapshot->flags |= static_cast<std::uint32_t>(net_flag);
  }
}

}  // namespace game
