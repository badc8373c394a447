// What the sound device costs, each against a baseline of the same run:
// - loading a 6 MB bank of 100 samples (LoadBankSet, every sample into its
//   buffer through the buffer's staging copy) against one read of the same
//   file's bytes: goal at most 3 times;
// - one voice-controller tick with 32 playing voices (half of them fading,
//   eight with a stereo twin) against the output's mix of the same voices for
//   one tick of sound (353 frames): goal at most 0.25 of it.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/core_file.h"
#include "platform/sound/audio_sink.h"
#include "support/recording_backend.h"
#include "tymbank/sound_bank.h"
#include "tympan/effect_player.h"
#include "tympan/io_request.h"
#include "tympan/sound_device.h"
#include "tympan/sound_voice.h"
#include "tympan/voice_renderer.h"

namespace tympan {
namespace {

constexpr std::uint32_t kSet = 0x00FFFFFF;

std::string BankOf100Samples() {
  tymbank::LevelSpec level{0, {}};
  std::vector<tymbank::SampleData> data;
  std::string error;
  for (std::uint32_t id = 0; id < 100; ++id) {
    tymbank::SampleSpec spec;
    spec.id = id;
    spec.kind = tymbank::SourceKind::kTone;
    spec.hz = 200 + 10 * id;
    spec.ms = 1400;  // 60 KB at 22050 Hz, 16-bit mono
    level.samples.push_back(spec);
    data.emplace_back();
    tymbank::MakeSampleData(spec, 22050, "bench", &data.back(), &error);
  }
  const std::vector<std::uint8_t> bytes = tymbank::BuildBankFile(level, data);
  return std::string(bytes.begin(), bytes.end());
}

std::string OutputFormat() {
  const std::vector<std::uint8_t> bytes = tymbank::BuildOutputFormatFile(OutputFormatRecord{});
  return std::string(bytes.begin(), bytes.end());
}

// A device on the capture sink with the in-memory set loaded.
struct Rig {
  Rig() {
    backend.files["qsgio.wap"] = OutputFormat();
    backend.files[SoundDevice::BankFileName(kSet, 0)] = BankOf100Samples();
    core::InitFileSystem(&backend);
    auto sink = std::make_unique<platform::CaptureSink>();
    capture = sink.get();
    device.Init(0, std::move(sink));
    IoRequest request;
    request.name = "qsgio.wap";
    device.LoadSoundFile(&request);
  }
  ~Rig() {
    device.Release();
    core::ShutdownFileSystem();
  }
  support::RecordingBackend backend;
  SoundDevice device;
  platform::CaptureSink* capture = nullptr;
};

void BM_LoadBankSet(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) {
    rig.device.LoadBankSet(kSet, "");
    state.PauseTiming();
    rig.device.UnloadBanks(0);  // so the next round reads again
    rig.device.current_set = kNoBankSet;
    rig.backend.calls.clear();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rig.backend.files["K0ffffff.tym"].size()));
}
BENCHMARK(BM_LoadBankSet)->Unit(benchmark::kMillisecond);

// The baseline: the same file's bytes read once.
void BM_ReadBankBytes(benchmark::State& state) {
  Rig rig;
  const std::size_t size = rig.backend.files["K0ffffff.tym"].size();
  std::vector<std::uint8_t> bytes(size);
  for (auto _ : state) {
    void* file = rig.backend.Open("K0ffffff.tym");
    benchmark::DoNotOptimize(rig.backend.ReadAt(file, 0, bytes.data(), size));
    rig.backend.Close(file);
    rig.backend.calls.clear();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_ReadBankBytes)->Unit(benchmark::kMillisecond);

// 32 looping voices: every second one fading back and forth, eight with a twin.
struct Playing {
  explicit Playing(Rig& rig) : player(rig.device) {
    rig.device.LoadBankSet(kSet, "");
    for (std::uint32_t i = 0; i < 24; ++i) {
      SoundVoice* voice = player.CreateVoice(i);
      voice->loop = 1;
      voice->flags = kVoiceKept;
      voice->SetVolumePan(static_cast<std::uint16_t>(20000 + 1000 * i), static_cast<std::int8_t>(i * 10 - 120));
      if (i < 8) voice->stereo_spread = 5 + static_cast<std::int32_t>(i);
      player.PlayVoice(voice);
      voices.push_back(voice);
    }
    rig.device.Update();
  }
  void Fade() {
    for (std::size_t i = 0; i < voices.size(); i += 2)
      if (voices[i]->fade_steps == 0) voices[i]->FadeTo(voices[i]->volume > 30000 ? 10000 : 60000, 340);
  }
  EffectPlayer player;
  std::vector<SoundVoice*> voices;
};

void BM_ControllerUpdate32Voices(benchmark::State& state) {
  Rig rig;
  Playing playing(rig);
  for (auto _ : state) {
    playing.Fade();
    rig.device.Update();
  }
  state.counters["voices"] = static_cast<double>(rig.device.general_renderer->voices.Count());
}
BENCHMARK(BM_ControllerUpdate32Voices)->Unit(benchmark::kMicrosecond);

// The baseline: the output's mix of the same voices for one tick (353 frames).
void BM_MixOneTick32Voices(benchmark::State& state) {
  Rig rig;
  Playing playing(rig);
  for (auto _ : state) benchmark::DoNotOptimize(rig.capture->Render(353));
}
BENCHMARK(BM_MixOneTick32Voices)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tympan
