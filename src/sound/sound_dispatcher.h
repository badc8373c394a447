#pragma once
// DispatchSoundEvent: the one entry through which the program asks for sound.
// A numbered event with up to three parameters becomes calls on the sound
// manager's players and components, under g_SoundLock. An event does only the
// parts whose components exist; speech events report their end through
// SoundComponentFinished when their speaker is missing, so nobody waits for ever.
#include <array>
#include <cstdint>

namespace core {
class GameEvent;
}
namespace league {
class League;
}

namespace sound {

struct AnnouncerRequest;

// Parameter 1: a scalar, a game event or an announcer request. A row that needs
// a record does nothing when it is given a scalar.
struct SoundArg {
  SoundArg(std::uint32_t value = 0) : scalar(value) {}  // NOLINT: scalars pass as they are
  SoundArg(int value) : scalar(static_cast<std::uint32_t>(value)) {}  // NOLINT: 0 is a scalar, not a null record
  SoundArg(const core::GameEvent* game_event) : event(game_event) {}
  SoundArg(const AnnouncerRequest* announcer_request) : request(announcer_request) {}
  std::uint32_t scalar = 0;
  const core::GameEvent* event = nullptr;
  const AnnouncerRequest* request = nullptr;
};

// 0 unless the event says otherwise; -1 while sound is disabled.
std::int32_t DispatchSoundEvent(int event, SoundArg p1 = {}, std::uint32_t p2 = 0, std::uint32_t p3 = 0);

// The crowd cue of an impact (event 108) by the player's place along the rink
// (16.16 units) and whether the team attacks towards negative values.
std::uint32_t ImpactCueOf(std::uint32_t side, std::int32_t along, bool mirrored);
// The effect and crowd cue of a stoppage (event 102): at the game's end the final
// score decides, otherwise this period's goals of each side.
struct StoppageSound {
  std::uint32_t effect;
  std::uint32_t cue;
};
StoppageSound StoppageSoundOf(bool game_ends, const std::int32_t score[2], const std::int32_t period_goals[2]);

// Every crowd cue the dispatcher sends (goal, save, impact, shot, pass, penalty,
// stoppage, faceoff and zone reactions) and the contact effects' cues 122 to 125;
// the crowd's cue file holds a sequence for each.
inline constexpr std::array<std::uint8_t, 83> kCrowdCues = {
    61,  62,  63,  64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,
    82,  83,  84,  85,  86,  87,  88,  89,  92,  97,  98,  99,  115, 116, 117, 118, 119, 120, 121, 122, 123,
    124, 125, 126, 127, 134, 135, 136, 137, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156,
    157, 158, 159, 160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176};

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
// The effects of a save (event 139) by how the goalie made it (payload word 7, 0 to 5).
inline constexpr std::array<EffectRow, 6> kSaveEffects = {{
    {0, {35, 47}, 2},
    {1, {43, 42}, 2},
    {2, {41, 40}, 2},
    {3, {38, 37}, 2},
    {4, {36, 35}, 2},
    {5, {39}, 1},
}};
// The other arena effect lists: stoppage (14, 74 at the game's end), the shot
// off the frame (15), the pass (151: 1, 20) and the crowd cheer (152: 31, 32, 33),
// the intensity cheer (154: 47-50).
inline constexpr std::uint32_t kStoppageEffect = 14, kGameEndEffect = 74, kFrameEffect = 15;
inline constexpr std::array<std::uint32_t, 2> kPassEffects = {1, 20};
inline constexpr std::uint32_t kQuickCheerEffect = 31;
inline constexpr std::array<std::uint32_t, 2> kCheerEffects = {33, 32};
inline constexpr std::array<std::uint32_t, 4> kIntensityEffects = {47, 48, 49, 50};

// The sound layer's own generator: the core generator's algorithm in a state of
// its own, so timer ticks never move the simulation's sequence.
std::uint32_t SoundRandomRange(std::uint32_t n);
void SeedSoundRandom(std::uint32_t seed);
std::uint32_t SoundRandomState();
void SetSoundRandomState(std::uint32_t state);

// A player's speech id from words 0 and 2 of his player record: bits 12-23 of
// word 0 when bit 9 of word 2 is set, else bits 0-11.
constexpr std::uint32_t SpeechIdOf(std::uint32_t word0, std::uint32_t word2) {
  return (word2 & (1u << 9)) != 0 ? (word0 >> 12) & 0xFFFu : word0 & 0xFFFu;
}

// The league whose tables the announcer and the crowd read during a match
// (jersey numbers, game lines, the goal log); null: numbers 0 and no goals.
const league::League* SetSoundLeague(const league::League* league);

// Crowd state the dispatcher keeps for the crowd and the rink music.
extern std::uint32_t g_CrowdMood;
extern std::uint32_t g_CrowdGroupIndex;
extern std::int32_t g_LastReactionTime;
extern std::uint32_t g_LastCheerTick;

}  // namespace sound
