// What mixing costs: 32 looping buffers (8- and 16-bit, mono and stereo, played at
// 0.5 to 2 times the output rate) mixed into 22050 Hz stereo, one 512-frame pass at
// a time, as SDL's audio callback asks for them. "ns_per_frame" is the cost of one
// output frame, "realtime_x" how many times faster than real time the mix runs
// (goal: at least 100, a pass well inside one 23 ms callback).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "platform/sound/sound_output.h"

namespace platform {
namespace {

void BM_Mix32Buffers(benchmark::State& state) {
  auto sink = std::make_unique<CaptureSink>();
  CaptureSink* capture = sink.get();
  auto output = SoundOutput::Create(std::move(sink));
  for (int i = 0; i < 32; ++i) {
    const auto channels = static_cast<std::uint16_t>(1 + i % 2);
    const auto bits = static_cast<std::uint16_t>(i % 4 < 2 ? 16 : 8);
    const WaveFormat format = PcmFormat(22050, channels, bits);
    SoundBuffer* buffer = nullptr;
    output->CreateSoundBuffer({0xE8, 22050u * format.block_align, format}, &buffer);
    void* region = nullptr;
    std::uint32_t bytes = 0;
    buffer->Lock(0, 0, &region, &bytes, nullptr, nullptr, kLockEntireBuffer);
    auto* p = static_cast<std::uint8_t*>(region);
    for (std::uint32_t b = 0; b < bytes; ++b) p[b] = static_cast<std::uint8_t>(b * 37 + i);
    buffer->Unlock(region, bytes, nullptr, 0);
    buffer->SetFrequency(static_cast<std::uint32_t>(22050 * (0.5 + 1.5 * i / 31.0)));
    buffer->SetVolume(-100 * (i % 8));
    buffer->SetPan(-5000 + 300 * i);
    buffer->Play(kPlayLooping);
  }
  constexpr std::size_t kPass = 512;
  for (auto _ : state) benchmark::DoNotOptimize(capture->Render(kPass));
  const double frames = static_cast<double>(state.iterations()) * kPass;
  state.counters["ns_per_frame"] =
      benchmark::Counter(frames * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["realtime_x"] = benchmark::Counter(frames / 22050.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mix32Buffers)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace platform
