#pragma once
// Small lookups the shooting, passing and human-control actions share: who carries
// the puck, the ends, the registry's pair of two actors, the net a skater attacks,
// the other team and its goalie, and the puck's course set in one go.
#include <cstdint>

#include "game/goal_net.h"
#include "game/object_registry.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/team.h"
#include "game/team_roster.h"

namespace game::play {

inline bool Carries(const Player& p) { return g_Puck != nullptr && g_Puck->carrier == &p; }

// 0: the skater attacks +y; 1: he attacks -y.
inline std::int16_t EndOf(const Player& p) {
  return static_cast<std::int16_t>(p.team != nullptr && p.team->end_flag != 0 ? 1 : 0);
}

// The y of the goal line he attacks.
inline std::int32_t AttackedGoalLine(const Player& p) { return EndOf(p) == 0 ? ToFixed(8600) : -ToFixed(8600); }

// The registry's heading and distance from one actor to another; null without a pair.
inline const RegistryPair* PairOf(const Actor& from, const Actor* to) {
  if (to == nullptr || g_ObjectRegistry == nullptr) return nullptr;
  return g_ObjectRegistry->GetPair(from.registry_slot, to->registry_slot);
}
// The pair when `to` is nearer than `reach`, else null: the distance is read first, so
// the heading is worked out only for a pair near enough to need it.
inline const RegistryPair* PairWithin(const Actor& from, const Actor* to, std::int32_t reach) {
  if (to == nullptr || g_ObjectRegistry == nullptr) return nullptr;
  if (g_ObjectRegistry->GetPairDistance(from.registry_slot, to->registry_slot) >= reach) return nullptr;
  return g_ObjectRegistry->GetPair(from.registry_slot, to->registry_slot);
}
inline std::int32_t DistanceOf(const Actor& from, const Actor* to) {
  if (to == nullptr || g_ObjectRegistry == nullptr) return RegistryPair{}.distance;
  return g_ObjectRegistry->GetPairDistance(from.registry_slot, to->registry_slot);
}
// The registry heading, or the heading worked out from the positions without a pair.
inline std::uint16_t HeadingOf(const Actor& from, const Actor& to) {
  if (const RegistryPair* pair = PairOf(from, &to)) return MaskHeading(pair->heading);
  std::uint16_t h = 0;
  HeadingTo(h, from.x, from.y, to.x, to.y);
  return h;
}

inline const Actor* AttackedNet(const Player& p) { return p.team != nullptr ? p.team->GetOpponentNet() : nullptr; }
inline Team* Opponents(const Player& p) { return p.team != nullptr ? p.team->opponent : nullptr; }
// The other team's player in on-ice slot 5 when he is a goalie.
inline Player* OpposingGoalie(const Player& p) {
  const Team* other = Opponents(p);
  Player* g = other != nullptr ? other->on_ice[kGoalieSlot] : nullptr;
  return g != nullptr && g->IsGoalie() ? g : nullptr;
}
inline std::uint8_t Handedness(const Player& p) { return p.entry != nullptr ? p.entry->handedness : 0; }

// All the puck's headings and both its speeds.
inline void SetPuckCourse(Puck& puck, std::int32_t heading, std::int32_t speed) {
  puck.heading = puck.desired_heading = puck.facing = MaskHeading(heading);
  puck.speed = puck.base_speed = speed;
}
inline void ReleasePuck() {
  if (g_Puck != nullptr) g_Puck->SetCarrier(nullptr, nullptr);
}
// A pass is in flight while the puck has a target and its pass countdown runs.
inline bool PassInFlight() { return g_Puck != nullptr && g_Puck->pass_target != nullptr && g_Puck->pass_countdown > 0; }

inline bool Within(std::int32_t from, std::int32_t to, std::int32_t width) {
  return Abs(AngleDelta(from, to)) <= width;
}

}  // namespace game::play
