#pragma once
// One team's penalties: the pending ones (the referee's arm is up) and the minors and
// majors being served, each on its own clock. Nodes come from a pool of one per
// roster entry: a player holds at most one penalty at a time, so nothing is
// allocated during play.
#include <array>
#include <cstdint>

#include "game/game_clock.h"

namespace game {

struct TeamRosterEntry;

// A pending node uses entry, next and code; a serving node also its clock.
struct PenaltyNode {
  GameClock clock{0, 0, kGameTimeRate};
  TeamRosterEntry* entry = nullptr;
  PenaltyNode* next = nullptr;
  std::uint16_t code = 0;
  bool in_use = false;
};

class PenaltyQueue {
 public:
  static constexpr int kPoolSize = 30;
  // Codes 0-9 are minors, 10 and above majors (10 the fighting major).
  static constexpr std::uint16_t kFirstMajorCode = 10;
  static constexpr std::int32_t kMinorLength = 120;  // seconds
  static constexpr std::int32_t kMajorLength = 300;

  PenaltyQueue() = default;
  PenaltyQueue(const PenaltyQueue&) = delete;
  PenaltyQueue& operator=(const PenaltyQueue&) = delete;

  // Zeroes the record: no lists, no counts, every node free.
  void Init();
  // Frees the three lists.
  void Clear();
  // A pending penalty for the entry; nothing (false) when the entry is injured or
  // already has a penalty pending or served, or no node is free.
  bool Add(TeamRosterEntry* entry, std::uint16_t code);
  // Cancels the first pending penalty (a goal against the team); false when none.
  bool DropFirstPending();
  // Moves the first pending penalty to its serving list with a new stopped clock.
  bool StartNext();
  // Advances every serving clock by the frame's ticks; true when any has run out.
  bool AnyExpired();
  // The first minor's, else the first major's entry when its clock has run out (its
  // penalty time credited, the node freed); null otherwise.
  TeamRosterEntry* PopExpired();
  // A power-play goal ends the first minor early: its entry, credited with the time
  // served; null when no minor is served.
  TeamRosterEntry* EndFirstMinor();
  void StartClocks();
  void StopClocks();
  // The time left (16.16 seconds) of the first three minors served, 0 where none.
  void GetServingTimes(std::int32_t& a, std::int32_t& b, std::int32_t& c) const;
  // The time left of the first minor served, else of the first major, else 0.
  std::int32_t FirstTimeLeft() const;

  // The lists (first node or null), read by tests and the runner's dump.
  const PenaltyNode* minors() const { return minors_; }
  const PenaltyNode* majors() const { return majors_; }
  const PenaltyNode* pending() const { return pending_; }

  std::int32_t pendingMinors = 0;
  std::int32_t pendingMajors = 0;
  std::int32_t servingMajors = 0;
  std::int32_t servingMinors = 0;

 private:
  PenaltyNode* Allocate();
  void Free(PenaltyNode* node);
  static void Append(PenaltyNode*& list, PenaltyNode* node);
  void AppendServing(PenaltyNode* node, PenaltyNode*& list);
  // Unlinks and frees the first node; the entry's minor bit goes, and an entry left
  // with no state is back on the bench.
  void RemoveHead(PenaltyNode*& list);
  void FreeList(PenaltyNode*& list);

  PenaltyNode* minors_ = nullptr;
  PenaltyNode* majors_ = nullptr;
  PenaltyNode* pending_ = nullptr;
  std::array<PenaltyNode, kPoolSize> pool_{};
};

}  // namespace game
