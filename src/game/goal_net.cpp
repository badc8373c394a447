/*
 * Builds the pair of nets and ties each to the registry and to a snapshot slot, when these exist,
 * for as long as the net lives. Its think step then copies position and heading into the claimed
 * entry, and its destructor gives slot and registration back.
 */
#include "game/goal_net.h"

#include "game/object_registry.h"
#include "game/snapshot.h"

namespace game {

GoalNetPair* g_GoalNets = nullptr;

void ThinkWriteSnapshot(Actor& actor) { actor.SyncRenderNode(); }

void WriteFixedSnapshot(Actor& actor, std::uint32_t heading) {
  if (actor.snapshot == nullptr) return;
  actor.snapshot->x = QuarterUpToWholeUnits(actor.x);
  actor.snapshot->y = QuarterUpToWholeUnits(actor.y);
  actor.snapshot->z = QuarterUpToWholeUnits(actor.z);
  actor.snapshot->heading = heading;
  actor.snapshot->animation = 0;
}

GoalNet::GoalNet(int end) : Actor(kKindGoalNet) {
  SetPosition(0, ToFixed(end == 0 ? -8600 : 8600), 0);
  SetHeading(end == 0 ? 768 : 256);
  radius = 400;
  if (g_ObjectRegistry != nullptr) g_ObjectRegistry->Add(this);
  if (SnapshotSlots* slots = GetSnapshotSlots()) {
    snapshot_slot = slots->ClaimNetSlot(end == 0 ? 68 : 4);
    snapshot = slots->GetSlot(snapshot_slot);
  }
  // Writes the entry once now, so that it holds the net before the first think. This must follow
  // the claim above, because WriteFixedSnapshot returns early while snapshot is null.
  SyncRenderNode();
  SetThink(&ThinkWriteSnapshot);
}

GoalNet::~GoalNet() {
  if (snapshot != nullptr) {
    if (SnapshotSlots* slots = GetSnapshotSlots()) slots->ReleaseSlot(snapshot_slot);
  }
  if (g_ObjectRegistry != nullptr && registry_slot != kNoRegistrySlot) g_ObjectRegistry->Remove(registry_slot);
}

void GoalNet::SyncRenderNode() { WriteFixedSnapshot(*this, heading); }

GoalNetPair::GoalNetPair() {
  nets[0] = new GoalNet(0);
  nets[1] = new GoalNet(1);
}

GoalNetPair::~GoalNetPair() {
  delete nets[0];
  nets[0] = nullptr;
  delete nets[1];
  nets[1] = nullptr;
}

void GoalNetPair::ClearContacts() {
  nets[0]->ClearContacts();
  nets[1]->ClearContacts();
}

}  // namespace game
