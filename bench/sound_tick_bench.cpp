// What one 16 ms sound tick costs with the arena's set loaded and 10 effects
// playing (SoundTimerTick: the ticks, the sound wheel, the effect player, the
// file service's conversions and the device update), against the capture
// sink's mix of the same tick's audio (353 frames at 22050 Hz) in the same run.
// Goals: the tick's p50 at most 0.5 and its p99 at most 2 of the mix's.
// Each benchmark reports p50_us and p99_us counters over its iterations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "core/block_heap.h"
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

}  // namespace
}  // namespace sound
