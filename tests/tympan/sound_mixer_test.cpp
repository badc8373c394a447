// The software mixer as the device's general renderer on the capture sink. Its
// output loop plays at gain 1.0 at the output's own rate, so each rendered
// block is the mixer's block bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "stream_fixture.h"
#include "tympan/cd_stream_player.h"
#include "tympan/mixer_routines.h"
#include "tympan/sound_mixer.h"
#include "tympan/sound_voice.h"
#include "voice_fakes.h"

namespace tympan::testing {
namespace {

// Answers 1 to the software-mixer question and 0 to every other one. The fixtures install it
// before the device builds its renderers, because the tests cast the general renderer to
// SoundMixer.
std::int32_t SoftMixerYes(std::uint32_t question, std::uint32_t) {
  return question == kAudioOptionSoftwareMixer ? 1 : 0;
}

// The product worked out on its own: sample x gain / 65536, rounded down, times two.
std::int32_t DirectProduct(std::int32_t sample, std::int32_t gain) {
  // The floor matters for negative samples: -1 x 1 / 65536 rounds down to -1 and gives -2, where
  // integer division would give 0. Doubling comes after the rounding, so every result is even:
  // 20000 at gain 32767 is 9999.69, then 9999, then 19998.
  return static_cast<std::int32_t>(std::floor(static_cast<double>(sample) * gain / 65536.0)) * 2;
}

std::vector<std::uint8_t> Pcm16(const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> bytes;
  for (std::int16_t s : samples) {
    // Low byte first, as 16-bit PCM is stored: -2 becomes 0xFE, 0xFF.
    bytes.push_back(static_cast<std::uint8_t>(s & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
  }
  return bytes;
}

// The energy of one frequency in a channel of interleaved samples (Goertzel).
double Power(const std::vector<std::int16_t>& frames, int channels, int channel, double hz, double rate) {
  // The result is not scaled by the number of samples, so it is only good for comparing powers
  // taken over the same block.
  const double k = 2 * std::cos(2 * M_PI * hz / rate);
  double s1 = 0, s2 = 0;
  // Starting at the channel's index and stepping by the channel count picks one side out of the
  // interleaved frames.
  for (std::size_t i = channel; i < frames.size(); i += channels) {
    const double s = frames[i] + k * s1 - s2;
    // The older state must be moved on before s1 is overwritten, since the next sample needs both.
    s2 = s1;
    s1 = s;
  }
  return s1 * s1 + s2 * s2 - k * s1 * s2;
}

// Keeps the software-mixer answer in place for one test.
class SoftMixerScope {
 public:
  // The hook found here is put back by the destructor, so the answer does not leak into later
  // tests.
  SoftMixerScope() : previous_(SetAudioOptionHook(&SoftMixerYes)) {}
  ~SoftMixerScope() { SetAudioOptionHook(previous_); }

 private:
  AudioOptionHook previous_;
};

class SoundMixerTest : public SoundSetTest {
 protected:
  // The output a sound set asks for; the device builds the mixer for it.
  void Open(std::uint16_t channels = 2, std::uint32_t rate = 22050) {
    // Loading the output-format file rebuilds the device's renderers, so the mixer pointer is
    // fetched again after each load and one from before it must not be used.
    PutOutputFormat(channels, rate);
    ASSERT_EQ(LoadFile("qsgio.wap"), 0);
    mixer = dynamic_cast<SoundMixer*>(device.general_renderer);
    ASSERT_NE(mixer, nullptr);
    channels_ = channels;
  }
  // A kept voice over bytes the test owns (an exact-size allocation, so a read
  // past them is caught under ASan).
  SoundVoice* Voice(std::vector<std::uint8_t> bytes, const platform::WaveFormat& format, std::uint8_t loop,
                    std::uint16_t volume = 65535, std::int8_t pan = 0, std::uint32_t frequency = 0) {
    data_.push_back(std::make_unique<std::vector<std::uint8_t>>(std::move(bytes)));
    // The voice keeps a pointer to its format, and callers often pass a temporary. The copy has
    // its own allocation, so it stays put when formats_ grows.
    formats_.push_back(std::make_unique<platform::WaveFormat>(format));
    auto voice = std::make_unique<SoundVoice>();
    voice->data = data_.back()->data();
    voice->data_size = static_cast<std::uint32_t>(data_.back()->size());
    voice->format = formats_.back().get();
    // Frequency 0 means the format's own rate. The mixer's step is this value over the output
    // rate: 11025 into 22050 gives 0.5.
    voice->base_frequency = frequency ? frequency : format.samples_per_sec;
    // Without this flag the mixer deletes a voice at its end, as VoiceEnds shows, and voices_
    // would then delete it a second time.
    voice->flags = kVoiceKept;
    voice->loop = loop;
    voice->SetVolumePan(volume, pan);
    voice->renderer = mixer;
    voices_.push_back(std::move(voice));
    return voices_.back().get();
  }
  // One update and the block it mixed, as samples.
  std::vector<std::int16_t> Block() {
    // The rendered block is the one just mixed only while the play cursor stands level with the
    // write position, so updates and renders have to stay paired. At 22050 Hz stereo it holds 512
    // frames, 1024 samples, with left at even indexes and right at odd ones.
    device.Update();
    const std::vector<std::uint8_t> bytes = capture->Render(mixer->block_frames());
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
  }
  // Counts the voices the mixer still has to mix, a stereo twin included. The list is read under
  // the mixer's lock.
  std::size_t Listed() {
    std::lock_guard guard(mixer->lock);
    return mixer->voices.Count();
  }

  SoftMixerScope soft;
  SoundMixer* mixer = nullptr;
  int channels_ = 2;

 private:
  // Members are destroyed in reverse order, so the voices go before the formats and bytes they
  // point to. Keep voices_ last.
  std::vector<std::unique_ptr<std::vector<std::uint8_t>>> data_;
  std::vector<std::unique_ptr<platform::WaveFormat>> formats_;
  std::vector<std::unique_ptr<SoundVoice>> voices_;  // after the device's release, which stops them
};

// At namespace scope, so voices may hold its address. Its rate equals the default output rate,
// which makes the step exactly 1.0.
const platform::WaveFormat kMono16 = platform::PcmFormat(22050, 1, 16);

TEST_F(SoundMixerTest, Arithmetic) {
  Open();
  {
    SCOPED_TRACE("the step-1.0 product against a direct evaluation, every gain on a sample sweep");
    // The hand-picked values are the extremes and small odd numbers, where rounding and sign
    // errors show. The sweep adds a value every 251 across the whole 16-bit range.
    std::vector<std::int16_t> sweep = {-32768, -32767, -16385, -2, -1, 0, 1, 2, 3, 16385, 32766, 32767};
    for (int s = -32768; s < 32768; s += 251) sweep.push_back(static_cast<std::int16_t>(s));
    const std::vector<std::uint8_t> src = Pcm16(sweep);
    std::vector<std::int16_t> out(sweep.size() * 2);
    int wrong = 0;
    // The two gains add up to 32767, so each side meets every gain while left and right still
    // differ within a pass. Mismatches are counted, not asserted singly, as there are about 18
    // million comparisons.
    for (int gain = 0; gain <= 32767; ++gain) {
      mix::MonoToStereo<false>(out.data(), src.data(), sweep.size(), static_cast<std::int16_t>(gain),
                               static_cast<std::int16_t>(32767 - gain));
      for (std::size_t i = 0; i < sweep.size(); ++i) {
        wrong += out[2 * i] != DirectProduct(sweep[i], gain);
        wrong += out[2 * i + 1] != DirectProduct(sweep[i], 32767 - gain);
      }
    }
    EXPECT_EQ(wrong, 0);
  }
  {
    SCOPED_TRACE("two full-scale voices, hard right: their sum saturates to 32767 and -32768");
    // One voice alone stays in range: 32767 at gain 32767 gives 32766, and -32768 gives -32768.
    // The two together make 65532 or -65536, which would wrap to a small number if the sum were
    // not clamped.
    for (std::int16_t full : {std::int16_t{32767}, std::int16_t{-32768}}) {
      SoundVoice* a = Voice(Pcm16(std::vector<std::int16_t>(2048, full)), kMono16, 1, 65535, 127);
      SoundVoice* b = Voice(Pcm16(std::vector<std::int16_t>(2048, full)), kMono16, 1, 65535, 127);
      ASSERT_EQ(mixer->StartVoice(a), 0);
      ASSERT_EQ(mixer->StartVoice(b), 0);
      const std::vector<std::int16_t> block = Block();
      EXPECT_EQ(block[1], full > 0 ? 32767 : -32768);
      EXPECT_EQ(block[0], 0);  // no left gain at pan 127
      // Both voices loop, so they must be stopped here or they would add to the next pass's sum.
      mixer->StopVoice(a);
      mixer->StopVoice(b);
    }
  }
  {
    SCOPED_TRACE("8-bit samples become (byte - 128) x 256");
    // Byte 0 becomes -32768, 128 becomes 0 and 255 becomes 32512. The eight looping bytes fill the
    // 16 checked frames twice, so the loop's wrap is checked as well.
    const std::vector<std::uint8_t> bytes = {0, 1, 127, 128, 129, 254, 255, 64};
    SoundVoice* v = Voice(bytes, platform::PcmFormat(22050, 1, 8), 1, 65535, 127);
    ASSERT_EQ(mixer->StartVoice(v), 0);
    const std::vector<std::int16_t> block = Block();
    for (std::size_t i = 0; i < 16; ++i)
      EXPECT_EQ(block[2 * i + 1], DirectProduct((bytes[i % 8] - 128) * 256, 32767)) << i;
    mixer->StopVoice(v);
  }
}

TEST_F(SoundMixerTest, Scheduling) {
  struct Rate {
    std::uint32_t rate, frames;
  };
  for (const Rate& r : {Rate{8000, 256}, Rate{11025, 256}, Rate{22050, 512}, Rate{44100, 1024}, Rate{48000, 1024}})
    EXPECT_EQ(MixerBlockFrames(r.rate), r.frames) << r.rate;
  Open();
  platform::SoundBufferCaps caps;
  mixer->output_buffer()->GetCaps(&caps);
  // The loop holds 16 blocks: 512 frames of 4 bytes make 2048, and 16 x 2048 = 32768.
  EXPECT_EQ(caps.buffer_bytes, 32768u);
  EXPECT_EQ(mixer->block_bytes(), 2048u);
  {
    SCOPED_TRACE("with the cursor held, the mixer stops one block plus four ahead of it");
    std::vector<std::uint32_t> writes;
    // Nothing is rendered between these updates, so the cursor stays at 0. The fifth block takes
    // the write position to 10240, and later updates mix nothing until the cursor moves.
    for (int i = 0; i < 7; ++i) {
      device.Update();
      writes.push_back(mixer->write_position());
    }
    EXPECT_EQ(writes, (std::vector<std::uint32_t>{2048, 4096, 6144, 8192, 10240, 10240, 10240}));
  }
  {
    SCOPED_TRACE("with the cursor moving, one block per update, round the loop");
    // Plays the five blocks mixed ahead, 5 x 512 x 4 = 10240 bytes. Without this, Block would
    // return blocks mixed earlier.
    capture->Render(5 * 512);  // the cursor catches up with the write position
    for (int i = 1; i <= 20; ++i) {
      const std::uint32_t before = mixer->write_position();
      Block();
      // From 10240 the eleventh block reaches 32768 and the position wraps to 0, so twenty updates
      // cross the end of the loop once.
      EXPECT_EQ(mixer->write_position(), (before + 2048) % 32768) << i;
    }
  }
  {
    SCOPED_TRACE("silence once no voice plays");
    SoundVoice* loud = Voice(Pcm16(std::vector<std::int16_t>(1000, 20000)), kMono16, 1);
    ASSERT_EQ(mixer->StartVoice(loud), 0);
    for (int i = 0; i < 20; ++i) EXPECT_NE(Block()[0], 0);
    mixer->StopVoice(loud);
    // Twenty blocks is more than the 16 the loop holds, so every loud block must have been
    // overwritten with silence. One left behind would sound again a lap later.
    for (int i = 0; i < 20; ++i) {
      const std::vector<std::int16_t> block = Block();
      EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](std::int16_t s) { return s == 0; })) << i;
    }
  }
}

TEST_F(SoundMixerTest, MendedFaults) {
  {
    SCOPED_TRACE("a stereo source at step 0.5 keeps its 440 Hz left and 880 Hz right apart");
    Open();
    std::vector<std::int16_t> frames;
    // 11025 frames are one second, a whole number of cycles of both tones, so the source loops
    // without a jump that would add other frequencies.
    for (int i = 0; i < 11025; ++i) {
      frames.push_back(static_cast<std::int16_t>(std::lround(12000 * std::sin(2 * M_PI * 440 * i / 11025.0))));
      frames.push_back(static_cast<std::int16_t>(std::lround(12000 * std::sin(2 * M_PI * 880 * i / 11025.0))));
    }
    SoundVoice* v = Voice(Pcm16(frames), platform::PcmFormat(11025, 2, 16), 1);
    ASSERT_EQ(mixer->StartVoice(v), 0);
    std::vector<std::int16_t> out;
    for (int i = 0; i < 16; ++i) {
      const std::vector<std::int16_t> block = Block();
      out.insert(out.end(), block.begin(), block.end());
    }
    // Each side must hold over 100 times more of its own tone than of the other. Interpolating
    // between neighbouring samples instead of neighbouring frames would blend left into right and
    // fail this.
    EXPECT_GT(Power(out, 2, 0, 440, 22050), 100 * Power(out, 2, 0, 880, 22050));
    EXPECT_GT(Power(out, 2, 1, 880, 22050), 100 * Power(out, 2, 1, 440, 22050));
    mixer->StopVoice(v);
  }
  {
    SCOPED_TRACE("full volume at full pan: a gain of 32767, not a flipped 32768");
    struct Row {
      std::int32_t pan;
      std::uint16_t left, right;
    };
    // The mixing routines take signed 16-bit gains, in which 32768 would read as -32768 and invert
    // the sound, so half of the full level has to stop at 32767.
    for (const Row& row : {Row{127, 0, 32767}, Row{-127, 32767, 0}, Row{0, 16384, 16384}}) {
      const MixerGains gains = MixerPanGains(65535, row.pan);
      EXPECT_EQ(gains.left, row.left) << row.pan;
      EXPECT_EQ(gains.right, row.right) << row.pan;
    }
  }
  {
    SCOPED_TRACE("an 8000 Hz output mixes 256-frame blocks");
    device.Release();
    // The device takes ownership of the new sink, so the lambda notes its address in capture
    // first. Open then replaces the mixer pointer, which belonged to the released device.
    ASSERT_EQ(device.Init(0,
                          [&] {
                            auto sink = std::make_unique<platform::CaptureSink>();
                            capture = sink.get();
                            return sink;
                          }()),
              0);
    Open(1, 8000);
    EXPECT_EQ(mixer->block_frames(), 256u);
    SoundVoice* v = Voice(Pcm16(std::vector<std::int16_t>(300, 10000)), platform::PcmFormat(8000, 1, 16), 1);
    ASSERT_EQ(mixer->StartVoice(v), 0);
    const std::vector<std::int16_t> block = Block();
    ASSERT_EQ(block.size(), 256u);
    // Centre gain 16384 takes a quarter and the product doubles it: 10000 becomes 2500, then 5000.
    // The 300 looping samples are not a multiple of the block.
    EXPECT_TRUE(
        std::all_of(block.begin(), block.end(), [](std::int16_t s) { return s == DirectProduct(10000, 16384); }));
    mixer->StopVoice(v);
  }
}

// The pan law between the centre and the sides (a quarter of the level each at 0, the
// louder side rising to all of it at 60 degrees), and the frequency a voice must move by,
// more than 10 Hz, before its step changes.
TEST_F(SoundMixerTest, PanLawAndFrequencyTolerance) {
  struct Row {
    std::int32_t pan;
    std::uint16_t left, right;
  };
  // g = 2 / (1 + ((sin 60 - s) / (sin 60 + s))^2), s = sin(pan x 0.008245651): left a
  // quarter of the level times 2 - g, right times g.
  const Row rows[] = {{1, 16072, 16696},  {32, 7336, 25431},   {64, 2145, 30623},  {100, 221, 32547},
                      {126, 0, 32767},    {-1, 16696, 16072},  {-64, 30623, 2145}, {-126, 32767, 0}};
  // Pan 64 worked through: s = 0.5036, the ratio 0.2646 squares to 0.0700, and g = 1.8691. A
  // quarter of 65535 is 16383.75, so right is 30623 and left, times 0.1309, is 2145. Negative pans
  // swap the sides.
  for (const Row& row : rows) {
    const MixerGains gains = MixerPanGains(65535, row.pan);
    EXPECT_EQ(gains.left, row.left) << row.pan;
    EXPECT_EQ(gains.right, row.right) << row.pan;
  }
  // Volume scales both sides alike: a quarter of 32768 is 8192, times 1.8691 is 15312 and times
  // 0.1309 is 1072.
  const MixerGains half = MixerPanGains(32768, 64);
  EXPECT_EQ(half.left, 1072);
  EXPECT_EQ(half.right, 15312);

  Open();
  SoundVoice* v = Voice(Pcm16(std::vector<std::int16_t>(4000, 1000)), kMono16, 1);
  ASSERT_EQ(mixer->StartVoice(v), 0);
  // A changed frequency takes effect when a block is mixed, so one is mixed before the step is
  // read. The record is the mixer's own and is read under its lock.
  const auto step = [&] {
    Block();
    std::lock_guard guard(mixer->lock);
    return static_cast<SoundMixerVoice*>(v->mixer_record.get())->step;
  };
  EXPECT_EQ(step(), 1.0f);
  struct Move {
    std::uint32_t frequency;
    float step;
  };
  // Within 10 Hz of the frequency the step was made for, the step stays; beyond, it follows.
  const Move moves[] = {{22060, 1.0f}, {22040, 1.0f}, {22061, 22061.0f / 22050}, {22070, 22061.0f / 22050},
                        {22072, 22072.0f / 22050}, {11025, 0.5f}};
  // The rows depend on their order, because the distance is measured from the frequency the step
  // was last made for. 22061 is 11 Hz from 22050 and moves it; 22070 is then only 9 Hz away and
  // does not; 22072 is 11 Hz away and does.
  for (const Move& m : moves) {
    v->base_frequency = m.frequency;
    EXPECT_EQ(step(), m.step) << m.frequency;
  }
  mixer->StopVoice(v);
}

TEST_F(SoundMixerTest, VoiceEnds) {
  Open();
  {
    SCOPED_TRACE("a voice that does not loop: the rest of its block is silent, and a kept one stays");
    SoundVoice* v = Voice(Pcm16(std::vector<std::int16_t>(100, 20000)), kMono16, 0, 65535, 127);
    ASSERT_EQ(mixer->StartVoice(v), 0);
    const std::vector<std::int16_t> block = Block();
    for (std::size_t i = 0; i < 512; ++i) EXPECT_EQ(block[2 * i + 1], i < 100 ? DirectProduct(20000, 32767) : 0) << i;
    // The voice can still be read here because it is kept: its end takes it off the mixer's list
    // but does not delete it.
    EXPECT_EQ(v->state, kVoiceFinished);
    EXPECT_EQ(Listed(), 0u);
  }
  {
    SCOPED_TRACE("a voice not kept is deleted at its end, with its owner told");
    bool deleted = false;
    // Allocated with plain new and without the kept flag, because the mixer deletes it.
    auto* v = new WatchedVoice(&deleted);
    // 700 samples run over one block of 512, leaving 188, so the voice must survive the first
    // block and go in the second.
    const std::vector<std::uint8_t> bytes = Pcm16(std::vector<std::int16_t>(700, 1000));
    v->data = bytes.data();
    v->data_size = static_cast<std::uint32_t>(bytes.size());
    v->format = &kMono16;
    v->base_frequency = 22050;
    AudioService owner;
    owner.Attach(v);
    ASSERT_EQ(mixer->StartVoice(v), 0);
    Block();
    EXPECT_FALSE(deleted);
    Block();
    EXPECT_TRUE(deleted);
    // Deletion has to unlink the voice from its owner too, or the owner's list would point at
    // freed memory.
    EXPECT_EQ(owner.voices.head(), nullptr);
  }
  {
    SCOPED_TRACE("a pair's voice ends: its twin goes with it and is not mixed");
    const std::vector<std::uint8_t> bytes = Pcm16(std::vector<std::int16_t>(300, 20000));
    auto* v = new SoundVoice();  // not kept: deleted at its end
    v->data = bytes.data();
    v->data_size = static_cast<std::uint32_t>(bytes.size());
    v->format = &kMono16;
    v->base_frequency = 22050;
    v->stereo_spread = 5;
    ASSERT_EQ(mixer->StartVoice(v), 0);
    ASSERT_NE(v->stereo_twin, nullptr);
    EXPECT_EQ(Listed(), 2u);
    // Only the twin holds a budget place: the test never registered the first voice, while
    // StartVoice registered the twin it made.
    EXPECT_EQ(device.budgets[kBudgetAll].in_use, 1u);  // the twin registered
    // The voice, hard left, starts 5 ms (110 frames) into its data and ends
    // first; its twin, hard right, is not mixed after it.
    const std::vector<std::int16_t> block = Block();
    EXPECT_EQ(block[0], DirectProduct(20000, 32767));
    // 300 frames less the 110 skipped leave 190, so frame 189 is the last to sound and frame 190
    // is silent.
    EXPECT_EQ(block[2 * 189], DirectProduct(20000, 32767));
    EXPECT_EQ(block[2 * 190], 0);
    // Odd indexes are the right side, where only the twin would sound. It still had data for this
    // block, so any sound there means it was mixed after its partner ended.
    EXPECT_TRUE(
        std::all_of(block.begin(), block.end(), [&, i = 0](std::int16_t s) mutable { return i++ % 2 == 0 || s == 0; }));
    EXPECT_EQ(Listed(), 0u);
    EXPECT_EQ(device.budgets[kBudgetAll].in_use, 0u);
  }
}

// Odd sizes and offsets, steps from a quarter to the frequency limit, every
// source format: nothing is read outside the data (ASan watches the exact-size
// allocations), a looping voice sounds in every block and one that does not
// loop ends.
TEST_F(SoundMixerTest, ReadsOnlyInsideTheData) {
  Open();
  for (std::uint16_t channels : {1, 2}) {
    for (std::uint16_t bits : {8, 16}) {
      const platform::WaveFormat format = platform::PcmFormat(22050, channels, bits);
      // The small sizes include ones with a broken last frame or no whole frame at all, and some
      // of the offsets below lie past the end of the data.
      for (std::size_t size : {1u, 2u, 3u, 5u, 6u, 7u, 1001u, 1003u, 2050u}) {
        for (std::uint32_t offset : {0u, 1u, 3u, 5u}) {
          for (std::uint32_t frequency : {5512u, 22050u, 99225u, 100000u}) {
            for (std::uint8_t loop : {0, 1}) {
              SCOPED_TRACE(std::to_string(channels) + " ch, " + std::to_string(bits) + " bits, " +
                           std::to_string(size) + " bytes from " + std::to_string(offset) + " at " +
                           std::to_string(frequency) + " Hz, loop " + std::to_string(loop));
              // One byte value throughout makes every position non-zero in each format: 0xC5 is 69
              // above the 8-bit centre, and 0xC5C5 is -14907. Silence from a looping voice
              // therefore means that it stopped reading.
              SoundVoice* v = Voice(std::vector<std::uint8_t>(size, 0xC5), format, loop, 65535, 0, frequency);
              v->start_offset = offset;
              ASSERT_EQ(mixer->StartVoice(v), 0);
              // An odd last byte is not counted. Three bytes of 16-bit stereo leave 2, less than
              // the 4-byte frame, so no sound is demanded; five bytes leave 4, one frame.
              const bool whole_frame = size - size % 2 >= format.block_align;
              // A non-looping voice of these sizes ends within 17 blocks.
              for (int b = 0; b < (loop ? 3 : 20) && Listed() > 0; ++b) {
                const std::vector<std::int16_t> block = Block();
                if (loop && whole_frame) {
                  EXPECT_TRUE(std::any_of(block.begin(), block.end(), [](auto s) { return s != 0; }));
                }
              }
              if (!loop) {
                EXPECT_EQ(Listed(), 0u);
              }
              // Also reached by voices that have already ended; being kept, they still exist.
              mixer->StopVoice(v);
            }
          }
        }
      }
    }
  }
}

TEST_F(SoundMixerTest, ListenerPanAndDistance) {
  const float listener[3] = {0, 0, 0};
  const float front[3] = {0, 0, 1};
  const float top[3] = {0, 1, 0};
  struct Row {
    const char* what;
    float source[3];
    std::int32_t pan;
  };
  // front x top points along -x: a source there is at +60 degrees.
  for (const Row& row : {Row{"along front x top", {-5, 0, 0}, 127}, Row{"the other side", {5, 0, 0}, -127},
                         Row{"straight ahead", {0, 0, 5}, 0}, Row{"straight above", {0, 5, 0}, 0},
                         Row{"ahead and to the side", {-5, 0, 10}, 24}}) {
    // Only the sideways part of the direction moves the pan, so sources ahead and overhead both
    // give 0.
    EXPECT_EQ(SoundMixer::ListenerPan(row.source, listener, front, top), row.pan) << row.what;
  }
  Open();
  const float velocity[3] = {0, 0, 0};
  // The device stores pointers to these local arrays, in the order top, front, position, velocity.
  // They must outlive every mix that uses them.
  device.listener_vectors[0] = top;
  device.listener_vectors[1] = front;
  device.listener_vectors[2] = listener;
  device.listener_vectors[3] = velocity;
  device.max_distance_3d = 100.0f;
  mixer->model_3d = 1;
  struct Place {
    float position[3];
    float gain;
  };
  for (const Place& p : {Place{{0, 0, 3}, 1.0f}, Place{{0, 0, 10}, 0.25f}, Place{{0, 0, 100}, 0.0f}}) {
    SoundVoice* v = Voice(Pcm16(std::vector<std::int16_t>(64, 1)), kMono16, 1);
    v->mode = kMode3D;
    v->reference_distance = 2.0f;
    // Points into the current row, so the voice is stopped before the loop moves on.
    v->position = p.position;
    ASSERT_EQ(mixer->StartVoice(v), 0);
    // Mixing the voice directly works out its distance gain without a device update or a rendered
    // block.
    EXPECT_EQ(mixer->Mix(v, false), 0);
    EXPECT_FLOAT_EQ(v->distance_gain, p.gain) << p.position[2];
    mixer->StopVoice(v);
  }
  // The arrays end with this test, so the device's pointers to them are cleared first. The loop
  // variable is a reference, so the device's own slots are written.
  for (const float*& vector : device.listener_vectors) vector = nullptr;
}

// A ten-second stream through its ring, played by the mixer while the file
// thread refills the ring: every frame once, in order, at the mixer's level.
class SoundMixerStream : public StreamTest {
 protected:
  void SetUp() override {
    // The hook goes in before the base SetUp, because the device already has its renderer when the
    // test body starts. TearDown runs the other way round.
    previous_ = SetAudioOptionHook(&SoftMixerYes);
    StreamTest::SetUp();
  }
  void TearDown() override {
    StreamTest::TearDown();
    SetAudioOptionHook(previous_);
  }
  AudioOptionHook previous_ = nullptr;
};

// Sets the flag the test passed as context and ignores every other code. The test reads that flag
// under the sound lock.
void NoteClosed(std::uint32_t code, void* context) {
  if (code == kStreamClosed) *static_cast<bool*>(context) = true;
}

TEST_F(SoundMixerStream, PlaysTheRingWithoutGapOrRepeat) {
  ASSERT_NE(dynamic_cast<SoundMixer*>(device.general_renderer), nullptr);
  const std::vector<std::uint8_t> pcm = Tone(22050, 2, 16, 10.0);
  PutWave("long.wav", pcm, platform::PcmFormat(22050, 2, 16));
  bool closed = false;
  {
    auto player = std::make_unique<CdStreamPlayer>(device, io);
    {
      std::lock_guard lock(core::g_SoundLock);
      ASSERT_EQ(player->Open(StreamFormat{}), 0);
      player->ready = 1;
      ASSERT_EQ(player->Play("long.wav", &NoteClosed, &closed), 0);
    }
    // The limit keeps the test from running for ever if the close never comes; the check of the
    // flag after the loop then fails.
    for (int t = 0; t < 1000; ++t) {
      {
        // The inner block drops the lock before Tick, so it is held just for reading the flag.
        std::lock_guard lock(core::g_SoundLock);
        if (closed) break;
      }
      Tick({player.get()});
    }
    std::lock_guard lock(core::g_SoundLock);
    EXPECT_TRUE(closed);
    // Destroys the player while the lock is held. Left to the end of the block, it would go after
    // the lock, which was declared later and so is released first.
    player.reset();
  }
  for (int t = 0; t < 10; ++t) Tick({});  // what the loop still held plays out
  std::vector<std::int16_t> heard(out.size() / 2);
  std::memcpy(heard.data(), out.data(), heard.size() * 2);
  std::vector<std::int16_t> expected(pcm.size() / 2);
  // A centred voice comes out at about half level: 1000 x 16384 / 65536 = 250, doubled to 500. The
  // cast restores the sign of the two joined bytes.
  for (std::size_t i = 0; i < expected.size(); ++i)
    expected[i] =
        static_cast<std::int16_t>(DirectProduct(static_cast<std::int16_t>(pcm[2 * i] | (pcm[2 * i + 1] << 8)), 16384));
  // The two line up at their first sounding samples.
  auto nonzero = [](std::int16_t s) { return s != 0; };
  const auto heard_first = std::find_if(heard.begin(), heard.end(), nonzero) - heard.begin();
  // The search runs on the scaled samples, not the raw ones, because a raw 3 is rounded to 0 and
  // could not be found in the output.
  const auto expected_first = std::find_if(expected.begin(), expected.end(), nonzero) - expected.begin();
  // Keeps the difference below from being negative, which the unsigned cast would turn into a huge
  // offset.
  ASSERT_GE(heard_first, expected_first);
  const std::size_t at = static_cast<std::size_t>(heard_first - expected_first);
  // An even offset is a whole number of stereo frames, so left is compared with left.
  ASSERT_EQ(at % 2, 0u);
  // Keeps the comparison inside the captured sound, and fails if the stream was cut short.
  ASSERT_LE(at + expected.size(), heard.size());
  // A gap or a repeat shifts everything after it, so the count alone can be large; the lowest
  // index shows where it began.
  std::size_t wrong = 0, first_wrong = expected.size();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (heard[at + i] != expected[i]) {
      ++wrong;
      first_wrong = std::min(first_wrong, i);
    }
  }
  EXPECT_EQ(wrong, 0u) << "first at sample " << first_wrong;
}

}  // namespace
}  // namespace tympan::testing
