// One team's penalty lists: pending, minors served and majors served.
#include "game/penalty_queue.h"

#include "game/rink.h"
#include "game/team_roster.h"

namespace game {

void PenaltyQueue::Init() {
  minors_ = majors_ = pending_ = nullptr;
  pendingMinors = pendingMajors = servingMajors = servingMinors = 0;
  for (PenaltyNode& node : pool_) node = PenaltyNode{};
}

// FreeList sets each head to null as it goes, so clearing a second time does nothing.
void PenaltyQueue::Clear() {
  FreeList(minors_);
  FreeList(pending_);
  FreeList(majors_);
}

// Scans the pool from the start and resets the node it takes, so a new penalty begins with no
// link, entry or code. Null means all 30 nodes are in use.
PenaltyNode* PenaltyQueue::Allocate() {
  for (PenaltyNode& node : pool_) {
    if (!node.in_use) {
      node = PenaltyNode{};
      node.in_use = true;
      return &node;
    }
  }
  return nullptr;
}

// Assigning a default node clears in_use, which is what returns it to the pool. It also wipes next
// and entry, so callers read those first.
void PenaltyQueue::Free(PenaltyNode* node) { *node = PenaltyNode{}; }

void PenaltyQueue::Append(PenaltyNode*& list, PenaltyNode* node) {
  node->next = nullptr;
  // Walks the links rather than the nodes, so an empty list needs no case of its own: the link
  // written is then the list head itself.
  PenaltyNode** at = &list;
  while (*at != nullptr) at = &(*at)->next;
  *at = node;
}

void PenaltyQueue::FreeList(PenaltyNode*& list) {
  while (list != nullptr) {
    PenaltyNode* next = list->next;
    Free(list);
    list = next;
  }
}

bool PenaltyQueue::Add(TeamRosterEntry* entry, std::uint16_t code) {
  constexpr std::uint8_t kBusy = TeamRosterEntry::kInjured | TeamRosterEntry::kMinor | TeamRosterEntry::kMajor;
  // Tested before a node is taken, so a refused call changes nothing.
  if (entry == nullptr || (entry->state & kBusy) != 0) return false;
  PenaltyNode* node = Allocate();
  if (node == nullptr) return false;
  node->entry = entry;
  node->code = code;
  Append(pending_, node);
  // Code 9 still counts as a minor, code 10 is the first major.
  if (code < kFirstMajorCode) {
    entry->state |= TeamRosterEntry::kMinor;
    ++pendingMinors;
  } else {
    entry->state |= TeamRosterEntry::kMajor;
    ++pendingMajors;
  }
  return true;
}

bool PenaltyQueue::DropFirstPending() {
  PenaltyNode* node = pending_;
  if (node == nullptr) return false;
  pending_ = node->next;
  // The counter and the state bit of the penalty's own kind.
  TeamRosterEntry* entry = node->entry;
  if (node->code >= kFirstMajorCode) {
    entry->state &= static_cast<std::uint8_t>(~TeamRosterEntry::kMajor);
    --pendingMajors;
  } else {
    entry->state &= static_cast<std::uint8_t>(~TeamRosterEntry::kMinor);
    --pendingMinors;
  }
  // An entry with another state bit still set keeps it and is not put on the bench.
  if (entry->state == 0) entry->state = TeamRosterEntry::kOnBench;
  Free(node);
  return true;
}

bool PenaltyQueue::StartNext() {
  PenaltyNode* node = pending_;
  if (node == nullptr) return false;
  // The head must move on before Append clears the node's next, or the rest of the pending list
  // would be lost.
  pending_ = node->next;
  if (node->code >= kFirstMajorCode) {
    AppendServing(node, majors_);
    ++servingMajors;
    --pendingMajors;
  } else {
    AppendServing(node, minors_);
    ++servingMinors;
    --pendingMinors;
  }
  return true;
}

void PenaltyQueue::AppendServing(PenaltyNode* node, PenaltyNode*& list) {
  Append(list, node);
  // The length follows the state bit that Add set, not the code, so that bit must still be set
  // here. A minor gets 120 s, a major 300 s.
  const bool major = (node->entry->state & TeamRosterEntry::kMajor) != 0;
  node->clock = GameClock(ToFixed(major ? kMajorLength : kMinorLength), 0, kGameTimeRate);
}

bool PenaltyQueue::AnyExpired() {
  bool any = false;
  for (PenaltyNode* list : {minors_, majors_}) {
    for (PenaltyNode* n = list; n != nullptr; n = n->next) {
      // No early return on the first expired clock: Advance moves each one, and those further on
      // would miss this frame's ticks.
      if (n->clock.Advance() == GameClock::kExpired) any = true;
    }
  }
  return any;
}

// Looks only at the two list heads and releases at most one player a call, minors first. If both
// heads have expired, a second call is needed for the major.
TeamRosterEntry* PenaltyQueue::PopExpired() {
  if (minors_ != nullptr && minors_->clock.GetState() == GameClock::kExpired) {
    TeamRosterEntry* entry = minors_->entry;
    entry->penalty_time += ToFixed(kMinorLength);
    RemoveHead(minors_);
    --servingMinors;
    return entry;
  }
  if (majors_ != nullptr && majors_->clock.GetState() == GameClock::kExpired) {
    TeamRosterEntry* entry = majors_->entry;
    entry->penalty_time += ToFixed(kMajorLength);
    RemoveHead(majors_);
    --servingMajors;
    return entry;
  }
  return nullptr;
}

TeamRosterEntry* PenaltyQueue::EndFirstMinor() {
  if (minors_ == nullptr) return nullptr;
  TeamRosterEntry* entry = minors_->entry;
  // With 45 s left on the clock, 75 s are credited. The clock is read before RemoveHead wipes the
  // node.
  entry->penalty_time += ToFixed(kMinorLength) - minors_->clock.GetValue();
  RemoveHead(minors_);
  --servingMinors;
  return entry;
}

void PenaltyQueue::RemoveHead(PenaltyNode*& list) {
  PenaltyNode* node = list;
  if (node == nullptr) return;
  list = node->next;
  TeamRosterEntry* entry = node->entry;
  entry->state &= static_cast<std::uint8_t>(~TeamRosterEntry::kMinor);
  if (entry->state == 0) entry->state = TeamRosterEntry::kOnBench;
  Free(node);
}

void PenaltyQueue::StartClocks() {
  for (PenaltyNode* list : {minors_, majors_}) {
    for (PenaltyNode* n = list; n != nullptr; n = n->next) n->clock.Start();
  }
}

void PenaltyQueue::StopClocks() {
  for (PenaltyNode* list : {minors_, majors_}) {
    for (PenaltyNode* n = list; n != nullptr; n = n->next) n->clock.Stop();
  }
}

void PenaltyQueue::GetServingTimes(std::int32_t& a, std::int32_t& b, std::int32_t& c) const {
  // The three outputs are filled in list order: with two minors served, c becomes 0. Majors are
  // not reported.
  std::int32_t* out[3] = {&a, &b, &c};
  const PenaltyNode* n = minors_;
  for (std::int32_t*& v : out) {
    *v = n != nullptr ? n->clock.GetValue() : 0;
    if (n != nullptr) n = n->next;
  }
}

std::int32_t PenaltyQueue::FirstTimeLeft() const {
  // A minor goes first even when a major has less left: 100 s on the minor and 20 s on the major
  // give 100 s.
  if (minors_ != nullptr) return minors_->clock.GetValue();
  if (majors_ != nullptr) return majors_->clock.GetValue();
  return 0;
}

}  // namespace game
