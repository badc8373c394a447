#pragma once
// The actors that take part in contacts (the two nets, the puck and the players on
// the ice), the heading and distance of every pair of them, their contact lists, and
// a list of the skaters ordered along the rink's length with the two blue lines in it.
#include <cstdint>

#include "game/actor.h"

namespace game {

constexpr int kRegistrySlots = 15;

struct RegistryPair {
  std::int32_t heading = 0;             // 10-bit heading from the row actor to the column actor
  std::int32_t distance = ToFixed(32000);
};

// Counters filled by ObjectRegistry::CountNeighbours.
struct NeighbourCounts {
  std::int32_t teammates_ahead = 0;
  std::int32_t opponents_ahead = 0;
  std::int32_t teammates_behind = 0;
};
extern NeighbourCounts g_NeighbourCounts;

// The game controller's frame counter, read by the registry's odd-frame sort.
using FrameCounterFn = std::uint16_t (*)();
FrameCounterFn SetRegistryFrameCounter(FrameCounterFn counter);

class ObjectRegistry {
 public:
  enum NodeKind : std::int32_t {
    kNodeFree = 0,
    kNodeUpperMarker = 1,  // the blue line at +2800
    kNodeLowerMarker = 2,  // the blue line at -2800
    kNodeHomeSkater = 3,   // side 0
    kNodeAwaySkater = 4,   // side 1
  };
  struct Node {
    std::int32_t kind = kNodeFree;
    Node* prev = nullptr;
    Node* next = nullptr;
    Actor* actor = nullptr;
    std::int32_t key = 0;
  };

  ObjectRegistry();
  ObjectRegistry(const ObjectRegistry&) = delete;
  ObjectRegistry& operator=(const ObjectRegistry&) = delete;

  // Takes the lowest free slot and returns it; kNoRegistrySlot when all 15 are taken
  // (then nothing changes and the actor's slot field is kNoRegistrySlot).
  std::uint16_t Add(Actor* actor);
  void Remove(std::int32_t slot);
  Actor* GetActor(std::int32_t slot) const;
  // The pair record (from, to), or null when either slot is outside 0..14. Its
  // heading is worked out here, the first time a reader asks after the pair was
  // measured: most pairs are never asked for.
  const RegistryPair* GetPair(std::int32_t from, std::int32_t to) const;
  // The pair's distance alone (its heading is not worked out): the far default of a
  // pair never measured when either slot is outside 0..14.
  // Inline: the goalie's and the skaters' searches read it for every opponent.
  std::int32_t GetPairDistance(std::int32_t from, std::int32_t to) const {
    if (!SlotInRange(from) || !SlotInRange(to)) return RegistryPair{}.distance;
    return pairs_[from][to].distance;
  }
  static bool SlotInRange(std::int32_t slot) { return slot >= 0 && slot < kRegistrySlots; }
  std::int16_t GetCountdown(std::int32_t from, std::int32_t to) const;
  void Update();
  void SortPass();
  void ResetLengthList();
  void CountNeighbours(std::int32_t slot, std::int32_t toward_low_y);
  Actor* NearestTeammateInList(std::int32_t slot, std::int32_t toward_tail) const;
  Actor* NearestTeammateInListReversed(std::int32_t slot, std::int32_t toward_head) const;
  Actor* NearestOpponentInList(std::int32_t slot, std::int32_t toward_tail) const;
  Actor* NextTeamSkater(std::int32_t restart, std::int32_t from_low_y, std::int32_t team);
  Actor* LeadingSkater() const;
  Actor* TrailingSkater() const;

  std::int32_t node_count() const { return node_count_; }
  const Node* head() const { return head_; }
  const Node* tail() const { return tail_; }

  // Non-zero during faceoff preparation: pairs are still measured but no contact is recorded.
  std::uint16_t contacts_off = 0;

 private:
  void InsertSkater(std::int32_t slot);
  void RecordContact(Actor& a, Actor& b);
  bool IsContact(std::int32_t j, const Actor& a, const Actor& b, std::int32_t d) const;
  const Node* ListNode(std::int32_t slot) const;
  Actor* WalkForKind(const Node* from, bool follow_next, std::int32_t kind) const;

  Actor* slots_[kRegistrySlots] = {};
  // Measured pairs keep the offset (row i < column j) their heading comes from until
  // a reader asks for it.
  struct PairOffset {
    std::int32_t dx = 0, dy = 0;
    bool heading_due = false;
  };
  mutable RegistryPair pairs_[kRegistrySlots][kRegistrySlots];
  mutable PairOffset offsets_[kRegistrySlots][kRegistrySlots];
  std::int16_t countdown_[kRegistrySlots][kRegistrySlots] = {};
  std::int32_t node_count_ = 0;
  Node nodes_[kRegistrySlots];
  Node upper_marker_;
  Node lower_marker_;
  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  Node* cursor_ = nullptr;
};

// The match's registry (null outside a match).
extern ObjectRegistry* g_ObjectRegistry;

// Distance and heading from one actor to another: the match registry's pair when both
// are registered, else measured directly.
RinkPolar PolarBetween(const Actor& from, const Actor& to);
// The distance alone, as PolarBetween gives it, without working out a pair's heading.
inline std::int32_t DistanceBetween(const Actor& from, const Actor& to) {
  if (g_ObjectRegistry != nullptr && ObjectRegistry::SlotInRange(from.registry_slot) &&
      ObjectRegistry::SlotInRange(to.registry_slot)) {
    return g_ObjectRegistry->GetPairDistance(from.registry_slot, to.registry_slot);
  }
  RinkPolar out;
  PolarFromTo(out, from.x, from.y, to.x, to.y);
  return out.length;
}

}  // namespace game
