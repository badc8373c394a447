// What mixing costs: 32, 64 or 128 looping buffers (8- and 16-bit, mono and stereo,
// played at 0.5 to 2 times the output rate) mixed into 22050 Hz stereo, one
// 512-frame pass at a time, as SDL's audio callback asks for them.
// The timed figure is the mix pass alone. Against it the same run times a plain
// copy of the same bytes: every voice's source bytes of one pass copied into a
// scratch block and the pass's output bytes written once. "mix_over_copy" is
// mix time / copy time (for information: the mixer's resampling, volume and pan per
// sample against a vectorised copy of the bytes). Every time is the thread's CPU time,
// which a busy machine moves far less than the wall clock. "realtime_x" is how many
// times faster than real time the mix runs on one core (goal: at least 100 at 128
// voices; "meets_goal" is 1 when it does, at every voice count), "ns_per_frame" the mix
// cost of one output frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/sound/sound_output.h"

namespace platform {
namespace {

constexpr std::size_t kPass = 512;
constexpr double kOutputRate = 22050;
constexpr double kRealtimeGoal = 100;

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_Mix(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  auto sink = std::make_unique<CaptureSink>();
  CaptureSink* capture = sink.get();
  auto output = SoundOutput::Create(std::move(sink));
  // The copy's sources: each voice's bytes, and how many of them one pass reads.
  std::vector<std::vector<std::uint8_t>> sources;
  std::vector<std::size_t> pass_bytes;
  for (int i = 0; i < voices; ++i) {
    const int k = i % 32;
    const auto channels = static_cast<std::uint16_t>(1 + k % 2);
    const auto bits = static_cast<std::uint16_t>(k % 4 < 2 ? 16 : 8);
    const WaveFormat format = PcmFormat(22050, channels, bits);
    SoundBuffer* buffer = nullptr;
    output->CreateSoundBuffer({0xE8, 22050u * format.block_align, format}, &buffer);
    void* region = nullptr;
    std::uint32_t bytes = 0;
    buffer->Lock(0, 0, &region, &bytes, nullptr, nullptr, kLockEntireBuffer);
    auto* p = static_cast<std::uint8_t*>(region);
    for (std::uint32_t b = 0; b < bytes; ++b) p[b] = static_cast<std::uint8_t>(b * 37 + i);
    sources.emplace_back(p, p + bytes);
    buffer->Unlock(region, bytes, nullptr, 0);
    const double speed = 0.5 + 1.5 * k / 31.0;
    buffer->SetFrequency(static_cast<std::uint32_t>(22050 * speed));
    buffer->SetVolume(-100 * (k % 8));
    buffer->SetPan(-5000 + 300 * k);
    buffer->Play(kPlayLooping);
    pass_bytes.push_back(static_cast<std::size_t>(std::ceil(kPass * speed)) * format.block_align);
  }
  std::vector<std::uint8_t> scratch(*std::max_element(pass_bytes.begin(), pass_bytes.end()));
  std::vector<std::int16_t> out(kPass * 2);
  std::vector<std::size_t> at(sources.size(), 0);

  double mix_seconds = 0, copy_seconds = 0;
  for (auto _ : state) {
    const double t0 = ThreadCpuSeconds();
    benchmark::DoNotOptimize(capture->Render(kPass));
    const double t1 = ThreadCpuSeconds();
    for (std::size_t v = 0; v < sources.size(); ++v) {
      const std::vector<std::uint8_t>& src = sources[v];
      const std::size_t n = pass_bytes[v];
      for (std::size_t done = 0; done < n;) {  // looping, as the voice does
        const std::size_t run = std::min(n - done, src.size() - at[v]);
        std::memcpy(scratch.data() + done, src.data() + at[v], run);
        done += run;
        at[v] = (at[v] + run) % src.size();
      }
    }
    std::memset(out.data(), 0, out.size() * sizeof out[0]);
    benchmark::DoNotOptimize(scratch.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
    const double t2 = ThreadCpuSeconds();
    const double mix = t1 - t0;
    mix_seconds += mix;
    copy_seconds += t2 - t1;
    state.SetIterationTime(mix);
  }
  const double frames = static_cast<double>(state.iterations()) * kPass;
  if (mix_seconds > 0 && copy_seconds > 0) {
    state.counters["mix_over_copy"] = mix_seconds / copy_seconds;
    state.counters["ns_per_frame"] = mix_seconds * 1e9 / frames;
    const double realtime = frames / kOutputRate / mix_seconds;
    state.counters["realtime_x"] = realtime;
    state.counters["meets_goal"] = realtime >= kRealtimeGoal ? 1 : 0;
  }
}
BENCHMARK(BM_Mix)->Arg(32)->Arg(64)->Arg(128)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace platform
