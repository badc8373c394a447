/*
 * Builds the sound objects on top of each other and gives them time from one tick.
 * InitSoundManager makes the device on a chosen sink, then the file service, then the clip player
 * that uses both; LoadSoundSet and LoadCDBuffer add a set's effect and stream players, and
 * ShutdownSoundManager unloads the set before it frees the rest. The tick reaches them through the
 * same global pointers under g_SoundLock. Functions here take that lock again while holding it, so
 * it must be recursive.
 */
#include "sound/sound_manager.h"

#include <chrono>
#include <memory>
#include <mutex>

#include "core/data_files.h"
#include "core/game_setup.h"
#include "core/timer_wheel.h"
#include "platform/log.h"
#include "platform/periodic_timer.h"
#include "platform/sound/audio_sink.h"
#include "sound/announcer.h"
#include "sound/arena_effects.h"
#include "sound/colour_commentary.h"
#include "sound/crowd.h"
#include "sound/music_player.h"
#include "sound/rink_ambience.h"
#include "sound/sound_bridge.h"
#include "sound/sound_components.h"
#include "sound/sound_tasks.h"
#include "tympan/cd_stream_player.h"
#include "tympan/clip_player.h"
#include "tympan/effect_player.h"
#include "tympan/io_request.h"
#include "tympan/io_service.h"
#include "tympan/sound_device.h"
#include "tympan/sound_voice.h"

namespace sound {

std::atomic<std::uint8_t> g_SoundError{kSoundNotStarted};
std::uint32_t g_SoundLockDepth = 0;
std::atomic<std::uint32_t> g_SoundTimerId{0};
std::atomic<std::uint32_t> g_SoundTimerEnabled{0};
std::atomic<std::uint32_t> g_SoundSetReady{0};
std::atomic<std::uint32_t> g_SoundSetKind{kNoSoundSet};
std::uint32_t g_GameSoundState = 0;
tympan::SoundDevice* g_SoundDevice = nullptr;
tympan::IoService* g_IoService = nullptr;
tympan::EffectPlayer* g_lpEffectPlr = nullptr;
tympan::SoundVoice* g_lpMenuLoop = nullptr;
tympan::ClipPlayerManager* g_lpClipPlr = nullptr;
tympan::CdStreamPlayer* g_lpCDBuf = nullptr;

namespace {

std::atomic<bool> g_active{true};
SoundTimerKind g_timer_kind = SoundTimerKind::kPeriodic;
// Borrowed: the sink itself is handed to the device, so this pointer is cleared wherever the
// device is deleted.
platform::CaptureSink* g_capture = nullptr;
tympan::IoRequest g_SoundSetRequest;

std::unique_ptr<platform::AudioSink> MakeSink(const SoundManagerOptions& options) {
  switch (options.sink) {
    case SoundSinkKind::kNull:
      return std::make_unique<platform::NullSink>();
    case SoundSinkKind::kCapture: {
      auto sink = std::make_unique<platform::CaptureSink>();
      g_capture = sink.get();
      return sink;
    }
    default:
      return std::make_unique<platform::SdlAudioSink>(options.sdl_driver);
  }
}

// Any error but kSoundOk stops the service of every player, so a stream player that fails to open
// (error 10) holds up the others too while that error stands.
bool SoundWorks() { return g_SoundError.load() == kSoundOk && g_SoundSetReady.load() != 0; }

// The device's renderer questions: the software mixer when the game set-up asks
// for it (soft_mixer), read at each set load; every other question answers no.
std::int32_t AnswerAudioOption(std::uint32_t question, std::uint32_t) {
  if (question == tympan::kAudioOptionSoftwareMixer) return core::g_GameSetup && core::g_GameSetup->soft_mixer == 1;
  return 0;
}
tympan::AudioOptionHook g_previous_option_hook = nullptr;

}  // namespace

std::uint32_t StartSoundTimer(void (*callback)()) {
  // The exchange takes and clears the id in one step, so two callers cannot both kill the same
  // timer.
  if (const std::uint32_t id = g_SoundTimerId.exchange(0)) platform::PeriodicTimer::Shared().Kill(id);
  if (g_timer_kind == SoundTimerKind::kManual) return 0;  // the caller runs the ticks
  g_SoundTimerId = platform::PeriodicTimer::Shared().Start(std::chrono::milliseconds(16), callback);
  return 0;
}

void EnableSoundTimer() { g_SoundTimerEnabled = 1; }
void DisableSoundTimer() { g_SoundTimerEnabled = 0; }

void SetSoundActive(bool active) {
  // The flag changes before the lock is taken, so a tick that gets the lock afterwards sees it at
  // its second check and leaves without advancing.
  g_active = active;
  std::lock_guard lock(core::g_SoundLock);
  if (g_SoundDevice && g_SoundDevice->output()) g_SoundDevice->output()->SetActive(active);
}

bool SoundActive() { return g_active.load(); }

void SoundTimerTick() {
  // Tested first without the lock so that an idle tick returns at once, then again under it,
  // because either flag may change while the tick waits.
  if (!g_SoundTimerEnabled.load() || !g_active.load()) return;
  std::lock_guard lock(core::g_SoundLock);
  if (!g_SoundTimerEnabled.load() || !g_active.load()) return;
  // fetch_add gives the old value, hence the + 1: a counter at 99 becomes 100 and the wheel
  // advances to 100.
  const std::uint32_t ticks = core::g_CoreTicks.fetch_add(1) + 1;
  core::g_SoundTimerWheel.Advance(ticks);
  if (!SoundWorks()) return;
  if (g_lpVivEdaz) g_lpVivEdaz->Service();
  if (g_lpClipPlr) g_lpClipPlr->Service();
  if (g_lpCDBuf) g_lpCDBuf->Service();
  if (g_lpCrowdBank && core::g_GameSetup && core::g_GameSetup->crowd_on == 1) g_lpCrowdBank->Service();
  if (g_lpEffectPlr) g_lpEffectPlr->Service();
  if (g_IoService) g_IoService->TickConversions();
  if (g_SoundDevice) g_SoundDevice->Update();
}

std::int32_t InitSoundManager(const SoundManagerOptions& options) {
  SoundMap();
  g_SoundLockDepth = 0;
  g_timer_kind = options.timer;
  g_capture = nullptr;
  InstallSoundTasks(true);
  InstallContactEffects(true);
  // The timer runs whatever the device does: core ticks must advance.
  StartSoundTimer(&SoundTimerTick);
  EnableSoundTimer();
  std::lock_guard lock(core::g_SoundLock);
  g_previous_option_hook = tympan::SetAudioOptionHook(&AnswerAudioOption);
  g_SoundDevice = new tympan::SoundDevice();
  // With no_device set the test ends before MakeSink runs, so no sink is created. This failure
  // leaves the timer, the tasks, the contact effects and the option hook installed until
  // ShutdownSoundManager removes them.
  if (options.no_device || g_SoundDevice->Init(0, MakeSink(options)) != 0) {
    platform::LogF("sound: no sound device; the game runs silent");
    delete g_SoundDevice;
    g_SoundDevice = nullptr;
    g_capture = nullptr;
    g_SoundError = kSoundNoDevice;
    return -1;
  }
  // The application may have gone inactive before there was an output for SetSoundActive to tell,
  // so the new output catches up here.
  if (!g_active.load()) g_SoundDevice->output()->SetActive(false);
  g_IoService = new tympan::IoService();
  if (g_IoService->Start(&core::g_SoundLock) != 0) {
    // The device and the file service object stay allocated after this failure;
    // ShutdownSoundManager frees them.
    g_SoundError = kSoundNoFileService;
    return -1;
  }
  g_lpClipPlr = new tympan::ClipPlayerManager(*g_SoundDevice, *g_IoService);
  g_lpClipPlr->SetOwnerWindow(0, 0, options.window);
  g_SoundError = kSoundOk;
  return 0;
}

void ShutdownSoundManager() {
  {
    std::lock_guard lock(core::g_SoundLock);
    UnloadAllSounds();
  }
  // The timer goes before the lock is held: its callback may be waiting for it.
  DisableSoundTimer();
  if (const std::uint32_t id = g_SoundTimerId.exchange(0)) platform::PeriodicTimer::Shared().Kill(id);
  std::lock_guard lock(core::g_SoundLock);
  // The clip player was built on the file service and the device, so it goes first and the device
  // last.
  if (g_lpClipPlr) {
    g_lpClipPlr->ReleaseAll();
    delete g_lpClipPlr;
    g_lpClipPlr = nullptr;
  }
  if (g_IoService) {
    g_IoService->Stop();  // joins its thread with the lock left
    delete g_IoService;
    g_IoService = nullptr;
  }
  if (g_SoundDevice) {
    g_SoundDevice->Release();
    delete g_SoundDevice;
    g_SoundDevice = nullptr;
  }
  g_capture = nullptr;
  tympan::SetAudioOptionHook(g_previous_option_hook);
  g_previous_option_hook = nullptr;
  InstallContactEffects(false);
  InstallSoundTasks(false);
  g_SoundError = kSoundNotStarted;
}

// Opens the sound file, creates the effect player and loads the banks in that order, stopping at
// the first failure. It leaves g_SoundSetReady and g_SoundSetKind alone, so a successful load does
// not by itself make ticks service the players.
bool LoadSoundSet(std::uint32_t set_id, const std::filesystem::path& directory) {
  if (!g_SoundDevice) return false;
  g_SoundSetRequest = tympan::IoRequest{};
  g_SoundSetRequest.operation = tympan::kIoOpen;
  g_SoundSetRequest.mode = 0;
  g_SoundSetRequest.name = JoinPath("qsgio.wap", directory).string();
  if (g_SoundDevice->LoadSoundFile(&g_SoundSetRequest) != 0) {
    platform::LogF("sound: %s did not load", g_SoundSetRequest.name.c_str());
    g_SoundError = kSoundSetFileFailed;
    return false;
  }
  g_lpEffectPlr = new tympan::EffectPlayer(*g_SoundDevice);
  if (g_SoundDevice->LoadBankSet(set_id, directory.string()) != 0) {
    platform::LogF("sound: the banks of set 0x%x in %s did not load", set_id, directory.string().c_str());
    g_SoundError = kSoundBanksFailed;
    return false;
  }
  return true;
}

void UnloadAllSounds() {
  std::lock_guard lock(core::g_SoundLock);
  // The ready flag drops before the kind is tested, so it is 0 on return either way; a repeated
  // call ends at that test.
  g_SoundSetReady = 0;
  if (g_SoundSetKind.load() == kNoSoundSet) return;
  if (g_IoService && g_IoService->running()) g_IoService->Flush();
  delete g_lpMenuLoop;
  g_lpMenuLoop = nullptr;
  LoadFireworks(false);
  LoadMusicPlayer(false, false);
  LoadCDBuffer(false, 0);
  if (g_SoundTasks) g_SoundTasks->CancelAll();
  LoadAnnouncer(false);
  LoadCommentary(false);
  LoadVivedaz(false);
  // The crowd's clip is one of the clip player's voices: the crowd stops and releases it
  // while the player still holds it, then the player releases the rest.
  LoadCrowd(false);
  LoadRink(false);
  LoadClipPlayer(false);
  if (g_lpEffectPlr) {
    // Its effects end before it goes.
    tympan::EffectPlayer::StopLevels(0, g_lpEffectPlr);
    delete g_lpEffectPlr;
    g_lpEffectPlr = nullptr;
  }
  // The kind is still needed here, so it must not be reset earlier: the bridge subscription is
  // removed only for the arena set.
  if (g_SoundSetKind.load() == kArenaSet) UnsubscribeSoundBridge();
  g_SoundSetKind = kNoSoundSet;
  g_GameSoundState = 0;
}

// An open player is closed first whatever load says, so a call with load true can also change the
// rate. The new player reaches g_lpCDBuf only after Open succeeds; until then the pointer is null
// and ticks skip it.
bool LoadCDBuffer(bool load, std::uint32_t sample_rate) {
  std::lock_guard lock(core::g_SoundLock);
  if (g_lpCDBuf) {
    g_lpCDBuf->Close();
    delete g_lpCDBuf;
    g_lpCDBuf = nullptr;
  }
  if (!load) return true;
  if (!g_SoundDevice || !g_IoService) return false;
  auto* player = new tympan::CdStreamPlayer(*g_SoundDevice, *g_IoService);
  tympan::StreamFormat format;
  format.flags = 0xC8;
  format.channels = 2;
  format.rate = sample_rate;
  format.bits = 16;
  // At 4 bytes a frame (2 channels of 16 bits) the ring holds 131072 frames, about 3 seconds at
  // 44100 Hz.
  format.ring_bytes = 524288;
  if (player->Open(format) != 0) {
    platform::LogF("sound: the music stream does not open");
    delete player;
    // The first failure's reason stays: a set without renderers fails here too.
    if (g_SoundError.load() == kSoundOk) g_SoundError = kSoundNoStreamPlayer;
    return false;
  }
  player->ready = 1;
  g_lpCDBuf = player;
  return true;
}

bool LoadClipPlayer(bool load) {
  std::lock_guard lock(core::g_SoundLock);
  if (!load && g_lpClipPlr) g_lpClipPlr->ReleaseAll();
  return true;
}

std::filesystem::path LocateDataDir(const std::string& path, const std::string& file_name) {
  // The data-file locator finds the file (under either root, in any case); the
  // folder is kept as a data name, which the file layer resolves the same way.
  std::string resolved;
  // Only the success of the lookup counts: the resolved path is dropped and the result is built
  // from the name as given.
  if (!core::DataFileLocator::ResolvePath(path.c_str(), resolved)) return {};
  std::string name = path;
  // Slashes are unified before parent_path, which does not split at a backslash on every platform.
  for (char& c : name)
    if (c == '\\') c = '/';
  if (file_name.empty()) return name;
  return std::filesystem::path(name).parent_path();
}

std::filesystem::path JoinPath(const std::string& name, const std::filesystem::path& directory) {
  return directory.empty() ? std::filesystem::path(name) : directory / name;
}

platform::CaptureSink* SoundCaptureSink() { return g_capture; }

}  // namespace sound
