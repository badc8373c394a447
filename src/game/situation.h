#pragma once
// The play-situation codes of the game controller: live play, or the stoppage the
// rules machine is in. Exactly one code at a time, plus the flag kSituationFaceoffHeld
// while a faceoff is prepared and the puck not yet released.
#include <cstdint>

namespace game {

inline constexpr std::uint16_t kSituationLivePlay = 1;
inline constexpr std::uint16_t kSituationFaceoffPreparation = 2;
inline constexpr std::uint16_t kSituationGoal = 4;
// Play stopped at an injured player's position.
inline constexpr std::uint16_t kSituationInjuryStop = 8;
inline constexpr std::uint16_t kSituationPenalty = 16;
inline constexpr std::uint16_t kSituationOffside = 32;
inline constexpr std::uint16_t kSituationTwoLinePass = 64;
// The puck held dead in a zone: a goalie's hold or a failed penalty shot.
inline constexpr std::uint16_t kSituationPuckHeld = 128;
inline constexpr std::uint16_t kSituationIcing = 256;
inline constexpr std::uint16_t kSituationOutOfPlay = 512;
inline constexpr std::uint16_t kSituationPeriodEnd = 1024;
inline constexpr std::uint16_t kSituationFight = 2048;
// A flag beside kSituationFaceoffPreparation: the faceoff is not yet released.
inline constexpr std::uint16_t kSituationFaceoffHeld = 4096;
// The opening skate-out, during which glides are warm-ups.
inline constexpr std::uint16_t kSituationSkateOut = 8192;

}  // namespace game
