#pragma once
// The two goal nets: fixed actors on the goal lines that players and the puck find
// through the object registry and that the presentation draws from the snapshot.
#include <cstdint>

#include "game/actor.h"

namespace game {

// The behaviour shared by nets, puck and referee: write the snapshot entry.
void ThinkWriteSnapshot(Actor& actor);
// Writes whole-unit x, y, z and the heading into an actor's entry (animation word 0).
void WriteFixedSnapshot(Actor& actor, std::uint32_t heading);

class GoalNet : public Actor {
 public:
  // End 0 stands at y = -8600 facing -y, end 1 at y = +8600 facing +y.
  explicit GoalNet(int end);
  ~GoalNet() override;
  void SyncRenderNode() override;
  void ClearContacts() { contact_count = 0; }
};

struct GoalNetPair {
  GoalNetPair();
  ~GoalNetPair();
  GoalNetPair(const GoalNetPair&) = delete;
  GoalNetPair& operator=(const GoalNetPair&) = delete;
  void ClearContacts();

  GoalNet* nets[2] = {};
  std::uint32_t reserved = 0;
};

extern GoalNetPair* g_GoalNets;

}  // namespace game
