// What one 16 ms sound tick costs with the arena's set loaded and 10 effects
// playing (SoundTimerTick: the ticks, the sound wheel, the effect player, the
// file service's conversions and the device update), against the capture
// sink's mix of the same tick's audio (353 frames at 22050 Hz) in the same run.
// Goals: the tick's p50 at most 0.5 and its p99 at most 2 of the mix's.
// Each benchmark reports p50_us and p99_us counters over its iterations. The same
// pair on the built default data with everything a match plays at once is in
// bench_sound_data_bench.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/block_heap.h"
#include "core/core_file.h"
#include "core/timer_wheel.h"
#include "platform/sound/audio_sink.h"
#include "sound/sound_dispatcher.h"
#include "sound/sound_manager.h"
#include "support/recording_backend.h"
#include "tick_percentiles.h"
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

template <class Work>
void Timed(benchmark::State& state, Work work) {
  bench::TimedSteps(state, [&](auto timed) { timed(work); });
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
