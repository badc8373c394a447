// What one 16 ms sound tick costs with the arena's set loaded and 10 effects
// playing (SoundTimerTick: the ticks, the sound wheel, the effect player, the
// file service's conversions and the device update), against the capture
// sink's mix of the same tick's audio (353 frames at 22050 Hz) in the same run.
// Goals: the tick's p50 at most 0.5 and its p99 at most 2 of the mix's.
// The same pair on the built default data with everything a match plays at once
// (BM_SoundTimerTickFullScenario against BM_MixOneTickFullScenario): the crowd's
// ambience and four cues, the rink loops, a music track streaming, the announcer
// speaking and ten effects; both run the tick and the mix every iteration, so the
// streams keep flowing, and time one of the two. Same goals.
// Each benchmark reports p50_us and p99_us counters over its iterations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "core/block_heap.h"
#include "core/evt_man.h"
#include "core/sound_lock.h"
#include "default_sound_rig.h"
#include "sound/announcer.h"
#include "sound/sound_components.h"
#include "sound/sound_dispatcher.h"
#include "tympan/vivedaz.h"
#include "core/core_file.h"
#include "core/timer_wheel.h"
#include "platform/sound/audio_sink.h"
#include "sound/sound_manager.h"
#include "support/recording_backend.h"
#include "tymbank/sound_bank.h"
#include "tympan/effect_player.h"
#include "tympan/io_request.h"
#include "tympan/sound_device.h"
#include "tympan/voice_renderer.h"

namespace sound {
namespace {

constexpr std::uint32_t kEffects = 10;

std::string Bytes(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

// An arena-like set of 20 ten-second tones, in memory.
std::string Bank() {
  tymbank::LevelSpec level{0, {}};
  std::vector<tymbank::SampleData> data;
  std::string error;
  for (std::uint32_t id = 0; id < 20; ++id) {
    tymbank::SampleSpec spec;
    spec.id = id;
    spec.kind = tymbank::SourceKind::kTone;
    spec.hz = 200 + 25 * id;
    spec.ms = 10000;
    level.samples.push_back(spec);
    data.emplace_back();
    tymbank::MakeSampleData(spec, 22050, "bench", &data.back(), &error);
  }
  return Bytes(tymbank::BuildBankFile(level, data));
}

// The manager on the capture sink with a manual timer, the set loaded as the arena's.
struct Rig {
  Rig() {
    backend.files["qsgio.wap"] = Bytes(tymbank::BuildOutputFormatFile(tympan::OutputFormatRecord{}));
    backend.files[tympan::SoundDevice::BankFileName(kDefaultBankSet, 0)] = Bank();
    core::InitFileSystem(&backend);
    core::InitCoreLibrary();
    core::InitTimerNodePool(40);
    core::g_SoundTimerWheel.Init();
    SoundManagerOptions options;
    options.sink = SoundSinkKind::kCapture;
    options.timer = SoundTimerKind::kManual;
    InitSoundManager(options);
    LoadSoundSet(kDefaultBankSet, "");
    g_SoundSetKind = kArenaSet;
    g_SoundSetReady = 1;
    Refill();
  }
  ~Rig() {
    ShutdownSoundManager();
    core::DestroyTimerNodePool();
    core::DestroyCoreHeap();
    core::ShutdownFileSystem();
  }
  // Ten effects at once.
  void Refill() {
    for (std::uint32_t i = 0; i < kEffects; ++i) g_lpEffectPlr->PlayWithVolume(i, 30000, 0);
  }
  support::RecordingBackend backend;
};

void Percentiles(benchmark::State& state, std::vector<double>& us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["p50_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

template <class Work>
void Timed(benchmark::State& state, Work work) {
  std::vector<double> us;
  us.reserve(1 << 16);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count() / 1e6);
    if (us.size() < (1u << 20)) us.push_back(took.count());
  }
  Percentiles(state, us);
}

void BM_SoundTimerTick10Effects(benchmark::State& state) {
  // Nothing renders here, so the effects' play cursors stand and all ten keep playing.
  Rig rig;
  Timed(state, [] { SoundTimerTick(); });
  state.counters["voices"] = static_cast<double>(g_SoundDevice->general_renderer->voices.Count());
}
BENCHMARK(BM_SoundTimerTick10Effects)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The baseline: the capture sink mixing the same ten effects for one tick.
void BM_MixOneTick10Effects(benchmark::State& state) {
  Rig rig;
  platform::CaptureSink* capture = SoundCaptureSink();
  std::uint32_t n = 0;
  Timed(state, [&] {
    benchmark::DoNotOptimize(capture->Render(353));
    // The ten-second tones end after 625 ticks of sound: start them again.
    if (++n % 630 == 0) rig.Refill();
  });
}
BENCHMARK(BM_MixOneTick10Effects)->UseManualTime()->Unit(benchmark::kMicrosecond);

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
    for (std::uint32_t i = 0; i < kEffects; ++i) g_lpEffectPlr->PlayWithVolume(kEffectRows[i].ids[0], 30000, 0);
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

template <class Body>
void TimedSteps(benchmark::State& state, Body body) {
  std::vector<double> us;
  us.reserve(1 << 16);
  for (auto _ : state) {
    double took_us = 0;
    body([&](auto work) {
      const auto start = std::chrono::steady_clock::now();
      work();
      took_us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    });
    state.SetIterationTime(took_us / 1e6);
    if (us.size() < (1u << 20)) us.push_back(took_us);
  }
  Percentiles(state, us);
}

void BM_SoundTimerTickFullScenario(benchmark::State& state) {
  FullScenario scenario;
  if (!scenario.ready()) {
    state.SkipWithError("the default arena set does not load");
    return;
  }
  TimedSteps(state, [&](auto timed) { scenario.Step(true, timed); });
  state.counters["voices"] = static_cast<double>(g_SoundDevice->general_renderer->voices.Count());
}
BENCHMARK(BM_SoundTimerTickFullScenario)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_MixOneTickFullScenario(benchmark::State& state) {
  FullScenario scenario;
  if (!scenario.ready()) {
    state.SkipWithError("the default arena set does not load");
    return;
  }
  TimedSteps(state, [&](auto timed) { scenario.Step(false, timed); });
}
BENCHMARK(BM_MixOneTickFullScenario)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sound
