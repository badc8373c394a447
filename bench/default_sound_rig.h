#pragma once
// The sound manager on the capture sink with a manual timer, over the built default
// data (the data root), with the game's default options: the benchmarks that load
// and play the shipped sound set share it.
#include <string>

#include "core/block_heap.h"
#include "core/core_file.h"
#include "core/data_files.h"
#include "core/game_setup.h"
#include "core/timer_wheel.h"
#include "sound/sound_dispatcher.h"
#include "sound/sound_manager.h"

namespace bench {

struct DefaultSoundRig {
  DefaultSoundRig() {
    core::DataFileLocator::RecordStartup(GLACIER_DATA_DIR, "");
    core::InitFileSystem();
    core::InitCoreLibrary();
    core::InitTimerNodePool(40);
    core::g_SoundTimerWheel.Init();
    previous_setup = core::g_GameSetup;
    core::g_GameSetup = &setup;
    sound::SoundManagerOptions options;
    options.sink = sound::SoundSinkKind::kCapture;
    options.timer = sound::SoundTimerKind::kManual;
    ok = sound::InitSoundManager(options) == 0;
  }
  ~DefaultSoundRig() {
    sound::ShutdownSoundManager();
    core::g_GameSetup = previous_setup;
    core::DestroyTimerNodePool();
    core::DestroyCoreHeap();
    core::ShutdownFileSystem();
  }
  // Event 51 with 2: the arena's set, its crowd bank, speech, music, rink and fireworks.
  bool LoadArena() { return sound::DispatchSoundEvent(51, 2u) == 0 && sound::g_SoundSetReady.load() == 1; }

  core::GameSetup setup;
  core::GameSetup* previous_setup = nullptr;
  bool ok = false;
};

}  // namespace bench
