// The stream player on the capture sink with a running file thread: a long file
// through the ring bit for bit with its cues, the edge cases of playing,
// stopping and fading, files in another format, and a stop that must wait for a
// queued read while the sound lock is held twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "stream_fixture.h"
#include "tympan/cd_stream_player.h"
#include "tympan/cue_file.h"
#include "tympan/sound_voice.h"

namespace tympan {
namespace {

using testing::Tone;

struct Calls {
  std::vector<std::uint32_t> codes;
  std::vector<int> ticks;
  int tick = 0;
};

void Record(std::uint32_t code, void* context) {
  auto* calls = static_cast<Calls*>(context);
  calls->codes.push_back(code);
  calls->ticks.push_back(calls->tick);
}

class CdStream : public testing::StreamTest {
 protected:
  void SetUp() override {
    StreamTest::SetUp();
    player = std::make_unique<CdStreamPlayer>(device, io);
    std::lock_guard lock(core::g_SoundLock);
    ASSERT_EQ(player->Open(StreamFormat{}), 0);
    player->ready = 1;
  }
  void TearDown() override {
    {
      std::lock_guard lock(core::g_SoundLock);
      player.reset();
    }
    StreamTest::TearDown();
  }
  void PutCues(const std::string& name, std::vector<Cue> cues) {
    CueFile file;
    file.enabled = true;
    file.cues = std::move(cues);
    const auto bytes = file.Build();
    backend.files[name] = std::string(bytes.begin(), bytes.end());
  }
  std::int32_t Play(const std::string& name) {
    std::lock_guard lock(core::g_SoundLock);
    return player->Play(name, &Record, &calls);
  }
  // The file thread reports under the sound lock; the test reads there too.
  bool Closed() {
    std::lock_guard lock(core::g_SoundLock);
    return std::find(calls.codes.begin(), calls.codes.end(), kStreamClosed) != calls.codes.end();
  }
  // Ticks until the player reports 6 (or the limit).
  void RunToClose(int limit) {
    for (int t = 0; t < limit && !Closed(); ++t) {
      ++calls.tick;
      Tick({player.get()});
    }
  }

  std::unique_ptr<CdStreamPlayer> player;
  Calls calls;
};

// Ten seconds through the 512 KiB ring (several passes) come out bit for bit,
// with the cues at their positions, then silence, then 5 and 6.
TEST_F(CdStream, PlaysAFileThroughTheRingWithItsCues) {
  const auto pcm = Tone(22050, 2, 16, 10.0);
  PutWave("music/Track.01.wav", pcm, platform::PcmFormat(22050, 2, 16));
  PutCues("music/Track.01.cds", {{100, 2 * 88200}, {101, 5 * 88200}});
  ASSERT_EQ(Play("music/Track.01.wav"), 0);
  RunToClose(1000);
  ASSERT_EQ(calls.codes, (std::vector<std::uint32_t>{1, 2, 100, 101, 5, 6}));
  // Cue 100 at 2 s: tick about 125 after the start; 101 at 5 s: about 312.
  const int start = calls.ticks[1];
  EXPECT_NEAR(calls.ticks[2] - start, 125, 2);
  EXPECT_NEAR(calls.ticks[3] - start, 312, 2);
  ASSERT_GE(out.size(), pcm.size());
  const auto first = std::find_if(out.begin(), out.end(), [](std::uint8_t b) { return b != 0; });
  const auto at = first - out.begin();
  ASSERT_LE(static_cast<std::size_t>(at) + pcm.size(), out.size());
  EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), first));
  EXPECT_TRUE(std::all_of(first + static_cast<long>(pcm.size()), out.end(), [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(player->Status(), 0u);
}

// The player's edge cases, one scenario each.
TEST_F(CdStream, EdgeCases) {
  const auto pcm = Tone(22050, 2, 16, 0.5);  // shorter than the first read
  PutWave("short.wav", pcm, platform::PcmFormat(22050, 2, 16));
  PutWave("long.wav", Tone(22050, 2, 16, 3.0), platform::PcmFormat(22050, 2, 16));
  PutCues("short.cds", {{7, 0}, {9, 40}, {8, 0}});
  using Codes = std::vector<std::uint32_t>;
  {
    SCOPED_TRACE("without a cue file: 1, 2, then 5 and 6 when stopped");
    ASSERT_EQ(Play("long.wav"), 0);
    for (int t = 0; t < 10; ++t) Tick({player.get()});
    EXPECT_EQ(player->Status(), 3u);
    std::lock_guard lock(core::g_SoundLock);
    player->Stop();
    EXPECT_EQ(calls.codes, (Codes{1, 2, 5, 6}));
  }
  {
    SCOPED_TRACE("cues passed at the start come on the first tick in table order; a short file ends in silence");
    calls = {};
    out.clear();
    ASSERT_EQ(Play("short.wav"), 0);
    RunToClose(200);
    EXPECT_EQ(calls.codes, (Codes{1, 2, 7, 9, 8, 5, 6}));
    const auto first = std::find_if(out.begin(), out.end(), [](std::uint8_t b) { return b != 0; });
    ASSERT_LE(static_cast<std::size_t>(first - out.begin()) + pcm.size(), out.size());
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), first));
    EXPECT_TRUE(std::all_of(first + static_cast<long>(pcm.size()), out.end(), [](std::uint8_t b) { return b == 0; }));
  }
  {
    SCOPED_TRACE("play while the last is prepared: -1");
    calls = {};
    std::lock_guard lock(core::g_SoundLock);  // the preparation waits for the lock
    ASSERT_EQ(player->Play("long.wav", &Record, &calls), 0);
    EXPECT_EQ(player->Play("long.wav", &Record, &calls), -1);
    player->Stop();
    EXPECT_EQ(calls.codes, (Codes{5, 6}));
  }
  for (std::uint16_t volume : {65535, 0}) {
    SCOPED_TRACE(volume ? "a 10 ms fade stops on the next tick" : "a fade at volume 0 stops on the next tick");
    calls = {};
    ASSERT_EQ(Play("long.wav"), 0);
    for (int t = 0; t < 5; ++t) Tick({player.get()});
    {
      std::lock_guard lock(core::g_SoundLock);
      player->voice()->SetVolumePan(volume, 0);
      player->FadeOut(10);
    }
    Tick({player.get()});
    EXPECT_EQ(calls.codes, (Codes{1, 2, 5, 6}));
    std::lock_guard lock(core::g_SoundLock);
    player->voice()->SetVolumePan(65535, 0);
  }
  {
    SCOPED_TRACE("a player never marked ready: 1");
    std::lock_guard lock(core::g_SoundLock);
    player->ready = 0;
    EXPECT_EQ(player->Play("long.wav", &Record, &calls), 1);
  }
}

// Files in another rate, channel count or sample size are refused: 5 then 6,
// nothing plays.
TEST_F(CdStream, OtherFormatsAreRefused) {
  const platform::WaveFormat formats[] = {platform::PcmFormat(22050, 1, 16), platform::PcmFormat(44100, 2, 16),
                                          platform::PcmFormat(22050, 2, 8)};
  for (const auto& format : formats) {
    SCOPED_TRACE(std::to_string(format.samples_per_sec) + " Hz, " + std::to_string(format.channels) + " channels, " +
                 std::to_string(format.bits_per_sample) + " bits");
    calls = {};
    PutWave("other.wav", Tone(format.samples_per_sec, format.channels, format.bits_per_sample, 0.3), format);
    ASSERT_EQ(Play("other.wav"), 0);
    RunToClose(20);
    EXPECT_EQ(calls.codes, (std::vector<std::uint32_t>{5, 6}));
    EXPECT_EQ(player->Status(), 0u);
  }
  calls = {};
  ASSERT_EQ(Play("missing.wav"), 0);
  RunToClose(20);
  EXPECT_EQ(calls.codes, (std::vector<std::uint32_t>{5, 6}));
}

// A stop reached two lock levels deep, with the first read still queued, lets
// the file thread finish it and completes.
TEST_F(CdStream, StopWithAReadQueuedAtLockDepthTwo) {
  PutWave("long.wav", Tone(22050, 2, 16, 3.0), platform::PcmFormat(22050, 2, 16));
  ASSERT_EQ(Play("long.wav"), 0);
  io.Flush();  // prepared
  std::lock_guard outer(core::g_SoundLock);
  std::lock_guard inner(core::g_SoundLock);
  player->Service();  // queues the first read, which needs the lock to finish
  player->Stop();
  EXPECT_EQ(calls.codes, (std::vector<std::uint32_t>{1, 5, 6}));
  EXPECT_EQ(core::g_SoundLock.HeldDepth(), 2);
}

}  // namespace
}  // namespace tympan
