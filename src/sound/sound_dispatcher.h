#pragma once
// DispatchSoundEvent: the one entry through which the program asks for sound.
// A numbered event with up to three parameters becomes calls on the sound
// manager's players, under g_SoundLock. So far the set loads, the menu
// effects, the pause-menu effects and the arena's effect rows play; rows whose
// components (crowd, music, rink, announcer, commentary) are not built yet do
// only the parts whose components exist.
#include <array>
#include <cstdint>

namespace core {
class GameEvent;
}

namespace sound {

// Parameter 1: a scalar or a game event.
struct SoundArg {
  SoundArg(std::uint32_t value = 0) : scalar(value) {}  // NOLINT: scalars pass as they are
  SoundArg(const core::GameEvent* game_event) : event(game_event) {}
  std::uint32_t scalar = 0;
  const core::GameEvent* event = nullptr;
};

// 0 unless the event says otherwise; -1 while sound is disabled.
std::int32_t DispatchSoundEvent(int event, SoundArg p1 = {}, std::uint32_t p2 = 0, std::uint32_t p3 = 0);

// The front-end sound each menu sub-code (event 87) plays; -1 none, 0x100 | id the looping voice.
inline constexpr int kMenuLoop = 0x100;
inline constexpr std::array<int, 21> kMenuEffects = {0,  2,  3,  4, 6,  7,  8,  9, kMenuLoop | 10, 11, 0, 0, 14,
                                                     15, -1, 16, 1, 17, 18, 19, 20};
// The arena effect lists of the event rows that only play effects.
struct EffectRow {
  int event;
  std::array<std::uint32_t, 4> ids;
  std::uint32_t count;
};
inline constexpr std::array<EffectRow, 14> kEffectRows = {{
    {120, {2, 21, 19}, 3},
    {121, {4}, 1},
    {122, {6, 24}, 2},
    {123, {7}, 1},
    {124, {8, 26}, 2},
    {125, {5, 25}, 2},
    {126, {9}, 1},
    {127, {29, 30}, 2},
    {128, {13, 13}, 2},
    {129, {11, 27}, 2},
    {130, {10}, 1},
    {131, {12}, 1},
    {149, {3, 22, 23}, 3},
    {153, {34}, 1},
}};
// Pause-menu effects of events 186 to 188.
inline constexpr std::array<std::uint32_t, 3> kPauseEffects = {46, 44, 45};

// The sound layer's own generator: the core generator's algorithm in a state of
// its own, so timer ticks never move the simulation's sequence.
std::uint32_t SoundRandomRange(std::uint32_t n);
void SeedSoundRandom(std::uint32_t seed);
std::uint32_t SoundRandomState();
void SetSoundRandomState(std::uint32_t state);

extern std::uint32_t g_LastCheerTick;

}  // namespace sound
