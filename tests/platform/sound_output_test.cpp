// The sound-buffer device through the capture sink: the volume, pan and
// frequency law, cursors, duplicates, the lock contract and buffer requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/sound/sound_output.h"

namespace platform {
namespace {

struct Captured {
  std::vector<int> left, right;
};

// Splits captured 16-bit stereo bytes into channels.
Captured Split(const std::vector<std::uint8_t>& bytes) {
  Captured c;
  // A stereo frame is 4 bytes: left low, left high, right low, right high. Bytes at the end that
  // do not fill a frame are left out.
  for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
    // The cast to 16 bits restores the sign: the bytes 0x00 and 0xC0 make 0xC000, which becomes
    // -16384.
    c.left.push_back(static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8)));
    c.right.push_back(static_cast<std::int16_t>(bytes[i + 2] | (bytes[i + 3] << 8)));
  }
  return c;
}

// The samples are ints, so the magnitude of -32768 fits. No samples give 0, the same as silence,
// so a caller that expects silence does not learn from this whether anything was rendered.
int Peak(const std::vector<int>& samples) {
  int peak = 0;
  for (int s : samples) peak = std::max(peak, std::abs(s));
  return peak;
}

class SoundOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto sink = std::make_unique<CaptureSink>();
    // The sink is moved into the output on the next line, so a plain pointer is kept for the tests
    // to render through. It is valid as long as the output keeps its sink.
    capture = sink.get();
    output = SoundOutput::Create(std::move(sink));
    ASSERT_NE(output, nullptr);
  }

  // The size is asked for in bytes: 100 frames of 16-bit mono are 200, of 16-bit stereo 400. The
  // three control flags cover the volume, pan and frequency calls the tests make.
  SoundBuffer* MakeBuffer(const WaveFormat& format, std::uint32_t frames) {
    SoundBuffer* buffer = nullptr;
    EXPECT_EQ(
        output->CreateSoundBuffer(
            {kBufferCtrlVolume | kBufferCtrlPan | kBufferCtrlFrequency, frames * format.block_align, format}, &buffer),
        kSoundOk);
    return buffer;
  }

  // Writes bytes at offset through Lock and Unlock.
  static void Write(SoundBuffer* buffer, std::uint32_t offset, const std::vector<std::uint8_t>& bytes) {
    void* p1 = nullptr;
    void* p2 = nullptr;
    std::uint32_t n1 = 0, n2 = 0;
    // A failed assertion leaves this helper, not the test that called it, which goes on with the
    // buffer unwritten.
    ASSERT_EQ(buffer->Lock(offset, static_cast<std::uint32_t>(bytes.size()), &p1, &n1, &p2, &n2, 0), kSoundOk);
    std::memcpy(p1, bytes.data(), n1);
    // A range that runs past the end of the buffer comes back in two parts, the second at the
    // buffer's start. Without a wrap n2 is 0 and p2 is not touched.
    if (n2) std::memcpy(p2, bytes.data() + n1, n2);
    ASSERT_EQ(buffer->Unlock(p1, n1, p2, n2), kSoundOk);
  }

  // Mono samples at full scale, low byte first. If the frames hold whole cycles, as 22050 frames
  // of 1000 Hz at 22050 Hz do, the tone loops without a jump.
  static std::vector<std::uint8_t> Tone16(std::uint32_t rate, double hz, std::uint32_t frames) {
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t i = 0; i < frames; ++i) {
      const auto v = static_cast<std::int16_t>(std::lround(32767.0 * std::sin(2 * M_PI * hz * i / rate)));
      bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
      bytes.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
    return bytes;
  }

  // A constant frame repeated: (left, right) samples for stereo, left for mono.
  static std::vector<std::uint8_t> Constant(const WaveFormat& format, std::uint32_t frames, int left, int right) {
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t i = 0; i < frames; ++i) {
      for (int c = 0; c < format.channels; ++c) {
        const int v = c == 0 ? left : right;
        if (format.bits_per_sample == 8) {
          // 8-bit samples are unsigned with silence at 128, so 16384 becomes 64 + 128 = 192 and
          // -32768 becomes 0.
          bytes.push_back(static_cast<std::uint8_t>(v / 256 + 128));
        } else {
          bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
          bytes.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
        }
      }
    }
    return bytes;
  }

  // The position is a byte offset, not a frame number. The play and write cursors are expected to
  // be equal, so returning one of them is enough.
  static std::uint32_t Cursor(SoundBuffer* buffer) {
    std::uint32_t play = 0, write = 0;
    buffer->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, write);
    return play;
  }

  CaptureSink* capture = nullptr;
  std::unique_ptr<SoundOutput> output;
};

// One second of a 1 kHz tone at -6.02 dB, panned hard left.
TEST_F(SoundOutputTest, LoopingToneAtHalfVolumeHardLeft) {
  WaveFormat out;
  ASSERT_EQ(output->GetFormat(&out), kSoundOk);
  EXPECT_EQ(out, PcmFormat(22050, 2, 16));
  SoundBuffer* buffer = MakeBuffer(PcmFormat(22050, 1, 16), 22050);
  Write(buffer, 0, Tone16(22050, 1000, 22050));
  ASSERT_EQ(buffer->SetVolume(-602), kSoundOk);
  ASSERT_EQ(buffer->SetPan(-10000), kSoundOk);
  ASSERT_EQ(buffer->Play(kPlayLooping), kSoundOk);
  // Half of the buffer's 22050 frames, so the cursor has not wrapped: 11025 frames of 2 bytes put
  // it at 22050.
  const Captured c = Split(capture->Render(11025));
  EXPECT_NEAR(Peak(c.left), 16384, 1);
  EXPECT_EQ(Peak(c.right), 0);
  EXPECT_EQ(Cursor(buffer), 22050u);
  std::uint32_t status = 0;
  buffer->GetStatus(&status);
  EXPECT_EQ(status, kStatusPlaying | kStatusLooping);
}

// Volume, pan and frequency follow DirectSound's law; 8-bit and stereo sources
// map to the output as they should.
TEST_F(SoundOutputTest, VolumePanFrequencyLaw) {
  struct Row {
    const char* name;
    WaveFormat format;
    int left, right;  // the source's constant sample values
    int volume, pan;
    std::uint32_t frequency;
    double gain_left, gain_right;
    std::uint32_t frames_moved;  // per 1000 output frames
  };
  const WaveFormat mono16 = PcmFormat(22050, 1, 16);
  // Volume and pan are in hundredths of a decibel, so the exponent is the value over 2000: -602
  // gives 0.50003.
  const double half = std::pow(10.0, -602 / 2000.0);
  // Pan weakens the side it turns away from and leaves the other at full gain: +602 halves the
  // left channel and keeps the right at 1. Frequency changes how far the source moves in 1000
  // output frames, so 11025 against an output of 22050 gives 500.
  const Row rows[] = {
      {"volume 0", mono16, 16000, 0, 0, 0, 22050, 1, 1, 1000},
      {"volume -602", mono16, 16000, 0, -602, 0, 22050, half, half, 1000},
      {"volume -10000", mono16, 16000, 0, -10000, 0, 22050, 0, 0, 1000},
      {"pan +10000", mono16, 16000, 0, 0, 10000, 22050, 0, 1, 1000},
      {"pan -10000", mono16, 16000, 0, 0, -10000, 22050, 1, 0, 1000},
      {"pan +602", mono16, 16000, 0, 0, 602, 22050, half, 1, 1000},
      {"pan -602", mono16, 16000, 0, 0, -602, 22050, 1, half, 1000},
      {"frequency 11025", mono16, 16000, 0, 0, 0, 11025, 1, 1, 500},
      {"frequency 44100", mono16, 16000, 0, 0, 0, 44100, 1, 1, 2000},
      {"8-bit mono", PcmFormat(22050, 1, 8), 16384, 0, 0, 0, 22050, 1, 1, 1000},
      {"16-bit stereo", PcmFormat(22050, 2, 16), 10000, -20000, -602, 0, 22050, half, half, 1000},
      {"8-bit stereo at 11025 Hz", PcmFormat(11025, 2, 8), -32768, 8192, 0, 0, 11025, 1, 1, 500},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The fastest row moves 2000 frames, so 8000 keep the cursor from wrapping and the byte count
    // below stays a plain product.
    SoundBuffer* buffer = MakeBuffer(row.format, 8000);
    Write(buffer, 0, Constant(row.format, 8000, row.left, row.format.channels == 2 ? row.right : row.left));
    buffer->SetVolume(row.volume);
    buffer->SetPan(row.pan);
    buffer->SetFrequency(row.frequency);
    buffer->Play(kPlayLooping);
    const Captured c = Split(capture->Render(1000));
    // A mono source feeds both sides, so its one sample value is also what the right channel is
    // measured against.
    const double source_right = row.format.channels == 2 ? row.right : row.left;
    const long want_left = std::lround(row.left * row.gain_left);
    const long want_right = std::lround(source_right * row.gain_right);
    for (std::size_t i = 0; i < c.left.size(); ++i) {
      ASSERT_NEAR(c.left[i], want_left, 1) << "frame " << i;
      ASSERT_NEAR(c.right[i], want_right, 1) << "frame " << i;
    }
    // For 8-bit stereo at 11025 Hz this is 500 frames of 2 bytes, 1000 in all.
    EXPECT_EQ(Cursor(buffer), row.frames_moved * row.format.block_align);
    // Without the release this looping buffer would still sound in the next row's render and spoil
    // its sums.
    buffer->Release();
  }
}

TEST_F(SoundOutputTest, BuffersSumAndSaturate) {
  const WaveFormat mono16 = PcmFormat(22050, 1, 16);
  for (int i = 0; i < 3; ++i) {
    SoundBuffer* buffer = MakeBuffer(mono16, 100);
    Write(buffer, 0, Constant(mono16, 100, i == 2 ? -30000 : 20000, 0));
    // Two buffers go fully right and the third fully left, so the channels have separate sums:
    // -30000 fits on the left, while 40000 on the right does not.
    buffer->SetPan(i == 2 ? -10000 : 10000);
    buffer->Play(kPlayLooping);
  }
  const Captured c = Split(capture->Render(50));
  EXPECT_EQ(c.left[10], -30000);
  EXPECT_EQ(c.right[10], 32767);  // 20000 + 20000, saturated
}

// Each buffer sounds in its own stem; the mix is the stems' sum saturated once,
// the same bytes as a render without stems; a duplicate starts in its
// original's stem and can be moved to another.
TEST_F(SoundOutputTest, StemsSplitTheMixByTheBuffersTags) {
  const WaveFormat mono16 = PcmFormat(22050, 1, 16);
  SoundBuffer* effect = MakeBuffer(mono16, 100);
  Write(effect, 0, Constant(mono16, 100, 20000, 0));
  SoundBuffer* crowd = MakeBuffer(mono16, 100);
  Write(crowd, 0, Constant(mono16, 100, 18000, 0));
  crowd->SetStem(SoundStem::kCrowd);
  SoundBuffer* speech = nullptr;
  ASSERT_EQ(output->DuplicateSoundBuffer(crowd, &speech), kSoundOk);
  EXPECT_EQ(speech->stem(), SoundStem::kCrowd);
  speech->SetStem(SoundStem::kSpeech);
  speech->SetVolume(-602);
  for (SoundBuffer* b : {effect, crowd, speech}) b->Play(kPlayLooping);

  CaptureSink::StemBlocks stems;
  const Captured mix = Split(capture->Render(20, stems));
  EXPECT_EQ(mix.left[5], 32767);  // 20000 + 18000 + 9000, saturated once
  // Indexed by the SoundStem value: the untagged effect is in the first stem, the crowd in the
  // second, and the third stays silent. The speech is 18000 * 0.50003, about 9000, hence the
  // tolerance of 10.
  const int expected[kSoundStemCount] = {20000, 18000, 0, 9000};
  for (std::size_t s = 0; s < kSoundStemCount; ++s) {
    const Captured stem = Split(stems[s]);
    ASSERT_EQ(stem.left.size(), 20u) << SoundStemName(static_cast<SoundStem>(s));
    EXPECT_NEAR(stem.left[5], expected[s], 10) << SoundStemName(static_cast<SoundStem>(s));
  }
  // Below saturation the mix with stems is the mix without them, byte for byte.
  for (SoundBuffer* b : {effect, crowd, speech}) {
    // At -1200 the gain is about 0.251, so the sum is near 5024 + 4521 + 4521 = 14066 and nothing
    // saturates.
    b->SetVolume(-1200);
    b->SetCurrentPosition(0);
  }
  const std::vector<std::uint8_t> plain = capture->Render(30);
  // The cursors go back once more so that both renders begin at the same frame; otherwise the
  // comparison would cover different stretches of the buffers.
  for (SoundBuffer* b : {effect, crowd, speech}) b->SetCurrentPosition(0);
  EXPECT_EQ(capture->Render(30, stems), plain);
  EXPECT_LT(Peak(Split(plain).left), 32767);
}

TEST_F(SoundOutputTest, NonLoopingBufferStopsByItself) {
  const WaveFormat mono16 = PcmFormat(22050, 1, 16);
  SoundBuffer* buffer = MakeBuffer(mono16, 1000);
  Write(buffer, 0, Constant(mono16, 1000, 9000, 0));
  buffer->Play(0);
  std::uint32_t status = 0;
  buffer->GetStatus(&status);
  EXPECT_EQ(status, kStatusPlaying);
  const Captured c = Split(capture->Render(1500));
  // Frame 999 is the last of the 1000. From frame 1000 on the render is silent, the status falls
  // to 0 and the cursor returns to the start.
  EXPECT_EQ(c.left[999], 9000);
  EXPECT_EQ(c.left[1000], 0);
  EXPECT_EQ(c.left[1499], 0);
  buffer->GetStatus(&status);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(Cursor(buffer), 0u);
}

TEST_F(SoundOutputTest, DuplicateSharesDataWithItsOwnCursorAndVolume) {
  const WaveFormat mono16 = PcmFormat(22050, 1, 16);
  SoundBuffer* original = MakeBuffer(mono16, 1000);
  original->SetVolume(-602);
  SoundBuffer* duplicate = nullptr;
  ASSERT_EQ(output->DuplicateSoundBuffer(original, &duplicate), kSoundOk);
  // Written after the duplicate was made, so the duplicate can show this data only by sharing the
  // memory, not by having copied it.
  Write(original, 0, Constant(mono16, 1000, 8000, 0));
  EXPECT_EQ(duplicate->Data().data(), original->Data().data());
  EXPECT_EQ(duplicate->Data()[0], original->Data()[0]);

  duplicate->SetVolume(0);
  original->Play(kPlayLooping);
  capture->Render(100);
  // 100 frames of 2 bytes move the playing original to 200, while the duplicate, which has not
  // been started, stays at 0.
  EXPECT_EQ(Cursor(original), 200u);
  EXPECT_EQ(Cursor(duplicate), 0u);
  int volume = 1;
  original->GetVolume(&volume);
  EXPECT_EQ(volume, -602);

  // The duplicate outlives its original and still plays the shared data.
  original->Release();
  duplicate->Play(kPlayLooping);
  const Captured c = Split(capture->Render(10));
  EXPECT_EQ(c.left[5], 8000);
}

TEST_F(SoundOutputTest, LockAcrossTheWrapIsHeardOnlyAfterUnlock) {
  const WaveFormat mono16 = PcmFormat(22050, 1, 16);
  SoundBuffer* buffer = MakeBuffer(mono16, 1000);  // 2000 bytes
  void* p1 = nullptr;
  void* p2 = nullptr;
  std::uint32_t n1 = 0, n2 = 0;
  // 1800 + 400 passes the end at 2000 by 200, so the range splits into 200 bytes up to the end and
  // 200 from the start.
  ASSERT_EQ(buffer->Lock(1800, 400, &p1, &n1, &p2, &n2, 0), kSoundOk);
  EXPECT_EQ(n1, 200u);
  EXPECT_EQ(n2, 200u);
  ASSERT_NE(p2, nullptr);
  const auto fill = Constant(mono16, 200, 12345, 0);
  std::memcpy(p1, fill.data(), n1);
  std::memcpy(p2, fill.data() + n1, n2);

  buffer->Play(kPlayLooping);
  // The new bytes are already in the locked regions, yet the render must still give the old
  // silence: a lock keeps its data from the mixer until Unlock.
  EXPECT_EQ(Split(capture->Render(50)).left[10], 0) << "heard before Unlock";
  ASSERT_EQ(buffer->Unlock(p1, n1, p2, n2), kSoundOk);
  // The two renders check one region each: position 0 plays the first 100 bytes, from the second
  // region, and position 1800 plays from the first region.
  buffer->SetCurrentPosition(0);
  EXPECT_EQ(Split(capture->Render(50)).left[10], 12345);
  buffer->SetCurrentPosition(1800);
  EXPECT_EQ(Split(capture->Render(50)).left[10], 12345);
  EXPECT_EQ(buffer->Unlock(p1, n1, p2, n2), kSoundError) << "a region unlocks once";
}

TEST_F(SoundOutputTest, LockOutsideTheBufferGivesNoRegion) {
  SoundBuffer* buffer = MakeBuffer(PcmFormat(22050, 1, 16), 1000);
  struct Row {
    std::uint32_t offset, bytes;
  };
  // The buffer has 2000 bytes, so offset 2000 is the first one outside. The other rows ask for one
  // byte more than the buffer holds, for nothing at all, and for an offset far beyond the end.
  for (const Row row : {Row{2000, 10}, Row{0, 2001}, Row{0, 0}, Row{4000000000u, 1}}) {
    // The outputs start with values that are neither null nor zero, so the checks below prove that
    // a refused Lock clears them.
    void* p1 = reinterpret_cast<void*>(1);
    void* p2 = reinterpret_cast<void*>(1);
    std::uint32_t n1 = 7, n2 = 7;
    EXPECT_EQ(buffer->Lock(row.offset, row.bytes, &p1, &n1, &p2, &n2, 0), kSoundError) << row.offset;
    EXPECT_EQ(p1, nullptr);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(n1 + n2, 0u);
  }
  // A wrapping range needs the second region.
  void* p1 = nullptr;
  std::uint32_t n1 = 0;
  // 1990 + 20 passes the end by 10 bytes, and with no place to report a second region the whole
  // request is refused instead of being cut short.
  EXPECT_EQ(buffer->Lock(1990, 20, &p1, &n1, nullptr, nullptr, 0), kSoundError);
  // The whole buffer in one region.
  ASSERT_EQ(buffer->Lock(0, 0, &p1, &n1, nullptr, nullptr, kLockEntireBuffer), kSoundOk);
  // A length of 0 was refused above; with kLockEntireBuffer the length is not taken from the
  // argument, and the region covers the 2000 bytes.
  EXPECT_EQ(n1, 2000u);
  EXPECT_EQ(buffer->Unlock(p1, n1, nullptr, 0), kSoundOk);
}

// Buffer requests carry sizes and formats from bank files.
TEST_F(SoundOutputTest, CreateSoundBufferRefusesBadRequests) {
  struct Row {
    const char* name;
    std::uint32_t flags, bytes;
    WaveFormat format;
  };
  WaveFormat tag2 = PcmFormat(22050, 1, 16);
  tag2.format_tag = 2;
  WaveFormat align = PcmFormat(22050, 2, 16);
  // A stereo frame of 16-bit samples takes 4 bytes, so 2 contradicts the other fields of the
  // format.
  align.block_align = 2;
  const Row rows[] = {
      {"size 0", 0, 0, PcmFormat(22050, 1, 16)},
      {"half a frame", 0, 3, PcmFormat(22050, 1, 16)},
      {"stereo, not whole frames", 0, 1002, PcmFormat(22050, 2, 16)},
      {"not PCM", 0, 100, tag2},
      {"3 channels", 0, 600, PcmFormat(22050, 3, 16)},
      {"12 bits", 0, 600, PcmFormat(22050, 1, 12)},
      {"block align off", 0, 600, align},
      {"rate 50", 0, 100, PcmFormat(50, 1, 16)},
      {"larger than any buffer", 0, 0xFFFFFFF0u, PcmFormat(22050, 1, 16)},
      {"primary", kBufferPrimary, 100, PcmFormat(22050, 1, 16)},
  };
  for (const Row& row : rows) {
    // Starts as a non-null pointer to show that a refused request sets the caller's pointer to
    // null.
    SoundBuffer* buffer = reinterpret_cast<SoundBuffer*>(1);
    EXPECT_EQ(output->CreateSoundBuffer({row.flags, row.bytes, row.format}, &buffer), kSoundError) << row.name;
    EXPECT_EQ(buffer, nullptr) << row.name;
  }
  SoundBuffer* buffer = nullptr;
  ASSERT_EQ(output->CreateSoundBuffer({0xE8, 100, PcmFormat(11025, 1, 8)}, &buffer), kSoundOk);
  SoundBufferCaps caps;
  buffer->GetCaps(&caps);
  EXPECT_EQ(caps.flags & kBufferLocSoftware, kBufferLocSoftware);
  EXPECT_EQ(caps.buffer_bytes, 100u);
  EXPECT_EQ(buffer->Get3DBuffer(), nullptr);
}

TEST_F(SoundOutputTest, DeviceAnswersAndOutputFormat) {
  // The nonzero start values show that GetCaps writes the zeros itself.
  SoundCaps caps{7, 7};
  ASSERT_EQ(output->GetCaps(&caps), kSoundOk);
  EXPECT_EQ(caps.free_hw_mixing_all_buffers, 0u);
  EXPECT_EQ(caps.free_hw_3d_all_buffers, 0u);
  std::uint32_t speakers = 0;
  output->GetSpeakerConfig(&speakers);
  EXPECT_EQ(speakers, kSpeakerStereo);

  EXPECT_EQ(output->SetFormat(PcmFormat(22050, 1, 12)), kSoundError);
  ASSERT_EQ(output->SetFormat(PcmFormat(44100, 1, 8)), kSoundOk);
  EXPECT_EQ(capture->format(), PcmFormat(44100, 1, 8));
  const WaveFormat stereo16 = PcmFormat(22050, 2, 16);
  SoundBuffer* buffer = MakeBuffer(stereo16, 100);
  Write(buffer, 0, Constant(stereo16, 100, 16384, -16384));
  buffer->SetPan(10000);  // only the right channel: -16384, mixed down to mono as half of it
  buffer->Play(kPlayLooping);
  const auto bytes = capture->Render(10);
  ASSERT_EQ(bytes.size(), 10u);
  // Half of -16384 is -8192; in 8 bits that is -8192 / 256 = -32, counted from the silence value
  // 128. Frame 3 is byte 3, as an 8-bit mono frame is one byte.
  EXPECT_EQ(bytes[3], 128 - 32);
  EXPECT_EQ(Cursor(buffer), 5u * 4);  // a 22050 Hz source moves half a frame per 44100 Hz frame
}

TEST_F(SoundOutputTest, InactiveOutputFreezesCursors) {
  SoundBuffer* buffer = MakeBuffer(PcmFormat(22050, 1, 16), 1000);
  buffer->Play(kPlayLooping);
  capture->Render(100);
  output->SetActive(false);
  capture->Render(100);
  // The 200 comes from the first render alone. The inactive one moves nothing, and after
  // reactivation the next 100 frames continue from here to 400.
  EXPECT_EQ(Cursor(buffer), 200u);
  output->SetActive(true);
  capture->Render(100);
  EXPECT_EQ(Cursor(buffer), 400u);
}

// Two writers lock and unlock regions of a playing ring while the mixer runs on
// a third thread (checked under the thread sanitizer).
TEST_F(SoundOutputTest, WritersAndMixerShareARing) {
  const WaveFormat mono16 = PcmFormat(22050, 1, 16);
  SoundBuffer* ring = MakeBuffer(mono16, 4096);
  ring->Play(kPlayLooping);
  std::atomic<bool> done{false};
  std::thread mixer([&] {
    while (!done) capture->Render(256);
  });
  auto writer = [&](int id) {
    for (int i = 0; i < 300; ++i) {
      std::uint32_t play = 0, write = 0;
      ring->GetCurrentPosition(&play, &write);
      void* p1 = nullptr;
      void* p2 = nullptr;
      std::uint32_t n1 = 0, n2 = 0;
      // The ring has 4096 frames of 2 bytes, 8192 in all. The writers start 2048 and 4096 bytes
      // ahead of the cursor and advance by 64 a round; the remainder keeps the offset inside the
      // ring, and a range near its end comes back in two parts.
      const std::uint32_t offset = (write + static_cast<std::uint32_t>(id * 2048 + i * 64)) % 8192;
      // A refused Lock is skipped and not counted as a failure, since the test is about the
      // threads sharing the ring, not about what ends up in it.
      if (ring->Lock(offset, 1024, &p1, &n1, &p2, &n2, 0) != kSoundOk) continue;
      std::memset(p1, id, n1);
      if (p2) std::memset(p2, id, n2);
      ring->Unlock(p1, n1, p2, n2);
    }
  };
  std::thread a(writer, 1), b(writer, 2);
  a.join();
  b.join();
  // Set after both writers have finished, so the mixer keeps rendering for as long as they write.
  done = true;
  mixer.join();
  std::uint32_t status = 0;
  ring->GetStatus(&status);
  EXPECT_EQ(status & kStatusPlaying, kStatusPlaying);
}

// The mix, frame by frame, as a plain loop computes it: linear interpolation between the
// sample at the position and the next (the first again for a looping buffer at its end,
// the last for one that is not), gain, rounding half away from zero, the sum saturated.
// The mixer gathers frames in runs and scales them four samples at a time: its output must
// be this one's to the bit, across wraps, ends, odd pass lengths and every format.
TEST_F(SoundOutputTest, RunsMixExactlyAsFrameByFrame) {
  struct Voice {
    std::uint16_t channels, bits;
    std::uint32_t frames, frequency;
    int volume, pan;
    bool looping;
  };
  // The short buffers test the wrap: at 90000 Hz the two-frame voice moves about 4.08 frames for
  // one output frame, passing its end more than once in a single step.
  const Voice voices[] = {
      {1, 16, 1000, 22050, 0, 0, true},      {2, 16, 777, 44100, -300, 2500, true},
      {1, 8, 513, 11025, -150, -4000, true}, {2, 8, 300, 33075, -700, 800, true},
      {1, 16, 401, 7001, 0, -10000, false},  {2, 16, 1, 22050, -50, 0, true},
      {1, 16, 2, 90000, -20, 300, true},     {2, 8, 650, 29000, -900, -1200, false},
      {1, 8, 1200, 100000, -10, 9000, true},
  };
  struct Source {
    const std::uint8_t* pcm;
    Voice v;
    // The upper 32 bits hold the frame and the lower 32 the fraction. A frequency of 11025 against
    // 22050 gives a step of 2^31, half a frame.
    std::uint64_t position = 0, step = 0;
    bool playing = true;
    float gain_left = 0, gain_right = 0;
  };
  std::vector<std::vector<std::uint8_t>> data;
  std::vector<Source> sources;
  unsigned seed = 12345;
  for (const Voice& v : voices) {
    const WaveFormat format = PcmFormat(22050, v.channels, v.bits);
    std::vector<std::uint8_t> bytes(std::size_t{v.frames} * format.block_align);
    // A fixed seed gives the same bytes on each run. They are taken from bit 16 upwards because
    // the low bits of such a generator repeat after short periods.
    for (auto& b : bytes) b = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    SoundBuffer* buffer = MakeBuffer(format, v.frames);
    Write(buffer, 0, bytes);
    ASSERT_EQ(buffer->SetFrequency(v.frequency), kSoundOk);
    ASSERT_EQ(buffer->SetVolume(v.volume), kSoundOk);
    ASSERT_EQ(buffer->SetPan(v.pan), kSoundOk);
    ASSERT_EQ(buffer->Play(v.looping ? kPlayLooping : 0), kSoundOk);
    data.push_back(std::move(bytes));
  }
  // A second loop, started when data has stopped growing, takes the pointers into it that the
  // sources keep.
  for (std::size_t k = 0; k < data.size(); ++k) {
    Source s{data[k].data(), voices[k]};
    s.step = (static_cast<std::uint64_t>(s.v.frequency) << 32) / 22050;
    const auto amplitude = [](int hundredths) {
      // At kVolumeMin and below the gain is exactly 0; the formula alone would still leave 0.00001
      // at -10000.
      return hundredths <= kVolumeMin ? 0.0f : static_cast<float>(std::pow(10.0, hundredths / 2000.0));
    };
    const float volume = amplitude(s.v.volume);
    s.gain_left = volume * (s.v.pan > 0 ? amplitude(-s.v.pan) : 1.0f);
    s.gain_right = volume * (s.v.pan < 0 ? amplitude(s.v.pan) : 1.0f);
    sources.push_back(s);
  }
  // The index counts samples, not bytes or frames. 8-bit samples are brought to the 16-bit range,
  // so that 192 becomes (192 - 128) * 256 = 16384.
  const auto sample = [](const Source& s, std::size_t i) -> float {
    if (s.v.bits == 8) return static_cast<float>((static_cast<int>(s.pcm[i]) - 128) * 256);
    return static_cast<float>(static_cast<std::int16_t>(s.pcm[2 * i] | (s.pcm[2 * i + 1] << 8)));
  };
  const auto round = [](float x) { return static_cast<std::int32_t>(x >= 0.0f ? x + 0.5f : x - 0.5f); };
  // Positions carry over from one pass to the next, here as in the buffers, so one wrong frame
  // would also upset the passes after it. Lengths such as 1, 3 and 517 do not divide into groups
  // of four.
  for (const std::size_t pass : {1u, 3u, 517u, 64u, 1000u, 255u, 4096u}) {
    // 32 bits hold the unsaturated sum: nine voices of at most 32768 in magnitude stay below
    // 300000.
    std::vector<std::int32_t> acc(pass * 2, 0);
    for (Source& s : sources) {
      const std::uint64_t end = static_cast<std::uint64_t>(s.v.frames) << 32;
      for (std::size_t i = 0; i < pass && s.playing; ++i) {
        const auto index = static_cast<std::uint32_t>(s.position >> 32);
        const float frac = static_cast<float>(s.position & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
        std::uint32_t next = index + 1;
        if (next >= s.v.frames) next = s.v.looping ? 0 : index;
        const std::size_t c = s.v.channels;
        const float a0 = sample(s, index * c), b0 = sample(s, next * c);
        // The last sample of the frame: the right one in stereo, and in mono the same sample as
        // the left.
        const float a1 = sample(s, index * c + c - 1), b1 = sample(s, next * c + c - 1);
        // A voice is rounded before it is added, and the float operations are in a fixed order.
        // Rounding the sum instead, or rearranging the expression, can change the last bit and
        // break the exact comparison.
        acc[2 * i] += round((a0 + (b0 - a0) * frac) * s.gain_left);
        acc[2 * i + 1] += round((a1 + (b1 - a1) * frac) * s.gain_right);
        s.position += s.step;
        if (s.position >= end) {
          if (!s.v.looping) s.playing = false;
          // The remainder keeps the fraction and copes with a step longer than the buffer. For the
          // one-frame voice at 22050 Hz the step equals the end, so the position returns to 0.
          s.position = s.v.looping ? s.position % end : 0;
        }
      }
    }
    const Captured got = Split(capture->Render(pass));
    ASSERT_EQ(got.left.size(), pass);
    for (std::size_t i = 0; i < pass; ++i) {
      // The clamp is applied once, after the voices are summed; clamping on the way would change
      // results in which a loud voice is partly cancelled by a later one.
      ASSERT_EQ(got.left[i], std::clamp(acc[2 * i], -32768, 32767)) << "pass " << pass << " frame " << i;
      ASSERT_EQ(got.right[i], std::clamp(acc[2 * i + 1], -32768, 32767)) << "pass " << pass << " frame " << i;
    }
  }
}

}  // namespace
}  // namespace platform
