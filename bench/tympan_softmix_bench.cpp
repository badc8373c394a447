// What the software mixer costs: the 32-voice set of the device's own mix
// benchmark (8- and 16-bit, mono and stereo, played at 0.5 to 2 times the
// output rate) mixed by SoundMixer::Update into 22050 Hz stereo, one 512-frame
// block per update. The timed figure is the update alone.
//
// Two baselines are timed in the same run:
// - a plain memcpy of each voice's share of a block (32 x 2048 bytes):
//   "over_memcpy" is mixer time / copy time (goal: at most 40);
// - the device's per-buffer mix of the same 32 buffers into the same 512 frames
//   (SoundOutput::RenderFrames through the capture sink): "over_device_mix" is
//   mixer time / device time (goal: at most 1, so the diagnostic path never
//   costs more than the normal one).
// "voice_blocks_per_s" is voice-blocks mixed per second, for information.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/sound/audio_sink.h"
#include "platform/sound/sound_output.h"
#include "tympan/sound_device.h"
#include "tympan/sound_mixer.h"
#include "tympan/sound_voice.h"

namespace tympan {
namespace {

constexpr std::size_t kBlock = 512;
constexpr int kVoices = 32;
constexpr std::size_t kShareBytes = 2048;

std::int32_t SoftMixerYes(std::uint32_t question, std::uint32_t) { return question == kAudioOptionSoftwareMixer; }

struct Voice {
  platform::WaveFormat format;
  double speed = 1.0;
  int volume = 0;  // hundredths of a dB, for the device's buffers
  int pan = 0;
};

// The set: voice k is 16-bit when k % 4 < 2, stereo when k is odd, and plays at
// 0.5 + 1.5 k / 31 times its rate; one second of bytes each, looping.
std::vector<Voice> TheSet() {
  std::vector<Voice> set;
  for (int k = 0; k < kVoices; ++k) {
    Voice v;
    v.format = platform::PcmFormat(22050, static_cast<std::uint16_t>(1 + k % 2),
                                   static_cast<std::uint16_t>(k % 4 < 2 ? 16 : 8));
    v.speed = 0.5 + 1.5 * k / 31.0;
    v.volume = -100 * (k % 8);
    v.pan = -5000 + 300 * k;
    set.push_back(v);
  }
  return set;
}

void Fill(platform::SoundBuffer* buffer, int k) {
  void* region = nullptr;
  std::uint32_t bytes = 0;
  buffer->Lock(0, 0, &region, &bytes, nullptr, nullptr, platform::kLockEntireBuffer);
  auto* p = static_cast<std::uint8_t*>(region);
  for (std::uint32_t b = 0; b < bytes; ++b) p[b] = static_cast<std::uint8_t>(b * 37 + k);
  buffer->Unlock(region, bytes, nullptr, 0);
}

void BM_SoftMix(benchmark::State& state) {
  const std::vector<Voice> set = TheSet();
  using Clock = std::chrono::steady_clock;

  // The mixer on a device of its own.
  const AudioOptionHook previous = SetAudioOptionHook(&SoftMixerYes);
  SoundDevice device;
  auto sink = std::make_unique<platform::CaptureSink>();
  platform::CaptureSink* capture = sink.get();
  device.Init(0, std::move(sink));
  device.ApplyOutputFormat(OutputFormatRecord{}, "bench");
  auto* mixer = dynamic_cast<SoundMixer*>(device.general_renderer);
  if (!mixer) {
    state.SkipWithError("no software mixer");
    SetAudioOptionHook(previous);
    return;
  }
  std::vector<std::unique_ptr<SoundVoice>> voices;
  for (int k = 0; k < kVoices; ++k) {
    const Voice& v = set[k];
    platform::SoundBuffer* buffer = nullptr;
    device.output()->CreateSoundBuffer({0xE8, 22050u * v.format.block_align, v.format}, &buffer);
    Fill(buffer, k);
    auto voice = std::make_unique<SoundVoice>();
    voice->sound_buffer = buffer;
    voice->format = &set[k].format;
    voice->data_size = 22050u * v.format.block_align;
    voice->base_frequency = static_cast<std::uint32_t>(22050 * v.speed);
    voice->loop = 1;
    voice->flags = kVoiceKept;
    voice->SetVolumePan(static_cast<std::uint16_t>(65535 - 4000 * (k % 8)), static_cast<std::int8_t>(-100 + 6 * k));
    mixer->StartVoice(voice.get());
    voices.push_back(std::move(voice));
  }

  // The device's own mix of the same set.
  auto device_sink = std::make_unique<platform::CaptureSink>();
  platform::CaptureSink* device_capture = device_sink.get();
  auto output = platform::SoundOutput::Create(std::move(device_sink));
  for (int k = 0; k < kVoices; ++k) {
    const Voice& v = set[k];
    platform::SoundBuffer* buffer = nullptr;
    output->CreateSoundBuffer({0xE8, 22050u * v.format.block_align, v.format}, &buffer);
    Fill(buffer, k);
    buffer->SetFrequency(static_cast<std::uint32_t>(22050 * v.speed));
    buffer->SetVolume(v.volume);
    buffer->SetPan(v.pan);
    buffer->Play(platform::kPlayLooping);
  }

  // The copy's sources and target.
  std::vector<std::vector<std::uint8_t>> sources(kVoices, std::vector<std::uint8_t>(22050 * 4));
  for (int k = 0; k < kVoices; ++k)
    for (std::size_t b = 0; b < sources[k].size(); ++b) sources[k][b] = static_cast<std::uint8_t>(b * 37 + k);
  std::vector<std::uint8_t> target(kVoices * kShareBytes);
  std::size_t at = 0;

  double mix_seconds = 0, copy_seconds = 0, device_seconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    mixer->Update();
    const auto t1 = Clock::now();
    for (int k = 0; k < kVoices; ++k) std::memcpy(target.data() + k * kShareBytes, sources[k].data() + at, kShareBytes);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(device_capture->Render(kBlock));
    const auto t3 = Clock::now();
    at = (at + kShareBytes) % (sources[0].size() - kShareBytes);
    // The mixer's block is heard, so its next update has room for one more.
    benchmark::DoNotOptimize(capture->Render(kBlock));
    const double mix = std::chrono::duration<double>(t1 - t0).count();
    mix_seconds += mix;
    copy_seconds += std::chrono::duration<double>(t2 - t1).count();
    device_seconds += std::chrono::duration<double>(t3 - t2).count();
    state.SetIterationTime(mix);
  }
  if (mix_seconds > 0 && copy_seconds > 0 && device_seconds > 0) {
    state.counters["voice_blocks_per_s"] = static_cast<double>(state.iterations()) * kVoices / mix_seconds;
    state.counters["over_memcpy"] = mix_seconds / copy_seconds;
    state.counters["over_device_mix"] = mix_seconds / device_seconds;
  }
  for (auto& voice : voices) mixer->StopVoice(voice.get());
  device.Release();
  SetAudioOptionHook(previous);
}
BENCHMARK(BM_SoftMix)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tympan
