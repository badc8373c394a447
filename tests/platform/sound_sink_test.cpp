// The SDL sink under SDL's dummy audio driver, and the WAVE writer.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/sound/sound_output.h"
#include "platform/sound/wave_file_writer.h"
#include "support/wait_for.h"

namespace platform {
namespace {

// play starts at 0, so a call that writes nothing reads as a cursor that has not moved.
std::uint32_t Cursor(SoundBuffer* buffer) {
  std::uint32_t play = 0;
  buffer->GetCurrentPosition(&play, nullptr);
  return play;
}

TEST(SoundSdlSink, CallbackMovesTheCursorAndPauseFreezesIt) {
  auto output = SoundOutput::Create(std::make_unique<SdlAudioSink>("dummy"));
  ASSERT_NE(output, nullptr);
  SoundBuffer* buffer = nullptr;
  ASSERT_EQ(output->CreateSoundBuffer({0xE8, 44100, PcmFormat(22050, 1, 16)}, &buffer), kSoundOk);
  buffer->Play(kPlayLooping);
  // The cursor advances as the sink's callback pulls frames on its own schedule, so the test polls
  // instead of reading once.
  ASSERT_TRUE(support::WaitFor([&] { return Cursor(buffer) != 0; }));

  output->SetActive(false);
  // Read after SetActive(false) has returned: from here on no callback may move the cursor, and
  // the 100 ms sleep gives a late one time to show itself.
  const std::uint32_t frozen = Cursor(buffer);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(Cursor(buffer), frozen);

  output->SetActive(true);
  // Tests for a difference, not a larger value, because a looping cursor can wrap round to a
  // smaller one.
  EXPECT_TRUE(support::WaitFor([&] { return Cursor(buffer) != frozen; }));
  EXPECT_GT(output->Meter().frames, 0u);
}

TEST(SoundSdlSink, FormatChangeReopensTheDevice) {
  auto output = SoundOutput::Create(std::make_unique<SdlAudioSink>("dummy"));
  ASSERT_NE(output, nullptr);
  ASSERT_EQ(output->SetFormat(PcmFormat(44100, 1, 8)), kSoundOk);
  SoundBuffer* buffer = nullptr;
  ASSERT_EQ(output->CreateSoundBuffer({0xE8, 44100, PcmFormat(22050, 1, 16)}, &buffer), kSoundOk);
  buffer->Play(kPlayLooping);
  EXPECT_TRUE(support::WaitFor([&] { return Cursor(buffer) != 0; }));
}

TEST(SoundSdlSink, UnknownDriverFailsCleanly) {
  struct Silence : FrameSource {
    // An empty body is enough, as Open is expected to fail; the object just gives it a valid
    // source.
    void RenderFrames(std::uint8_t*, std::size_t) override {}
  } silence;
  SdlAudioSink sink("no-such-driver");
  EXPECT_FALSE(sink.Open(PcmFormat(22050, 2, 16), &silence));
  EXPECT_FALSE(sink.LastError().empty());
  EXPECT_EQ(SoundOutput::Create(std::make_unique<SdlAudioSink>("no-such-driver")), nullptr);
}

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Stream-buffer iterators keep whitespace bytes. A file that can't be opened gives an empty
  // vector, which the size check in the test catches before any indexing.
  return {std::istreambuf_iterator<char>(in), {}};
}

std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t at) {
  // Little-endian: 22 56 00 00 reads as 0x5622, or 22050. The top byte is cast first because a
  // value of 0x80 or more would not fit a signed int once shifted by 24. The caller must make sure
  // that at + 3 is within the vector.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

TEST(SoundWaveFile, WritesPcmAsCanonicalRiff) {
  const auto dir = std::filesystem::path(GLACIER_SCRATCH_DIR) / "SoundWaveFile.WritesPcmAsCanonicalRiff";
  // A failed ASSERT leaves the test before the closing remove_all, so files of an earlier run may
  // still be here.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  struct Row {
    WaveFormat format;
    std::vector<std::uint8_t> data;
  };
  const Row rows[] = {
      {PcmFormat(22050, 2, 16), {0x01, 0x02, 0x03, 0x04, 0xFF, 0x7F, 0x00, 0x80}},
      {PcmFormat(11025, 1, 8), {0x00, 0x80, 0xFF}},
  };
  for (const Row& row : rows) {
    const auto path = dir / ("out" + std::to_string(row.format.bits_per_sample) + ".wav");
    std::string error;
    ASSERT_TRUE(WriteWaveFile(path.string(), row.format, row.data, WaveEncoding::kPcm, &error)) << error;
    const auto bytes = ReadAll(path);
    // At least, not exactly: RIFF pads odd chunks, so the three-byte row may give 48 bytes instead
    // of 47.
    ASSERT_GE(bytes.size(), 44u + row.data.size());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "WAVE");
    // 12 bytes of RIFF header, 8 of chunk header, then 2 each for format tag and channel count put
    // the sample rate at 24.
    EXPECT_EQ(U32At(bytes, 24), row.format.samples_per_sec);
    // The data chunk holds the bytes unchanged.
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t data = text.find("data");
    ASSERT_NE(data, std::string::npos);
    EXPECT_EQ(U32At(bytes, data + 4), row.data.size());
    EXPECT_TRUE(std::equal(row.data.begin(), row.data.end(), bytes.begin() + data + 8));
  }
  // One byte is half a 16-bit sample, so the writer must refuse it.
  EXPECT_FALSE(WriteWaveFile((dir / "odd.wav").string(), PcmFormat(22050, 1, 16), std::vector<std::uint8_t>{1}));
  EXPECT_FALSE(
      WriteWaveFile((dir / "missing" / "x.wav").string(), PcmFormat(22050, 1, 16), std::vector<std::uint8_t>{1, 2}));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace platform
