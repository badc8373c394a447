// What the crowd costs on each 16 ms sound tick: the wave-bank player's Service
// with the ambience going and 8 cues running (each with two voices and a level
// change every second), against the voice controller's Update over the same
// voices, timed alternately in the same run. Goal: "service_over_update" (the
// ratio of the two medians) at most 1 — the crowd's bookkeeping must cost no
// more than the tick that runs its voices.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/core_file.h"
#include "core/runtime_rand.h"
#include "platform/sound/audio_sink.h"
#include "support/recording_backend.h"
#include "tymbank/sound_bank.h"
#include "tympan/crowd_cues.h"
#include "tympan/io_request.h"
#include "tympan/sound_device.h"
#include "tympan/voice_renderer.h"
#include "tympan/wave_bank_player.h"

namespace tympan {
namespace {

constexpr std::uint32_t kCues = 8;
constexpr std::uint32_t kSetId = 0x00FFFFFF;

tymbank::SampleSpec Loop(std::uint32_t id, std::uint32_t hz, std::uint32_t ms) {
  tymbank::SampleSpec spec;
  spec.id = id;
  spec.kind = tymbank::SourceKind::kTone;
  spec.hz = hz;
  spec.ms = ms;
  spec.loop = true;
  return spec;
}

std::string Bytes(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Samples 0-1 the ambience loops (8 s), 2-9 the cue sounds (3 s loops).
std::string SetBank() {
  tymbank::LevelSpec level{0, {}};
  level.samples.push_back(Loop(0, 180, 8000));
  level.samples.push_back(Loop(1, 220, 8000));
  for (std::uint32_t id = 2; id < 10; ++id) level.samples.push_back(Loop(id, 300 + 40 * id, 3000));
  std::vector<tymbank::SampleData> data(level.samples.size());
  std::string error;
  for (std::size_t i = 0; i < data.size(); ++i)
    tymbank::MakeSampleData(level.samples[i], 22050, "bench", &data[i], &error);
  return Bytes(tymbank::BuildBankFile(level, data));
}

// Slot 0 the ambience for every level (two variants); slots 1-8 a cue sound
// each. Cue 50 + k starts slots 1 + k and 1 + (k + 1) % 8, re-levels them every
// 60 ticks for a long while and ends far beyond any run.
CueBank CrowdBank() {
  CueBank bank;
  bank.ambience_volume.fill(40000);
  bank.slots.push_back({0, SoundSlot::kAmbienceLoop, 2, 0, WaveBankPlayer::kHighestLevel, 0});
  bank.variants = {0, 1};
  for (std::uint32_t k = 0; k < kCues; ++k) {
    bank.slots.push_back({0, 0, 1, 0, 0, 0});
    bank.variants.push_back(2 + k);
  }
  for (std::uint32_t k = 0; k < kCues; ++k) {
    const auto first = static_cast<std::uint32_t>(bank.events.size());
    bank.events.push_back({CueEvent::kStart, 1 + k, 0, 0, 0.8f, 0.1f});
    bank.events.push_back({CueEvent::kStart, 1 + (k + 1) % kCues, 0, 0, 0.6f, 0.1f});
    for (std::uint32_t t = 1; t <= 200; ++t)
      bank.events.push_back({CueEvent::kLevel, CueEvent::kNoTag, 60 * t, 30, t % 2 ? 0.5f : 0.9f, 0.0f});
    bank.events.push_back({CueEvent::kEnd, 0, 1000000, 0, 0.0f, 0.0f});
    bank.sequences.push_back({static_cast<std::uint32_t>(bank.events.size()) - first, 0, 0});
    bank.cues.push_back(k);
  }
  bank.Link();
  return bank;
}

struct Rig {
  Rig() {
    core::InitFileSystem(&backend);
    auto sink = std::make_unique<platform::CaptureSink>();
    capture = sink.get();
    device.Init(0, std::move(sink));
    OutputFormatRecord format;
    backend.files["qsgio.wap"] = Bytes(tymbank::BuildOutputFormatFile(format));
    backend.files[SoundDevice::BankFileName(kSetId, 0)] = SetBank();
    IoRequest request;
    request.operation = kIoOpen;
    request.name = "qsgio.wap";
    device.LoadSoundFile(&request);
    device.LoadBankSet(kSetId, "");
    core::RuntimeRand::ThisThread().Seed(7);
    std::string error;
    const std::vector<std::uint8_t> bytes = CrowdBank().Build();
    if (player.LoadBank(bytes, &error) != 0) throw std::runtime_error(error);
    player.Command(WaveBankPlayer::kSetAmbienceLevel, 8);
    player.Command(WaveBankPlayer::kAmbienceOn, 0);
    for (std::uint32_t k = 0; k < kCues; ++k) player.Command(WaveBankPlayer::kFirstCue + k, 0);
  }
  ~Rig() {
    player.Unload();
    device.Release();
    core::ShutdownFileSystem();
  }
  support::RecordingBackend backend;
  SoundDevice device;
  platform::CaptureSink* capture = nullptr;
  WaveBankPlayer player;
};

double Median(std::vector<double>& v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// The timed figure is the crowd's Service; each iteration also times the
// device's Update (which runs the voice controller) and mixes the tick's audio,
// so the voices advance as in the game.
void BM_CrowdServiceAgainstVoiceUpdate(benchmark::State& state) {
  Rig rig;
  using Clock = std::chrono::steady_clock;
  std::vector<double> service_ns, update_ns;
  service_ns.reserve(1 << 16);
  update_ns.reserve(1 << 16);
  for (auto _ : state) {
    const auto a = Clock::now();
    rig.player.Service();
    const auto b = Clock::now();
    rig.device.Update();
    const auto c = Clock::now();
    rig.capture->Render(353);
    const std::chrono::duration<double, std::nano> service = b - a, update = c - b;
    state.SetIterationTime(service.count() / 1e9);
    if (service_ns.size() < (1u << 20)) {
      service_ns.push_back(service.count());
      update_ns.push_back(update.count());
    }
  }
  const double service = Median(service_ns), update = Median(update_ns);
  state.counters["service_ns"] = service;
  state.counters["update_ns"] = update;
  state.counters["service_over_update"] = update > 0 ? service / update : 0;
  state.counters["cues"] = static_cast<double>(rig.player.running_cues());
  state.counters["voices"] = static_cast<double>(rig.device.general_renderer->voices.Count());
}
// 12,000 ticks (3 minutes and 12 seconds of sound): the span of the cues' level changes.
BENCHMARK(BM_CrowdServiceAgainstVoiceUpdate)
    ->UseManualTime()
    ->Iterations(12000)
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tympan
