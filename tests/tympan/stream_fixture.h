#pragma once
// The real device on the capture sink with a running file thread under the
// sound lock, WAVE fixtures written by WriteWaveFile into the test's scratch
// folder and served from memory, and the 16 ms tick as the sound manager runs
// it: the players' service, then the device, then that tick's audio.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "core/sound_lock.h"
#include "core/timer_wheel.h"
#include "platform/sound/wave_file_writer.h"
#include "sound_set_fixture.h"
#include "support/scratch_dir.h"
#include "tympan/audio_service.h"
#include "tympan/io_service.h"

namespace tympan::testing {

// A tone whose every frame differs from its neighbours, so a slip shows.
inline std::vector<std::uint8_t> Tone(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits, double seconds) {
  const auto frames = static_cast<std::uint32_t>(rate * seconds);
  std::vector<std::uint8_t> pcm;
  for (std::uint32_t i = 0; i < frames; ++i) {
    for (std::uint16_t c = 0; c < channels; ++c) {
      const double hz = 300.0 * (c + 1) + (i % 7000) * 0.03;
      const double s = std::sin(2 * M_PI * hz * i / rate);
      if (bits == 8) {
        pcm.push_back(static_cast<std::uint8_t>(128 + std::lround(100 * s)));
      } else {
        const auto v = static_cast<std::int16_t>(std::lround(12000.0 * s) | 1);  // never silent
        pcm.push_back(static_cast<std::uint8_t>(v & 0xFF));
        pcm.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
      }
    }
  }
  return pcm;
}

class StreamTest : public SoundSetTest {
 protected:
  void SetUp() override {
    SoundSetTest::SetUp();
    PutOutputFormat();
    ASSERT_EQ(LoadFile("qsgio.wap"), 0);
    ASSERT_EQ(io.Start(&core::g_SoundLock), 0);
  }
  void TearDown() override {
    while (core::g_SoundLock.HeldDepth() > 0) core::g_SoundLock.unlock();
    io.Stop();
    SoundSetTest::TearDown();
  }

  // Writes a WAVE and serves it under its name; returns the path on disk.
  std::string PutWave(const std::string& name, const std::vector<std::uint8_t>& pcm, const platform::WaveFormat& format,
                      platform::WaveEncoding encoding = platform::WaveEncoding::kPcm) {
    const std::string path = (scratch / name).string();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::string error;
    EXPECT_TRUE(platform::WriteWaveFile(path, format, pcm, encoding, &error)) << error;
    std::ifstream in(path, std::ios::binary);
    backend.files[name] = std::string(std::istreambuf_iterator<char>(in), {});
    return path;
  }

  // One sound tick: the players' service under the sound lock, the device, the
  // file thread's work caught up, then the tick's audio appended to out.
  void Tick(std::vector<AudioService*> players) {
    {
      std::lock_guard lock(core::g_SoundLock);
      for (AudioService* p : players) p->Service();
      device.Update();
    }
    io.Flush();
    const auto block = capture->Render(353);
    out.insert(out.end(), block.begin(), block.end());
  }

  support::ScratchDir scratch;
  IoService io;
  std::vector<std::uint8_t> out;  // the captured 22050 Hz stereo output
};

}  // namespace tympan::testing
