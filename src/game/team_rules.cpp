// The team's side of the rules: the offside line tests the zone rules ask, the roster
// values the penalty roll reads, and the penalty-shot seam.
#include "core/event_catalogue.h"
#include "game/game_controller.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/rink.h"
#include "game/sim_events.h"
#include "game/team.h"

namespace game {

namespace {
constexpr std::int32_t kTagUpLine = 3088;
constexpr std::int32_t kZoneLine = 2944;
}  // namespace

std::int32_t Team::FirstPlayerBeyond3088(std::int32_t slot) const {
  const auto mirrored = static_cast<std::int16_t>(end_flag != 0 ? 1 : 0);
  for (int s = 0; s < kOnIceSlots; ++s) {
    const Player* p = on_ice[s];
    if (s == slot || p == nullptr) continue;
    if (BeyondLine(p->y, ToFixed(kTagUpLine), mirrored)) return s;
  }
  return 7;
}

std::int32_t Team::FlagIfAnyBeyond2944(std::uint32_t mask) {
  const auto mirrored = static_cast<std::int16_t>(end_flag != 0 ? 1 : 0);
  bool any = false;
  for (const Player* p : on_ice) {
    if (p != nullptr && BeyondLine(p->y, ToFixed(kZoneLine), mirrored)) any = true;
  }
  if (!any) return 0;
  for (Player* p : on_ice) {
    if (p != nullptr && p->position != kGoalieSlot) p->requests |= mask;
  }
  return 1;
}

void Team::EndPenaltyShotSetUp() { shooter_slot = 255; }


std::int32_t RosterFlagB(const TeamRosterEntry& entry) { return entry.flagB; }

std::int32_t RosterRecordRating(const TeamRosterEntry& entry) {
  return static_cast<std::int32_t>(entry.record.Raw(GamePlayerRecord::D1));
}

}  // namespace game
