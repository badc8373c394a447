#pragma once
// One dressed player of a team during a match: his league record, what the match
// keeps of him (ice time, penalty time, fatigue, fight wear, state), the two record
// flags the simulation reads often, his handedness and where he is on the ice.
#include <cstdint>

#include "game/game_player_record.h"

namespace game {

class Team;

struct TeamRosterEntry {
  // State bits: available on the bench, on the ice, injured, a minor and a major
  // pending or being served, last seen beyond the blue line in his attacking zone.
  static constexpr std::uint8_t kOnBench = 1;
  static constexpr std::uint8_t kOnIce = 2;
  static constexpr std::uint8_t kInjured = 4;
  static constexpr std::uint8_t kMinor = 16;
  static constexpr std::uint8_t kMajor = 64;
  static constexpr std::uint8_t kBeyondBlueLine = 128;

  // Ice time, penalty time, fatigue and fight wear 0, state 1, slot 255, no preferred
  // controller; flagA, flagB and the handedness byte come from the record.
  TeamRosterEntry(std::uint8_t roster_index, Team* team, GamePlayerRecord record);

  std::uint32_t ice_time = 0;     // whole seconds played
  std::int32_t penalty_time = 0;  // 16.16 seconds of penalties served
  std::uint16_t fatigue = 0;      // 0..8191
  std::uint16_t fight_wear = 0;   // 0..127
  std::uint8_t state = kOnBench;
  GamePlayerRecord record;
  Team* team = nullptr;
  std::uint8_t flagA = 0;  // record word 2 bit 7
  std::uint8_t flagB = 0;  // record word 16 bit 29 for a skater, 0 for a goalie (aggression)
  // 0 or 1: mirrors animations and table columns. Starts as flagA; a goalie's is 1.
  std::uint8_t handedness = 0;
  std::uint8_t roster_index = 0;
  std::uint8_t slot = 255;  // on-ice slot 0..5 while on the ice
  std::int16_t preferred_controller = -1;

  std::int32_t PlayerId() const { return record.PlayerId(); }
  bool IsGoalie() const { return record.IsGoalie(); }
};

}  // namespace game
