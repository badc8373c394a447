#pragma once
// What the stick play, the body checks and the falls share: a person's buttons, the
// opponent in an on-ice slot, the penalty-chance sum that saturates instead of
// wrapping, the check and hook events, and the trace of the last body-check
// resolution that tests read.
#include <cstdint>

#include "game/play_helpers.h"
#include "game/player.h"

namespace game {

// The values one resolution of a body check worked with (16.16 unless whole), and the
// last step it reached: 0 before any, 28 for a resolution run to its end.
struct CheckTrace {
  std::int32_t K = 0;
  std::int32_t a = 0, dist = 0, d = 0;
  std::int32_t s = 0, t = 0, u = 0;
  std::int32_t index = 0, e = 0;
  std::int32_t F = 0, P = 0, H = 0, Q = 0;
  std::int32_t k = 0, T = 0;
  std::uint32_t flags = 0;
  std::int32_t reaction = 0, type = 0, value = 0;
  std::int32_t step = 0;
};
// Filled by every Player::ResolveCheck; a few stores, in every build.
extern CheckTrace g_CheckTrace;

// A league record's injury roll: how long (in its unit) and which injury.
struct InjuryRoll {
  std::int32_t duration = 0;
  std::int32_t unit = 0;
  std::int32_t kind = 0;
};
// Rolls an injury from the core words `draw` gives (severity, duration, kind in that
// order), the record's injury resistance and the hit grade of the injury.
InjuryRoll RollInjury(std::uint32_t (*draw)(), std::int32_t resistance, std::int32_t grade);

namespace contact {

bool ButtonHeld(const Player& p, std::uint32_t button);
bool ButtonPressed(const Player& p, std::uint32_t button);
// The opponent standing in on-ice slot n (0..5), or null. Inline: the stick, check and
// cover searches ask it for every slot.
inline Player* OpponentInSlot(const Player& p, std::int32_t n) {
  const Team* other = play::Opponents(p);
  if (other == nullptr || n < 0 || n >= kOnIceSlots) return nullptr;
  return other->on_ice[n];
}
// The penalty-chance accumulator plus an amount; a sum past 32767 becomes 26623.
std::int16_t AddPenaltyChance(std::int16_t chance, std::int32_t amount);
// An illegal stick or check (27) or a hook (28): the checker's side and both
// players' controllers.
void PostStickEvent(std::int32_t type, const Player& checker, const Player& victim, std::uint16_t value);
// The hook strength |(weight - 100) / 2 + stored puck control + 30|.
std::int32_t HookStrength(const Player& p);
// The record's weight, injury resistance and player id (0 without a record).
std::int32_t RecordWeight(const Player& p);

}  // namespace contact
}  // namespace game
