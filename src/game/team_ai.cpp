// The team's AI step: every on-ice player runs the action chosen for him this frame,
// and the team carries out what the action asks of it (swapping a player who reached
// the bench or the box). The play script itself runs in each player's decision.
#include "game/game_controller.h"
#include "game/play_script.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/team.h"

namespace game {

namespace {

constexpr std::int32_t kReachedBench = 20;
constexpr std::int32_t kReachedBox = 21;
constexpr std::uint8_t kPenalisedStates = 16 | 64;

}  // namespace

std::int32_t Team::RoleOfFlaggedPlayer() const {
  const Player* carrier = g_Puck != nullptr ? g_Puck->carrier : nullptr;
  for (const Player* p : on_ice) {
    if (p != nullptr && (p->requests & kRequestScripted) != 0 && p != carrier) return p->GetRole();
  }
  return kNoFlaggedRole;
}

void Team::AIStep() {
  for (std::int32_t slot = 0; slot < kOnIceSlots; ++slot) {
    Player* p = on_ice[slot];
    if (p == nullptr) continue;
    const PlayerAction action = p->action;
    if (action == nullptr) continue;
    const std::int32_t code = (*p.*action)();
    if (code == kReachedBench) {
      if (g_GameController != nullptr && g_GameController->IsSituation(kSituationPeriodEnd)) {
        p->entry->state |= 1;
        RemoveFromIce(slot);
      } else {
        FillOnIceSlot(slot);
      }
    } else if (code == kReachedBox) {
      if (penalties.pendingMajors == 0)
        RemoveFromIce(slot);
      else
        FillOnIceSlot(slot);
      std::int32_t in_box = penalties.servingMajors + penalties.servingMinors;
      for (const Player* q : on_ice) {
        if (q != nullptr && (q->entry->state & kPenalisedStates) != 0) --in_box;
      }
      g_PenaltyBoxCount[side & 1] = in_box;
    }
  }
}

}  // namespace game
