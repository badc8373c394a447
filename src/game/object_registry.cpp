/*
 * Holds up to fifteen actors in numbered slots and keeps two views of them: a table of pairs and a
 * linked list of skaters running from high y to low y. Update measures the pairs that are due,
 * appends contacts to the actors' own lists and, on odd frames, runs one SortPass over the list.
 * Headings wait until GetPair is asked for them. The list queries read the order left by the last
 * change, so they can lag behind the actors' positions. Goalies, nets and the puck hold slots but
 * never enter the list.
 */
#include "game/object_registry.h"

#include "core/fixed_math.h"

namespace game {

ObjectRegistry* g_ObjectRegistry = nullptr;
// Each CountNeighbours call overwrites this one shared result, so it has to be read before the
// next call.
NeighbourCounts g_NeighbourCounts;

namespace {
// While this is null, Update never calls SortPass.
FrameCounterFn g_FrameCounter = nullptr;

bool IsSkaterNode(std::int32_t kind) {
  return kind == ObjectRegistry::kNodeHomeSkater || kind == ObjectRegistry::kNodeAwaySkater;
}
bool ValidSlot(std::int32_t slot) { return slot >= 0 && slot < kRegistrySlots; }
}  // namespace

FrameCounterFn SetRegistryFrameCounter(FrameCounterFn counter) {
  FrameCounterFn previous = g_FrameCounter;
  g_FrameCounter = counter;
  return previous;
}

ObjectRegistry::ObjectRegistry() { ResetLengthList(); }

void ObjectRegistry::ResetLengthList() {
  // The markers are ordinary nodes without an actor, so the list is never empty and always has a
  // head and a tail to insert against.
  upper_marker_ = Node{kNodeUpperMarker, nullptr, &lower_marker_, nullptr, ToFixed(2800)};
  lower_marker_ = Node{kNodeLowerMarker, &upper_marker_, nullptr, nullptr, ToFixed(-2800)};
  head_ = &upper_marker_;
  tail_ = &lower_marker_;
  cursor_ = nullptr;
  node_count_ = 2;
}

std::uint16_t ObjectRegistry::Add(Actor* actor) {
  for (std::int32_t slot = 0; slot < kRegistrySlots; ++slot) {
    if (slots_[slot] != nullptr) continue;
    slots_[slot] = actor;
    actor->registry_slot = static_cast<std::uint16_t>(slot);
    // The slot must be filled first, because InsertSkater reads the actor from it.
    InsertSkater(slot);
    return static_cast<std::uint16_t>(slot);
  }
  actor->registry_slot = kNoRegistrySlot;
  return kNoRegistrySlot;
}

// Walks from the high end to the first key not above the actor's y and links the node before it.
// The walk stops at the tail, so a skater at -5000 lands before the marker at -2800; the next
// SortPass moves him past it.
void ObjectRegistry::InsertSkater(std::int32_t slot) {
  Actor* actor = slots_[slot];
  if (actor->kind != kKindPlayer || actor->GetRole() == kGoalieRole) return;
  Node* at = head_;
  while (at->key > actor->y && at != tail_) at = at->next;
  Node& node = nodes_[slot];
  node.kind = actor->GetContactFacts().side == 1 ? kNodeAwaySkater : kNodeHomeSkater;
  node.actor = actor;
  node.key = actor->y;
  node.next = at;
  node.prev = at->prev;
  if (at->prev != nullptr) at->prev->next = &node;
  at->prev = &node;
  if (at == head_) head_ = &node;
  ++node_count_;
}

void ObjectRegistry::Remove(std::int32_t slot) {
  if (!ValidSlot(slot) || slots_[slot] == nullptr) return;
  Node& node = nodes_[slot];
  // A free node was never linked (goalie, puck or net), so only its slot needs clearing.
  if (node.kind != kNodeFree) {
    if (head_ == &node) head_ = node.next;
    if (tail_ == &node) tail_ = node.prev;
    // Ends a running NextTeamSkater enumeration instead of leaving it on a node that is no longer
    // linked.
    if (cursor_ == &node) cursor_ = nullptr;
    if (node.prev != nullptr) node.prev->next = node.next;
    if (node.next != nullptr) node.next->prev = node.prev;
    --node_count_;
  }
  node = Node{};
  slots_[slot]->registry_slot = kNoRegistrySlot;
  slots_[slot] = nullptr;
}

Actor* ObjectRegistry::GetActor(std::int32_t slot) const { return ValidSlot(slot) ? slots_[slot] : nullptr; }

const RegistryPair* ObjectRegistry::GetPair(std::int32_t from, std::int32_t to) const {
  if (!ValidSlot(from) || !ValidSlot(to)) return nullptr;
  // Offsets are kept only for the lower slot first, so a reversed question is turned round. A slot
  // paired with itself is never measured and gives the default record.
  const std::int32_t i = from < to ? from : to;
  const std::int32_t j = from < to ? to : from;
  PairOffset& offset = offsets_[i][j];
  if (offset.heading_due) {
    std::uint16_t heading = 0;
    HeadingTo(heading, 0, 0, offset.dx, offset.dy);
    pairs_[i][j].heading = heading;
    // The way back is half a turn away: heading 100 gives -412, which masks to 612.
    pairs_[j][i].heading = MaskHeading(heading - 512);
    offset.heading_due = false;
  }
  return &pairs_[from][to];
}

// Update counts down only the entry with the lower slot first; the reversed entry keeps the value
// set at the last measurement.
std::int16_t ObjectRegistry::GetCountdown(std::int32_t from, std::int32_t to) const {
  if (!ValidSlot(from) || !ValidSlot(to)) return 0;
  return countdown_[from][to];
}

// Expects the lower slot's actor as a and slot j's actor as b. The finer tests apply only when a
// is the puck; other active pairs touch at 500 or less.
bool ObjectRegistry::IsContact(std::int32_t j, const Actor& a, const Actor& b, std::int32_t d) const {
  if (d > ToFixed(500) || contacts_off != 0 || a.inactive != 0 || b.inactive != 0) return false;
  if (a.kind != kKindPuck) return true;
  if ((j == 8 || j == 14) && a.speed > 0 && d > ToFixed(425)) return false;
  if (b.kind != kKindPlayer) return true;
  if (a.z > ToFixed(500)) return false;
  const ContactFacts puck = a.GetContactFacts();
  // Opposing skaters, but not the goalie, must be within 200, and even then cannot touch the puck
  // until pass_countdown has fallen from the 4096 set at launch to 3830.
  if (puck.controlling_side >= 0 && b.GetRole() != kGoalieRole &&
      b.GetContactFacts().side != puck.controlling_side && (d > ToFixed(200) || puck.pass_countdown > 3830)) {
    return false;  // a pass to a team-mate slides through opponents' reach
  }
  if (puck.shot_countdown > 2765 && d > 0xA6AAAA) return false;  // a fresh shot, beyond 166.67
  return true;
}

// The two lists fill independently, so one actor may record a contact that the other has no room
// for. Nothing here resets the counts.
void ObjectRegistry::RecordContact(Actor& a, Actor& b) {
  // A full list (13 entries) takes no more: a goal-mouth scrum can touch 14 others.
  if (a.contact_count < kMaxContacts) a.contacts[a.contact_count++] = &b;
  if (b.contact_count < kMaxContacts) b.contacts[b.contact_count++] = &a;
}

void ObjectRegistry::Update() {
  // The positions are read once into a compact row: the pair loop reads each of them up
  // to fourteen times, and the actors lie far apart in memory. Nothing here moves them.
  std::int32_t xs[kRegistrySlots], ys[kRegistrySlots];
  for (std::int32_t i = 0; i < kRegistrySlots; ++i) {
    const Actor* a = slots_[i];
    xs[i] = a != nullptr ? a->x : 0;
    ys[i] = a != nullptr ? a->y : 0;
  }
  for (std::int32_t i = 0; i < kRegistrySlots; ++i) {
    Actor* a = slots_[i];
    if (a == nullptr) continue;
    if (a->kind == kKindPuck && g_RinkGeometry != nullptr) {
      a->zone = static_cast<std::uint8_t>(g_RinkGeometry->Classify(a->x, a->y));
    }
    for (std::int32_t j = i + 1; j < kRegistrySlots; ++j) {
      Actor* b = slots_[j];
      if (b == nullptr) continue;
      // The stored value is the number of updates to skip: 0 measures the pair again next time, 1
      // every second update. A distance of 4500 passes two thresholds and gives 2, every third;
      // 6000 or more gives 4, every fifth.
      if (--countdown_[i][j] >= 0) continue;
      // The distance now; the heading when a reader asks (GetPair).
      PairOffset& offset = offsets_[i][j];
      offset.dx = xs[j] - xs[i];
      offset.dy = ys[j] - ys[i];
      offset.heading_due = true;
      const std::int32_t d = core::ApproxDistance2D(offset.dx, offset.dy);
      // Near pairs are measured every frame, far ones every second, third or fifth.
      // (Summed comparisons, not a chain of branches: the spread of a crowd has no pattern.)
      const auto c = static_cast<std::int16_t>((d >= ToFixed(2500) ? 1 : 0) + (d >= ToFixed(4000) ? 1 : 0) +
                                               (d >= ToFixed(6000) ? 2 : 0));
      pairs_[i][j].distance = d;
      countdown_[i][j] = c;
      pairs_[j][i].distance = d;
      countdown_[j][i] = c;
      // Contacts are tested only when a pair is measured. A pair this near has a countdown of 0,
      // so it is tested again on the next update.
      if (d <= ToFixed(500) && IsContact(j, *a, *b, d)) RecordContact(*a, *b);
    }
  }
  if (g_FrameCounter != nullptr && (g_FrameCounter() & 1) != 0) SortPass();
}

// One bubble pass, not a full sort. The current node sinks until it meets a smaller or equal key,
// while a node it passes rises one place: 100, 200, 300 becomes 200, 300, 100. Larger disorder
// takes several passes.
void ObjectRegistry::SortPass() {
  const auto refresh = [](Node* n) {
    // Markers have no actor to read and keep their fixed keys.
    if (IsSkaterNode(n->kind)) n->key = n->actor->y;
  };
  Node* cur = head_;
  while (cur != nullptr && cur->next != nullptr) {
    Node* following = cur->next;
    refresh(cur);
    refresh(following);
    if (cur->key < following->key) {
      // Exchange places: the current node moves one step toward the tail and stays current.
      Node* before = cur->prev;
      Node* after = following->next;
      if (before != nullptr) before->next = following;
      following->prev = before;
      following->next = cur;
      cur->prev = following;
      cur->next = after;
      if (after != nullptr) after->prev = cur;
    } else {
      cur = following;
    }
  }
  while (head_->prev != nullptr) head_ = head_->prev;
  while (tail_->next != nullptr) tail_ = tail_->next;
}

const ObjectRegistry::Node* ObjectRegistry::ListNode(std::int32_t slot) const {
  if (!ValidSlot(slot) || !IsSkaterNode(nodes_[slot].kind)) return nullptr;
  return &nodes_[slot];
}

// Counts by list order, not by distance. The counters are cleared first, so a slot without a list
// node leaves them all zero.
void ObjectRegistry::CountNeighbours(std::int32_t slot, std::int32_t toward_low_y) {
  g_NeighbourCounts = NeighbourCounts{};
  const Node* self = ListNode(slot);
  if (self == nullptr) return;
  const bool ahead_by_next = toward_low_y != 0;
  for (const Node* n = ahead_by_next ? self->next : self->prev; n != nullptr; n = ahead_by_next ? n->next : n->prev) {
    if (n->kind == self->kind) ++g_NeighbourCounts.teammates_ahead;
    else if (IsSkaterNode(n->kind)) ++g_NeighbourCounts.opponents_ahead;
  }
  for (const Node* n = ahead_by_next ? self->prev : self->next; n != nullptr; n = ahead_by_next ? n->prev : n->next) {
    if (n->key < self->key - ToFixed(1000)) break;
    if (n->kind == self->kind) ++g_NeighbourCounts.teammates_behind;
  }
}

// Starts at the neighbour, so the asking skater is never returned. The first match is nearest
// along the rink's length, whatever his x.
Actor* ObjectRegistry::WalkForKind(const Node* from, bool follow_next, std::int32_t kind) const {
  if (from == nullptr) return nullptr;
  for (const Node* n = follow_next ? from->next : from->prev; n != nullptr; n = follow_next ? n->next : n->prev) {
    if (n->kind == kind) return n->actor;
  }
  return nullptr;
}

Actor* ObjectRegistry::NearestTeammateInList(std::int32_t slot, std::int32_t toward_tail) const {
  const Node* self = ListNode(slot);
  return self == nullptr ? nullptr : WalkForKind(self, toward_tail != 0, self->kind);
}

// Same walk as NearestTeammateInList with the flag's sense turned round: zero goes toward the
// tail.
Actor* ObjectRegistry::NearestTeammateInListReversed(std::int32_t slot, std::int32_t toward_head) const {
  const Node* self = ListNode(slot);
  return self == nullptr ? nullptr : WalkForKind(self, toward_head == 0, self->kind);
}

Actor* ObjectRegistry::NearestOpponentInList(std::int32_t slot, std::int32_t toward_tail) const {
  const Node* self = ListNode(slot);
  if (self == nullptr) return nullptr;
  const std::int32_t wanted = self->kind == kNodeHomeSkater ? kNodeAwaySkater : kNodeHomeSkater;
  return WalkForKind(self, toward_tail != 0, wanted);
}

// An enumeration over several calls: a non-zero restart begins at one end, later calls go on from
// cursor_. There is one cursor for both teams, so two enumerations cannot be interleaved. After
// the last match it is null, and further calls return null until a restart.
Actor* ObjectRegistry::NextTeamSkater(std::int32_t restart, std::int32_t from_low_y, std::int32_t team) {
  const bool toward_head = from_low_y != 0;
  const std::int32_t wanted = team != 0 ? kNodeAwaySkater : kNodeHomeSkater;
  Node* n;
  if (restart != 0) n = toward_head ? tail_ : head_;
  else n = cursor_ == nullptr ? nullptr : (toward_head ? cursor_->prev : cursor_->next);
  for (; n != nullptr; n = toward_head ? n->prev : n->next) {
    if (n->kind == wanted) {
      cursor_ = n;
      return n->actor;
    }
  }
  cursor_ = nullptr;
  return nullptr;
}

// The skater of either team with the highest y as the list stands.
Actor* ObjectRegistry::LeadingSkater() const {
  for (const Node* n = head_; n != nullptr; n = n->next) {
    if (IsSkaterNode(n->kind)) return n->actor;
  }
  return nullptr;
}

Actor* ObjectRegistry::TrailingSkater() const {
  for (const Node* n = tail_; n != nullptr; n = n->prev) {
    if (IsSkaterNode(n->kind)) return n->actor;
  }
  return nullptr;
}

// A registered pair may be up to four updates old; the direct measurement uses the current
// positions.
RinkPolar PolarBetween(const Actor& from, const Actor& to) {
  RinkPolar out;
  if (g_ObjectRegistry != nullptr) {
    if (const RegistryPair* pair = g_ObjectRegistry->GetPair(from.registry_slot, to.registry_slot)) {
      out.heading = MaskHeading(pair->heading);
      out.length = pair->distance;
      return out;
    }
  }
  PolarFromTo(out, from.x, from.y, to.x, to.y);
  return out;
}

}  // namespace game
