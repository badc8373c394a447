// The streaming players' costs, each against a baseline in the same run:
// - a tick's streaming work (CdStreamPlayer::Service and ClipPlayerManager::Service,
//   one music stream and two streamed clips; BM_StreamServiceTick) against the
//   capture sink's mix of the same tick (353 frames; BM_StreamMixTick): p99 at most 1;
// - how long a 250 KB PCM clip's load holds the sound lock (BM_ClipLoadLockHold; the
//   16 ms tick waits meanwhile) against one read of the same file (BM_ClipFileRead):
//   p99 at most 2;
// - one refill read of the music stream (a chunk of 32 KiB at the ring's format
//   through the file service; BM_RefillRead) against a plain read of the same bytes
//   (BM_PlainChunkRead): at most 1.5.
// Each timed benchmark reports p50_us and p99_us over its iterations.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/core_file.h"
#include "core/data_files.h"
#include "core/sound_lock.h"
#include "core/timer_wheel.h"
#include "platform/sound/audio_sink.h"
#include "platform/sound/wave_file_writer.h"
#include "tick_percentiles.h"
#include "tympan/cd_stream_player.h"
#include "tympan/clip_player.h"
#include "tympan/io_request.h"
#include "tympan/io_service.h"
#include "tympan/sound_device.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kRingChunk = 32768;  // 22050 Hz stereo 16-bit: 8 x 4096

// A tone that never repeats exactly, so no block of it is silent or alike.
std::vector<std::uint8_t> Tone(std::uint32_t rate, std::uint16_t channels, double seconds) {
  const auto frames = static_cast<std::uint32_t>(rate * seconds);
  std::vector<std::uint8_t> pcm;
  pcm.reserve(static_cast<std::size_t>(frames) * channels * 2);
  for (std::uint32_t i = 0; i < frames; ++i) {
    for (std::uint16_t c = 0; c < channels; ++c) {
      const auto v = static_cast<std::int16_t>(std::lround(9000.0 * std::sin(2 * M_PI * (220.0 * (c + 1)) * i / rate)));
      pcm.push_back(static_cast<std::uint8_t>(v & 0xFF));
      pcm.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
  }
  return pcm;
}

// The files, written once per process into a folder of the temporary directory.
const fs::path& Folder() {
  static const fs::path folder = [] {
    const fs::path dir = fs::temp_directory_path() / "glacier_tympan_stream_bench";
    fs::create_directories(dir);
    platform::WriteWaveFile((dir / "music.wav").string(), platform::PcmFormat(22050, 2, 16), Tone(22050, 2, 30.0));
    // Two compressed clips longer than their rings: they stream. Each format's one
    // conversion belongs to its own clip.
    platform::WriteWaveFile((dir / "clip_ima.wav").string(), platform::PcmFormat(22050, 2, 16), Tone(22050, 2, 20.0),
                            platform::WaveEncoding::kImaAdpcm);
    platform::WriteWaveFile((dir / "clip_ms.wav").string(), platform::PcmFormat(22050, 2, 16), Tone(22050, 2, 20.0),
                            platform::WaveEncoding::kMsAdpcm);
    // 250 KB of PCM: 22050 Hz mono 16-bit for 5.67 s.
    platform::WriteWaveFile((dir / "clip_250k.wav").string(), platform::PcmFormat(22050, 1, 16),
                            Tone(22050, 1, 250000.0 / 44100.0));
    return dir;
  }();
  return folder;
}
// The files are opened by data name, under the folder as the data root.
std::string Path(const char* name) { return name; }

// The device on the capture sink, the file service on its thread under the sound
// lock, the clip manager and the stream player on the ring's format.
struct Rig {
  Rig() {
    core::DataFileLocator::RecordStartup(Folder().string(), "");
    core::InitFileSystem();
    auto sink = std::make_unique<platform::CaptureSink>();
    capture = sink.get();
    device.Init(0, std::move(sink));
    std::lock_guard lock(core::g_SoundLock);
    device.ApplyOutputFormat(tympan::OutputFormatRecord{}, "bench");
    io.Start(&core::g_SoundLock);
    clips = std::make_unique<tympan::ClipPlayerManager>(device, io);
    stream = std::make_unique<tympan::CdStreamPlayer>(device, io);
    ok = stream->Open(tympan::StreamFormat{}) == 0;
    stream->ready = 1;
  }
  ~Rig() {
    {
      std::lock_guard lock(core::g_SoundLock);
      for (tympan::ClipVoice*& c : streamed) clips->ReleaseClip(&c);
    }
    io.Stop();
    std::lock_guard lock(core::g_SoundLock);
    stream.reset();
    clips.reset();
    device.Release();
    core::ShutdownFileSystem();
  }
  // The music and the two streamed clips, started again when one has ended.
  void KeepPlaying() {
    std::lock_guard lock(core::g_SoundLock);
    if (!music_on) music_on = stream->Play(Path("music.wav"), &OnStream, this) == 0;
    const char* names[] = {"clip_ima.wav", "clip_ms.wav"};
    for (int i = 0; i < 2; ++i) {
      if (streamed[i] && clips->IsClipPlaying(streamed[i])) continue;
      if (streamed[i]) clips->ReleaseClip(&streamed[i]);
      tympan::IoRequest request;
      request.name = Path(names[i]);
      if (clips->CreateClip(&request, &streamed[i], 0) == 0 && streamed[i]) clips->PlayClip(streamed[i], 0);
    }
  }
  static void OnStream(std::uint32_t code, void* self) {
    if (code == tympan::kStreamClosed) static_cast<Rig*>(self)->music_on = false;
  }
  void Service() {
    std::lock_guard lock(core::g_SoundLock);
    stream->Service();
    clips->Service();
  }
  // The rest of a tick: the file thread caught up, the device, the tick's audio.
  void Finish() {
    io.Flush();
    {
      std::lock_guard lock(core::g_SoundLock);
      device.Update();
    }
  }

  tympan::SoundDevice device;
  tympan::IoService io;
  platform::CaptureSink* capture = nullptr;
  std::unique_ptr<tympan::ClipPlayerManager> clips;
  std::unique_ptr<tympan::CdStreamPlayer> stream;
  tympan::ClipVoice* streamed[2] = {};
  bool music_on = false;
  bool ok = false;
};

void StreamTicks(benchmark::State& state, bool time_service) {
  Rig rig;
  if (!rig.ok) return state.SkipWithError("the stream player does not open");
  rig.KeepPlaying();
  int tick = 0;
  bench::TimedSteps(state, [&](auto timed) {
    if (time_service) {
      timed([&] { rig.Service(); });
      rig.Finish();
      benchmark::DoNotOptimize(rig.capture->Render(353));
    } else {
      rig.Service();
      rig.Finish();
      timed([&] { benchmark::DoNotOptimize(rig.capture->Render(353)); });
    }
    if (++tick % 64 == 0) rig.KeepPlaying();
  });
  std::lock_guard lock(core::g_SoundLock);
  state.counters["streams"] = (rig.music_on ? 1 : 0) + (rig.streamed[0] && rig.clips->IsClipPlaying(rig.streamed[0])) +
                              (rig.streamed[1] && rig.clips->IsClipPlaying(rig.streamed[1]));
}
void BM_StreamServiceTick(benchmark::State& state) { StreamTicks(state, true); }
BENCHMARK(BM_StreamServiceTick)->UseManualTime()->Iterations(4000)->Unit(benchmark::kMicrosecond);
void BM_StreamMixTick(benchmark::State& state) { StreamTicks(state, false); }
BENCHMARK(BM_StreamMixTick)->UseManualTime()->Iterations(4000)->Unit(benchmark::kMicrosecond);

void BM_ClipLoadLockHold(benchmark::State& state) {
  Rig rig;
  const std::string path = Path("clip_250k.wav");
  bench::TimedSteps(state, [&](auto timed) {
    tympan::ClipVoice* clip = nullptr;
    tympan::IoRequest request;
    request.name = path;
    // A load at once runs the file thread's load step here, under the lock it holds.
    timed([&] {
      std::lock_guard lock(core::g_SoundLock);
      rig.clips->CreateClip(&request, &clip, 0);
    });
    std::lock_guard lock(core::g_SoundLock);
    if (!clip) return state.SkipWithError("the clip does not load");
    rig.clips->ReleaseClip(&clip);
  });
}
BENCHMARK(BM_ClipLoadLockHold)->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond);

void BM_ClipFileRead(benchmark::State& state) {
  const std::string path = (Folder() / "clip_250k.wav").string();
  bench::TimedSteps(state, [&](auto timed) {
    timed([&] {
      std::ifstream in(path, std::ios::binary);
      const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
      benchmark::DoNotOptimize(bytes.data());
    });
  });
}
BENCHMARK(BM_ClipFileRead)->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond);

void BM_RefillRead(benchmark::State& state) {
  Rig rig;
  std::vector<std::uint8_t> block(kRingChunk);
  tympan::IoRequest wave;
  const auto open = [&] {
    wave = tympan::IoRequest{};
    wave.operation = tympan::kIoWaveNone;
    wave.name = Path("music.wav");
    platform::WaveFormat format;
    return rig.io.OpenWave(&wave, &format) == 0;
  };
  if (!open()) return state.SkipWithError("the music does not open");
  for (auto _ : state) {
    wave.operation = tympan::kIoWaveRead;
    wave.mode = 0;
    wave.buffer = block.data();
    wave.count = kRingChunk;
    rig.io.ReadWave(&wave);
    if ((wave.operation & tympan::kIoShortRead) != 0) {
      state.PauseTiming();
      rig.io.CloseWave(&wave);
      open();
      state.ResumeTiming();
    }
  }
  rig.io.CloseWave(&wave);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kRingChunk);
}
BENCHMARK(BM_RefillRead)->Unit(benchmark::kMicrosecond);

void BM_PlainChunkRead(benchmark::State& state) {
  std::vector<char> block(kRingChunk);
  std::FILE* f = std::fopen((Folder() / "music.wav").c_str(), "rb");
  if (!f) return state.SkipWithError("the music does not open");
  std::fseek(f, 44, SEEK_SET);
  for (auto _ : state) {
    if (std::fread(block.data(), 1, block.size(), f) < block.size()) {
      state.PauseTiming();
      std::fseek(f, 44, SEEK_SET);
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(block.data());
  }
  std::fclose(f);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kRingChunk);
}
BENCHMARK(BM_PlainChunkRead)->Unit(benchmark::kMicrosecond);

}  // namespace
