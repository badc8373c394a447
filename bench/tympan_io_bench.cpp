// What the sound-file service costs: one background conversion step (one second of
// 22050 Hz mono ADPCM, goal under 0.5 ms, as it runs inside a 16 ms tick holding
// the sound lock), reading a 10 MB PCM WAVE against one plain read of the same
// bytes (goal: at most 1.2 times), and the queue round trip of a 32 KiB read.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <vector>

#include "core/core_file.h"
#include "core/sound_lock.h"
#include "platform/sound/wave_file_writer.h"
#include "run_folder.h"
#include "support/recording_backend.h"
#include "tympan/acm_converter.h"
#include "tympan/io_service.h"

namespace tympan {
namespace {

std::string WaveBytes(double seconds, std::uint32_t rate, platform::WaveEncoding encoding) {
  const auto frames = static_cast<std::uint32_t>(seconds * rate);
  std::vector<std::uint8_t> pcm(std::size_t{frames} * 2);
  for (std::uint32_t i = 0; i < frames; ++i) {
    const auto v = static_cast<std::int16_t>(std::lround(9000.0 * std::sin(i * 0.05)));
    pcm[2 * i] = static_cast<std::uint8_t>(v & 0xFF);
    pcm[2 * i + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
  }
  const bench::RunFolder folder("tympan_io_bench");
  const auto path = folder.path() / "a.wav";
  platform::WriteWaveFile(path.string(), platform::PcmFormat(rate, 1, 16), pcm, encoding);
  std::ifstream in(path, std::ios::binary);
  return std::string{std::istreambuf_iterator<char>(in), {}};
}

struct Files {
  support::RecordingBackend backend;
  Files() { core::InitFileSystem(&backend); }
  ~Files() { core::ShutdownFileSystem(); }
};

void BM_ConvertNextStep(benchmark::State& state) {
  Files files;
  const bool ms = state.range(0) != 0;
  const auto encoding = ms ? platform::WaveEncoding::kMsAdpcm : platform::WaveEncoding::kImaAdpcm;
  // Longer than the first part a read converts at once (1 MiB of Microsoft ADPCM, about
  // 94 s here; 256 KiB of IMA ADPCM, about 23 s), so background steps follow it.
  files.backend.files["a.wav"] = WaveBytes(ms ? 120 : 30, 22050, encoding);
  IoService service;
  std::vector<std::uint8_t> out;
  std::optional<IoRequest> request;
  AcmConversion* conversion = nullptr;
  // Opens the file and reads it with the first part converted, leaving the rest to
  // the background steps.
  auto start = [&] {
    request.emplace();
    request->name = "a.wav";
    platform::WaveFormat format;
    service.OpenWave(&*request, &format);
    out.resize(request->count);
    request->buffer = out.data();
    request->stream_flags = kStreamDrivesConversion;
    service.ReadWave(&*request);
    conversion = request->conversion;
  };
  auto finish = [&] {
    request->stream_flags = 0;
    conversion->converted = conversion->source_total;
    service.CloseWave(&*request);
    conversion = nullptr;
  };
  // Each iteration times one step; a run whose steps are used up is closed and the
  // next one opened outside the timing.
  for (auto _ : state) {
    if (!conversion || conversion->converted >= conversion->source_total) {
      state.PauseTiming();
      if (conversion) finish();
      start();
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(conversion->ConvertNext());
  }
  if (conversion) finish();
  state.SetLabel(ms ? "Microsoft ADPCM" : "IMA ADPCM");
}
BENCHMARK(BM_ConvertNextStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ReadPcmWave(benchmark::State& state) {
  Files files;
  files.backend.files["big.wav"] = WaveBytes(10.0 * 1024 * 1024 / 2 / 22050, 22050, platform::WaveEncoding::kPcm);
  IoService service;
  std::vector<std::uint8_t> out(files.backend.files["big.wav"].size());
  for (auto _ : state) {
    if (state.range(0)) {
      IoRequest r;
      r.name = "big.wav";
      platform::WaveFormat format;
      service.OpenWave(&r, &format);
      r.buffer = out.data();
      service.ReadWave(&r);
      service.CloseWave(&r);
    } else {
      void* f = files.backend.Open("big.wav");
      files.backend.ReadAt(f, 0, out.data(), out.size());
      files.backend.Close(f);
    }
  }
  state.SetLabel(state.range(0) ? "OpenWave + ReadWave" : "one read of the same bytes");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_ReadPcmWave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

struct RoundTrip : IoRequest {
  std::mutex mutex;
  std::condition_variable seen;
  bool done = false;
};

void RoundTripCallback(std::uint32_t, IoRequest* request) {
  auto* r = static_cast<RoundTrip*>(request);
  std::lock_guard lock(r->mutex);
  r->done = true;
  r->seen.notify_one();
}

void BM_QueueRoundTrip(benchmark::State& state) {
  Files files;
  files.backend.files["a.bin"] = std::string(32768, 'a');
  core::SoundLock lock;
  IoService service;
  service.Start(&lock);
  RoundTrip r;
  r.name = "a.bin";
  service.Open(&r);  // mode 0: at once
  std::vector<std::uint8_t> buffer(32768);
  std::vector<double> micros;
  for (auto _ : state) {
    r.operation = kIoRead | kIoSeekAbsolute;
    r.mode = 1;
    r.position = 0;
    r.buffer = buffer.data();
    r.count = 32768;
    r.callback = RoundTripCallback;
    r.done = false;
    const auto start = std::chrono::steady_clock::now();
    service.Read(&r);
    std::unique_lock wait(r.mutex);
    r.seen.wait(wait, [&] { return r.done; });
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  r.mode = 0;
  service.Close(&r);
  service.Stop();
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  }
}
BENCHMARK(BM_QueueRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tympan
