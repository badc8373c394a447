#include "sound/sound_dispatcher.h"

#include <algorithm>
#include <mutex>

#include "core/data_files.h"
#include "core/evt_man.h"
#include "core/game_setup.h"
#include "core/random.h"
#include "core/timer_wheel.h"
#include "sound/sound_manager.h"
#include "tympan/effect_player.h"
#include "tympan/sound_voice.h"

namespace sound {

std::uint32_t g_LastCheerTick = 0;

namespace {

std::uint32_t g_sound_random = 0x12345678u;

constexpr std::uint32_t kCheerWindowTicks = 20;

const core::GameSetup* Setup() { return core::g_GameSetup; }

void Effect(std::uint32_t id, std::uint32_t volume) {
  if (g_lpEffectPlr)
    g_lpEffectPlr->PlayWithVolume(id, static_cast<std::uint16_t>(std::min<std::uint32_t>(volume, 65535)), 0);
}

void EffectFromList(const EffectRow& row, std::uint32_t volume) {
  Effect(row.ids[SoundRandomRange(row.count)], volume);
}

bool ArenaEffectsOn() { return Setup() && Setup()->arena_fx_on != 0; }

// Loads a sound set: 1 the front end's, 2 the arena's; any other value loads nothing.
void LoadSet(std::uint32_t which) {
  if (which == kFrontEndSet || which == kArenaSet) {
    UnloadAllSounds();
    const char* file = which == kFrontEndSet ? "sound\\fetym\\qsgio.wap" : "sound\\arena22kLtym\\qsgio.wap";
    const std::filesystem::path dir = LocateDataDir(file, "qsgio.wap");
    if (dir.empty()) {
      g_SoundError = kSoundSetFileFailed;
    } else {
      LoadSoundSet(kDefaultBankSet, dir);
    }
    g_SoundSetKind = which;
  }
  g_GameSoundState = 0;
  g_SoundSetReady = 1;
}

// Event 87: a front-end menu effect by sub-code.
void MenuEffect(std::uint32_t sub_code) {
  if (g_SoundSetKind.load() != kFrontEndSet || !Setup() || !Setup()->fe_fx_on) return;
  if (sub_code >= kMenuEffects.size()) return;  // a sub-code outside the table plays nothing
  const int sound = kMenuEffects[sub_code];
  const std::uint32_t volume = Setup()->fe_fx_volume;
  if (sub_code == 1 || sub_code == 2 || sub_code == 6)
    if (g_lpMenuLoop) g_lpMenuLoop->Stop();
  if (sound < 0) return;
  if (sound & kMenuLoop) {
    if (!g_lpMenuLoop) {
      auto* loop = new tympan::BankVoice(static_cast<std::uint32_t>(sound & 0xFF));
      if (!loop->sample) {
        delete loop;
        return;
      }
      g_lpMenuLoop = loop;
    }
    g_lpMenuLoop->Stop();
    g_lpMenuLoop->SetVolumePan(static_cast<std::uint16_t>(std::min<std::uint32_t>(volume * 2u, 65535)), 0);
    g_lpMenuLoop->Play();
    return;
  }
  Effect(static_cast<std::uint32_t>(sound), volume);
}

std::int32_t Dispatch(int event, SoundArg p1, std::uint32_t p2) {
  if (event >= 120 && event <= 153) {
    for (const EffectRow& row : kEffectRows) {
      if (row.event != event) continue;
      if (!ArenaEffectsOn()) return 0;
      std::uint32_t volume = Setup()->arena_fx_volume;
      if (event == 126) volume = static_cast<std::uint32_t>(std::uint64_t{volume} * p2 / 65536);
      // Volumes from the event's loudness: value x (effects volume / 256).
      const std::uint32_t loudness = p1.event ? p1.event->value : 0;
      if (event == 127) {
        if (p1.event && p1.event->team == 1) return 0;
        volume = std::min<std::uint32_t>(loudness * (volume / 256u), 65535);
      }
      if (event >= 129 && event <= 131) volume = std::min<std::uint32_t>(loudness * (volume / 256u), 65535);
      EffectFromList(row, volume);
      return 0;
    }
  }
  switch (event) {
    case 51:
      LoadSet(p1.scalar);
      break;
    case 52:
      UnloadAllSounds();
      break;
    case 87:
      MenuEffect(p1.scalar);
      break;
    case 152:
      if (ArenaEffectsOn()) {
        const std::uint32_t now = core::g_CoreTicks.load();
        if (now - g_LastCheerTick < kCheerWindowTicks) {
          Effect(31, Setup()->arena_fx_volume);
        } else {
          Effect(SoundRandomRange(2) == 0 ? 33 : 32, Setup()->arena_fx_volume);
        }
      }
      g_LastCheerTick = core::g_CoreTicks.load();
      break;
    case 154:
      if (ArenaEffectsOn() && p1.event && p1.event->value > 0) {
        static constexpr std::uint32_t kIds[] = {47, 48, 49, 50};
        Effect(kIds[SoundRandomRange(4)], Setup()->arena_fx_volume);
      }
      break;
    case 186:
    case 187:
    case 188:
      if (Setup() && Setup()->fe_fx_on && g_GameSoundState >= 2 && g_GameSoundState <= 4)
        Effect(kPauseEffects[event - 186], Setup()->fe_fx_volume);
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace

std::uint32_t SoundRandomRange(std::uint32_t n) {
  const std::uint32_t value = g_sound_random;
  g_sound_random = core::RandomAdvance(g_sound_random);
  return n ? value % n : 0;
}

void SeedSoundRandom(std::uint32_t seed) { g_sound_random = core::RandomAdvance(seed); }
std::uint32_t SoundRandomState() { return g_sound_random; }
void SetSoundRandomState(std::uint32_t state) { g_sound_random = state; }

std::int32_t DispatchSoundEvent(int event, SoundArg p1, std::uint32_t p2, std::uint32_t /*p3*/) {
  if (g_SoundError.load() != kSoundOk) return -1;
  std::lock_guard lock(core::g_SoundLock);
  ++g_SoundLockDepth;
  std::int32_t result = 0;
  if (event >= 51 && event <= 195) result = Dispatch(event, p1, p2);
  g_SoundLockDepth = 0;
  return result;
}

}  // namespace sound
