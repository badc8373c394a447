#pragma once
// The match's one puck: free, carried, held by a goalie or dead; the passes move it
// through its motion function.
#include <cstdint>
#include <memory>

#include "game/actor.h"

namespace game {

class Player;
class Team;

class Puck : public Actor {
 public:
  using MotionFn = void (*)(Puck& puck);
  enum State : std::uint16_t {
    kFree = 1,
    kCarried = 2,
    kHeld = 4,
    kDead = 8,
    kStateMask = 15,
    kHidden = 16,
  };

  Puck();
  ~Puck() override;

  void SyncRenderNode() override;
  ContactFacts GetContactFacts() const override;

  bool IsCarried() const { return (state & kStateMask) == kCarried && carrier != nullptr; }
  bool IsHidden() const { return (state & kHidden) != 0; }
  void ClearContacts() { contact_count = 0; }
  // Per-frame steps of the passes: think (countdowns, contacts), the effects before
  // the board test, and the goal-net test after it.
  void Think();
  void UpdateEffects();
  void CheckNet();

  std::int16_t shot_countdown = 0;
  std::int16_t pass_countdown = 0;
  std::int16_t deflection_countdown = 0;
  std::uint16_t state = kFree | kHidden;
  Team* possessing_team = nullptr;
  Team* controlling_team = nullptr;
  Player* carrier = nullptr;
  Player* pass_target = nullptr;
  std::int32_t last_carrier_slot = -1;
  std::int32_t last_carrier_side = -1;
  std::int32_t net_flag = 0;
  MotionFn motion = nullptr;
  std::unique_ptr<AnimController> animation;
};

extern Puck* g_Puck;

}  // namespace game
