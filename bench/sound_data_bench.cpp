// What loading the default arena sound set costs: event 51 with 2, from the request
// to the set being ready (the arena bank, the crowd's cue file, the speech archives,
// the music and rink players; BM_ArenaSetLoad), against one plain read of the same
// files' bytes (BM_ArenaSetBytes) in the same run. Goal: at most 3.
// The speech cache for a match's two teams is timed by bench_sound_speech_bench
// (BM_BuildGameCache); the tick with everything playing on this data by
// bench_sound_tick_bench (BM_SoundTimerTickFullScenario).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/data_files.h"
#include "default_sound_rig.h"
#include "sound/announcer.h"
#include "sound/sound_dispatcher.h"
#include "tympan/sound_device.h"

namespace {

void BM_ArenaSetLoad(benchmark::State& state) {
  bench::DefaultSoundRig rig;
  if (!rig.ok) {
    state.SkipWithError("no sound manager");
    return;
  }
  for (auto _ : state) {
    if (!rig.LoadArena()) {
      state.SkipWithError("the arena set does not load");
      return;
    }
    state.PauseTiming();
    sound::DispatchSoundEvent(52);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ArenaSetLoad)->Unit(benchmark::kMillisecond);

// The baseline: every file the arena load opens, read whole once.
void BM_ArenaSetBytes(benchmark::State& state) {
  core::DataFileLocator::RecordStartup(GLACIER_DATA_DIR, "");
  const std::string bank = tympan::SoundDevice::BankFileName(sound::kDefaultBankSet, 0);
  std::vector<std::string> paths;
  for (const std::string& name : {std::string("sound\\arena22kLtym\\qsgio.wap"), "sound\\arena22kLtym\\" + bank,
                                  std::string("sound\\hockey.crd"), std::string("sound\\qsann0.anc"),
                                  std::string("sound\\qscom0.anc")}) {
    std::string path;
    if (!core::DataFileLocator::ResolvePath(name.c_str(), path)) {
      state.SkipWithError(("missing " + name).c_str());
      return;
    }
    paths.push_back(path);
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& path : paths) {
      std::ifstream in(path, std::ios::binary | std::ios::ate);
      std::vector<char> data(static_cast<std::size_t>(in.tellg()));
      in.seekg(0);
      in.read(data.data(), static_cast<std::streamsize>(data.size()));
      benchmark::DoNotOptimize(data.data());
      bytes += data.size();
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_ArenaSetBytes)->Unit(benchmark::kMillisecond);

}  // namespace
