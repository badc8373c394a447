#pragma once
// SoundVoice: one playing (or ready) sound with its volume, pan, fade, envelope,
// frequency and 3D parameters, and BankVoice, a voice of a bank sample made from
// a sound id. The fields follow the game's voice record; other parts of the
// library read and write them directly.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sound/audio_sink.h"
#include "platform/sound/wave_format.h"

namespace platform {
class SoundBuffer;
class Sound3DBuffer;
class Sound3DListener;
}  // namespace platform

namespace tympan {

class VoiceRenderer;
class AudioService;
struct Sample;

// The software mixer's per-voice record; owned by the voice.
class MixerVoice {
 public:
  virtual ~MixerVoice() = default;
};

// Voice states.
inline constexpr std::uint8_t kVoiceIdle = 0;
inline constexpr std::uint8_t kVoiceStartRequested = 1;
inline constexpr std::uint8_t kVoicePlaying = 2;
inline constexpr std::uint8_t kVoiceFinished = 3;
// Voice flags: bit 0 kept (owned by its creator, never deleted by the renderer).
inline constexpr std::uint8_t kVoiceKept = 0x01;
inline constexpr std::uint8_t kBankVoiceFlags = 0x81;
// Mode bits.
inline constexpr std::uint32_t kMode3D = 0x01;
inline constexpr std::uint32_t kModeHardware = 0x02;
inline constexpr std::uint32_t kModeClip = 0x80;
// Envelope stages.
inline constexpr std::uint8_t kEnvelopeOff = 0xFF;
inline constexpr std::uint8_t kEnvelopeStarting = 0;
// The volume a fade-out ends at.
inline constexpr std::uint16_t kFadeOutVolume = 655;

// What one tick of a fade did.
enum class FadeStep {
  kIdle,           // no fade runs
  kRunning,        // the volume moved one step
  kDone,           // the fade ended on its target; the voice stays
  kStopAndDelete,  // the fade ended and the voice is not kept: stop and delete it
};

class SoundVoice {
 public:
  SoundVoice() = default;
  SoundVoice(const SoundVoice&) = delete;
  SoundVoice& operator=(const SoundVoice&) = delete;

  // Slot 0: unregisters a registered voice from the device; frees the mixer
  // record and the extra buffer.
  virtual ~SoundVoice();
  // -1 without a renderer; 0, starting nothing, when the sample is not resident;
  // otherwise the renderer's StartVoice result.
  virtual std::int32_t Play();
  virtual void Stop();
  virtual void Reserved3() {}
  virtual std::uint16_t SetVolumePan(std::uint16_t new_volume, std::int8_t new_pan);
  virtual void GetVolumePan(std::uint16_t* out_volume, std::int8_t* out_pan);
  virtual void FadeTo(std::uint16_t target, std::uint16_t milliseconds);
  // Clears the kept flag and fades to 655, so the voice is deleted when the fade ends.
  virtual void FadeOut(std::uint16_t milliseconds);
  virtual void SetVectors(const float* new_position, const float* new_velocity, const float* new_cone,
                          const float* new_fourth);
  virtual void SetReferenceDistance(float distance);
  virtual void SetPositionVelocity(const float* new_position, const float* new_velocity);
  virtual void GetVectors(const float** out_position, const float** out_velocity, const float** out_cone,
                          const float** out_fourth);
  virtual float GetReferenceDistance();
  virtual void GetPositionVelocity(const float** out_position, const float** out_velocity);

  // Which stem of a capture the voice plays into; its buffer takes it now and
  // whenever the voice starts.
  void SetStem(platform::SoundStem new_stem);

  // One tick of the fade (the renderer's update runs it). The last step puts
  // the volume on the target.
  FadeStep StepFade();

  const float* position = nullptr;
  const float* velocity = nullptr;
  const float* cone_orientation = nullptr;  // the primary voice: the listener's front
  const float* fourth_vector = nullptr;     // the primary voice: the listener's top
  std::uint32_t cone_inside_angle = 360;
  std::uint32_t cone_outside_angle = 360;
  std::int32_t cone_outside_volume = 0;
  std::uint16_t volume = 65535;
  std::int8_t pan = 0;
  std::int16_t applied_volume = -1;
  std::int16_t applied_pan = 0;
  float pan_gain = 1.0f;
  float envelope_level = 1.0f;
  float fade_factor = 1.0f;
  std::uint32_t fade_steps = 0;
  std::uint16_t fade_target = 0;
  float distance_gain = 1.0f;
  std::uint32_t applied_frequency = 0;
  float frequency_scale = 1.0f;
  float attack_rate = 0.0f;
  float decay_rate = 0.0f;
  float sustain_level = 0.0f;
  float release_rate = 0.0f;
  float reference_distance = 1.0f;
  std::int32_t stereo_spread = 0;
  SoundVoice* stereo_twin = nullptr;
  std::uint32_t mode = 0;
  std::unique_ptr<MixerVoice> mixer_record;
  std::vector<std::uint8_t> extra_buffer;
  Sample* sample = nullptr;
  std::uint32_t data_size = 0;
  const std::uint8_t* data = nullptr;
  std::uint32_t data_file_offset = 0;  // where a bank keeps the data before loading
  const platform::WaveFormat* format = nullptr;
  platform::SoundBuffer* sound_buffer = nullptr;
  platform::Sound3DBuffer* buffer_3d = nullptr;   // none on this device
  platform::Sound3DListener* listener = nullptr;  // none on this device
  std::uint8_t sample_class = 0;
  platform::SoundStem stem = platform::SoundStem::kEffects;
  std::uint8_t state = kVoiceIdle;
  std::uint8_t flags = 0;
  std::uint8_t envelope_stage = kEnvelopeOff;
  std::uint8_t loop = 0;
  std::uint8_t primary_marks[2] = {0, 0};
  std::uint8_t registered = 0;
  VoiceRenderer* renderer = nullptr;
  AudioService* owner = nullptr;
  std::uint32_t base_frequency = 0;
  std::uint32_t start_offset = 0;
};

class BankVoice : public SoundVoice {
 public:
  // Looks the sample up and registers the voice for the sample's mode; a
  // missing sample or a full budget leaves it unregistered (Play gives -1).
  explicit BankVoice(std::uint32_t sound_id);
  ~BankVoice() override;

  // The cone values last sent to a hardware 3D buffer.
  std::uint32_t sent_cone_inside_angle = 0;
  std::uint32_t sent_cone_outside_angle = 0;
  std::int32_t sent_cone_outside_volume = 0;

 private:
  void SetUpEnvelope(Sample& sample);
};

// Round to nearest, half away from zero, whatever the thread's rounding mode
// (the game thread runs toward zero); values beyond an int saturate, and not a
// number gives 0.
std::int32_t RoundToNearest(double value);

}  // namespace tympan
