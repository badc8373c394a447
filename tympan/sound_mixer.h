#pragma once
// SoundMixer: the renderer that mixes every voice itself, block by block, into
// one looping output buffer on the sound output, instead of giving each voice a
// buffer of its own. Voices are point-sampled to the output rate, scaled by
// Q15 gains and summed as 16-bit samples with signed saturation.
//
// It is a diagnostic renderer, chosen by a setting at a sound set's load: its
// output runs at most five blocks (about 116 ms at 22050 Hz) ahead of the play
// cursor and is refilled only by the 16 ms tick, so a tick held up by a bank or
// clip load lets the output loop replay up to 32768 bytes of stale sound. The
// voice controller stays the normal output path.
//
// Voice data is read inside Update, under the sound lock, through the data of
// the voice's buffer (the sample's, a clip's or a stream's ring); every writer
// of such a buffer writes under the same lock.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/sound/wave_format.h"
#include "tympan/sound_voice.h"
#include "tympan/voice_renderer.h"

namespace platform {
class SoundBuffer;
}

namespace tympan {

class SoundDevice;

// The output loop's size, and the blocks the mixer keeps ready beyond the
// block under the play cursor.
inline constexpr std::uint32_t kMixerOutputBytes = 32768;
inline constexpr std::uint32_t kMixerBlocksAhead = 1;
// The highest output rate the mixer takes (the highest a sound set may ask for);
// its scratch buffer holds one block of stereo at this rate.
inline constexpr std::uint32_t kMixerMaxRate = 48000;
// The highest voice frequency, as the sound output clamps it.
inline constexpr std::uint32_t kMixerMaxFrequency = 100000;

// Frames of one block: 256 for every 11025 Hz of output, and never fewer than
// 256 (below 11025 Hz the division alone would give empty blocks).
std::uint32_t MixerBlockFrames(std::uint32_t output_rate);

// The Q15 gains of a level (volume with every gain applied, 0 to 65535) at a
// pan (-127 to 127): a quarter of the level, split by the mixer's pan law (about
// -6 dB each side at the centre), each at most 32767.
struct MixerGains {
  std::uint16_t left = 0;
  std::uint16_t right = 0;
};
MixerGains MixerPanGains(std::int32_t level, std::int32_t pan);

// The mixer's record of one voice, owned by the voice.
class SoundMixerVoice : public MixerVoice {
 public:
  std::uint64_t end = 0;    // bytes the voice may read: its data size cut to even and to whole frames
  std::uint64_t start = 0;  // where it starts: its start offset cut to its block align
  std::uint32_t reserved = 0;
  std::uint64_t read = 0;  // the next frame's byte offset in the data
  std::uint16_t left_gain = 0;
  std::uint16_t right_gain = 0;
  float current_frequency = 0;
  float target_frequency = 0;
  float step = 1.0f;  // source frames per output frame
  float fraction = 0;
  // The gains as multiplier words: right, left, right, left.
  std::int16_t gain_words[4] = {};
  // The level and pan the gains were made for (-1: none yet).
  std::int32_t applied_level = -1;
  std::int32_t applied_pan = 0;
};

class SoundMixer : public VoiceRenderer {
 public:
  // A mixer whose output loop has the output's rate and channels in 16 bits.
  // usable() is false when the loop cannot be made (or the output rate is
  // beyond kMixerMaxRate); the device then keeps the voice controller.
  SoundMixer(SoundDevice& device, const platform::WaveFormat& output_format, std::uint32_t flags);
  ~SoundMixer() override;

  std::int32_t StartVoice(SoundVoice* voice) override;
  void StopVoice(SoundVoice* voice) override;
  // The voice's read offset in its data; 0xFFFFFFFF for a voice the mixer does not hold.
  std::uint32_t GetPlayPosition(SoundVoice* voice) override;
  // Mixes one block when the output has room for it.
  void Update() override;
  std::int32_t SetMode(std::uint32_t flags) override;
  void Reserved5() override {}
  void SetDistanceFactor(float factor) override;
  void SetDopplerFactor(float factor) override;
  void SetRolloffFactor(float factor) override;
  void SetListener(const float*, const float*, const float*, const float*) override {}

  // One voice's parameters for the next block: its fade and envelope step, its
  // 3D place, then its gains and step when they changed (or when forced). -1
  // when the fade or the envelope ended the voice (stop and delete it unless kept).
  std::int32_t Mix(SoundVoice* voice, bool forced);
  // The pan (-127 to 127) of a source seen from a listener looking along front
  // with top up, by the mixer's own law.
  static std::int32_t ListenerPan(const float* source, const float* listener, const float* front, const float* top);

  bool usable() const { return output_buffer_ != nullptr; }
  std::uint32_t block_frames() const { return block_frames_; }
  std::uint32_t block_bytes() const { return block_bytes_; }
  std::uint32_t write_position() const;
  platform::SoundBuffer* output_buffer() { return output_buffer_; }

  std::uint32_t output_started = 0;
  std::uint32_t blocks_ahead = kMixerBlocksAhead;
  std::uint8_t active = 1;
  std::uint32_t tick_length = 17;
  std::uint32_t model_3d = 0;
  float max_distance = 1000.0f;
  float distance_factor = 1.0f;
  float doppler_factor = 1.0f;
  float rolloff_factor = 0.0f;

 private:
  // The parameters alone (no fade or envelope step).
  void ComputeParameters(SoundVoice* voice, SoundMixerVoice& record, bool forced);
  void Place3D(SoundVoice* voice);
  // Mixes the voice's share of the block: stores it when first, adds it with
  // saturation otherwise. -1 when a voice that does not loop ran out of data.
  std::int32_t MixVoice(SoundVoice& voice, SoundMixerVoice& record, std::span<const std::uint8_t> data, bool first);
  void MakeTwin(SoundVoice* voice);
  void MixBlock(std::unique_lock<std::recursive_mutex>& guard);

  SoundDevice& device_;
  platform::WaveFormat output_format_;
  platform::SoundBuffer* output_buffer_ = nullptr;
  std::uint32_t block_frames_ = 0;
  std::uint32_t block_bytes_ = 0;
  std::uint32_t output_channels_ = 2;
  std::vector<std::int16_t> block_;
  std::vector<std::int16_t> scratch_;
  std::vector<SoundVoice*> walk_;
};

}  // namespace tympan
