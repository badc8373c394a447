// Actions and tactics whose full play is still to come. Each does the least that
// ends the request it serves, so the action selection moves on: a request is dropped
// the frame it is served. The tactics still to come replace these one by
// one.
#include <cstdint>

#include "game/action_codes.h"
#include "game/game_controller.h"
#include "game/goal_net.h"
#include "game/object_registry.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/rink.h"
#include "game/team.h"
#include "game/team_roster.h"

namespace game {

StandInHook g_StandInHook = nullptr;

namespace {

// Notes a tactic's call to the installed hook; its answer (0 without one) is what the
// tactic returns.
std::int32_t Note(const char* name) { return g_StandInHook != nullptr ? g_StandInHook(name) : 0; }

std::int32_t Drop(Player& p, std::uint32_t bit) {
  p.requests &= ~bit;
  return 1;
}

}  // namespace

// A loose puck: skate to where it will be, and stop by it.
void Player::PursuePuck() {
  const Puck* puck = g_Puck;
  if (puck == nullptr || puck->carrier != nullptr) return;
  RinkVector ahead;
  puck->PredictPosition(ahead, 16);
  target_x = ahead.x;
  target_y = ahead.y;
  const RegistryPair* pair =
      g_ObjectRegistry != nullptr ? g_ObjectRegistry->GetPair(registry_slot, puck->registry_slot) : nullptr;
  if (pair != nullptr && pair->distance < ToFixed(300)) {
    action = &Player::StopAndFace;
    burst_wanted = 0;
  } else {
    action = &Player::UpdateSkating;
    burst_wanted = 1;
  }
}

// Guard the point 5/16 of the way from the puck to his own net.
void Player::DefendZone() {
  const Puck* puck = g_Puck;
  const Actor* net = team != nullptr ? team->GetOwnNet() : nullptr;
  if (puck == nullptr || net == nullptr || g_ObjectRegistry == nullptr) return;
  const RegistryPair* pair = g_ObjectRegistry->GetPair(puck->registry_slot, net->registry_slot);
  if (pair == nullptr) return;
  RinkVector guard;
  PolarToVector(guard, pair->heading, pair->distance / 4 + pair->distance / 16);
  target_x = second_target_x = puck->x + guard.x;
  target_y = second_target_y = puck->y + guard.y;
  action = &Player::UpdateSkating;
}

std::int32_t Player::PickOpponentToCover() { return UpdateSkating(); }
void Player::StoppagePositioning() {
  if (IsGoalie()) {
    GoalieStoppageBehaviour();
    return;
  }
  Note("StoppagePositioning");
}
std::int32_t Player::CheckOffsideHold() { return Note("CheckOffsideHold"); }
std::int32_t Player::PursueAction() {
  requests &= ~kRequestPursue;
  return Note("PursueAction");
}

std::int32_t Player::WarmUpAction() { return Drop(*this, kRequestWarmUp); }
std::int32_t Player::HoldBlueLineAction() { return Drop(*this, kRequestHoldBlueLine); }
std::int32_t Player::HoldPointPosition() { return Drop(*this, kRequestHoldPoint); }
std::int32_t Player::CarryUpIceAction() { return Drop(*this, kRequestCarryUpIce); }
std::int32_t Player::CoverOpponentAction() { return Drop(*this, kRequestCover); }
std::int32_t Player::StoppageAction() { return Drop(*this, kRequestStoppage); }
std::int32_t Player::CelebrationAction() { return Drop(*this, kRequestCelebrate); }

}  // namespace game
