// What loading the default arena sound set costs: event 51 with 2, from the request
// to the set being ready (the arena bank, the crowd's cue file, the speech archives,
// the music and rink players; BM_ArenaSetLoad), against one plain read of the same
// files' bytes (BM_ArenaSetBytes) in the same run. Goal: at most 3.
// The speech cache for a match's two teams alone is timed by bench_sound_speech_bench
// (BM_BuildGameCache).
// And one 16 ms sound tick on this data with everything a match plays at once
// (BM_SoundTimerTickFullScenario against BM_MixOneTickFullScenario, the capture
// sink's mix of the same tick): the crowd's ambience and four cues, the rink loops,
// a music track streaming, the announcer speaking and ten effects; both run the
// tick and the mix every iteration, so the streams keep flowing, and time one of
// the two. Goals: the tick's p50 at most 0.5 and its p99 at most 2 of the mix's
// (the p50_us and p99_us counters).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "core/data_files.h"
#include "core/evt_man.h"
#include "core/sound_lock.h"
#include "default_sound_rig.h"
#include "platform/sound/audio_sink.h"
#include "sound/announcer.h"
#include "sound/sound_components.h"
#include "sound/sound_dispatcher.h"
#include "sound/sound_manager.h"
#include "tick_percentiles.h"
#include "tympan/effect_player.h"
#include "tympan/sound_device.h"
#include "tympan/vivedaz.h"
#include "tympan/voice_renderer.h"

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

namespace sound {
namespace {

constexpr std::uint32_t kScenarioEffects = 10;

// The default arena set loaded and a period under way, everything playing.
class FullScenario {
 public:
  FullScenario() {
    if (!rig_.ok || !rig_.LoadArena()) return;
    DispatchSoundEvent(63);  // play starts: the crowd's ambience and the rink loops
    Start();
    ready_ = g_lpMusicPlayer != nullptr && g_lpVivEdaz != nullptr && g_lpAnnVoice != nullptr;
  }
  bool ready() const { return ready_; }
  // One 16 ms tick and its audio; every ten seconds the cues, effects, speech and music
  // that have ended start again.
  template <class Timed>
  void Step(bool time_tick, Timed&& timed) {
    platform::CaptureSink* capture = SoundCaptureSink();
    if (time_tick) {
      timed([] { SoundTimerTick(); });
      benchmark::DoNotOptimize(capture->Render(353));
    } else {
      SoundTimerTick();
      timed([capture] { benchmark::DoNotOptimize(capture->Render(353)); });
    }
    if (++ticks_ % 625 == 0) Start();
  }

 private:
  void Start() {
    // Four crowd cues: a big chance, a goal's roar, and a home check and a home
    // zone entry (side 0: events with flags 0).
    core::GameEvent home{};
    DispatchSoundEvent(94);
    DispatchSoundEvent(93);
    DispatchSoundEvent(185, SoundArg(&home));
    DispatchSoundEvent(193, SoundArg(&home));
    std::lock_guard lock(core::g_SoundLock);
    for (std::uint32_t i = 0; i < kScenarioEffects; ++i) g_lpEffectPlr->PlayWithVolume(kEffectRows[i].ids[0], 30000, 0);
    if (!g_lpMusicPlayer->IsPlaying()) g_lpMusicPlayer->Play(1, 0, true);
    if (g_lpAnnVoice->busy == 0) {
      const std::uint16_t ids[] = {6001, 4871, 6058, 6116};
      for (std::size_t i = 0; i < std::size(phrases_); ++i) {
        phrases_[i] = tympan::PhraseSlot{};
        phrases_[i].id = ids[i];
        phrases_[i].next = i + 1 < std::size(phrases_) ? &phrases_[i + 1] : nullptr;
      }
      g_lpVivEdaz->PlayPhrases(&phrases_[0], g_lpAnnVoice);
    }
  }

  bench::DefaultSoundRig rig_;
  tympan::PhraseSlot phrases_[4];
  std::uint32_t ticks_ = 0;
  bool ready_ = false;
};

void BM_SoundTimerTickFullScenario(benchmark::State& state) {
  FullScenario scenario;
  if (!scenario.ready()) {
    state.SkipWithError("the default arena set does not load");
    return;
  }
  bench::TimedSteps(state, [&](auto timed) { scenario.Step(true, timed); });
  state.counters["voices"] = static_cast<double>(g_SoundDevice->general_renderer->voices.Count());
}
BENCHMARK(BM_SoundTimerTickFullScenario)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_MixOneTickFullScenario(benchmark::State& state) {
  FullScenario scenario;
  if (!scenario.ready()) {
    state.SkipWithError("the default arena set does not load");
    return;
  }
  bench::TimedSteps(state, [&](auto timed) { scenario.Step(false, timed); });
}
BENCHMARK(BM_MixOneTickFullScenario)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sound
