#pragma once
// VoiceController: the renderer that plays voices through the sound output's
// buffers. Each voice gets a buffer (the sample's own for the first voice of a
// sample, a duplicate for every further one) and starts on the next tick; every
// 16 ms tick runs each voice's fade and envelope, pushes volume, pan and
// frequency to its buffer when they changed, and ends voices whose buffer has
// stopped. A voice with a stereo spread plays as a hard-left/hard-right pair,
// one of the two delayed by the spread.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/sound/wave_format.h"
#include "tympan/voice_renderer.h"

namespace tympan {

class SoundDevice;
class SoundVoice;

// What one tick of a voice's envelope did.
enum class EnvelopeStep {
  kContinue,  // the level moved, held or the voice has no envelope
  kEnded,     // the release fell silent: the voice ends
};
// One tick of the voice's attack-decay-sustain-release envelope. The software
// mixer runs the same step.
EnvelopeStep StepEnvelope(SoundVoice& voice);

class VoiceDevice;
// The second voice of a stereo pair, registered with the device for the
// voice's mode: a copy of the voice without twin, buffer, 3D buffer, listener
// or renderer record, with the opposite spread. The voice is panned hard left
// and the twin hard right; the spread's delay (bytes per second x |spread| /
// 1000, to the nearest byte) goes on the voice's start offset for a positive
// spread, on the twin's otherwise. Null when the device has no room for it.
// Both renderers make their pairs with it.
SoundVoice* NewTwin(VoiceDevice& device, SoundVoice& voice);

// The tables the controller converts through, built by rule once.
struct ControllerTables {
  std::array<std::int16_t, 256> pan;      // index pan + 128: hundredths of a dB
  std::array<float, 256> pan_gain;        // index pan + 128
  std::array<std::int16_t, 1024> volume;  // index volume / 64: hundredths of a dB
};
const ControllerTables& Tables();

// Models of 3D sound.
inline constexpr std::uint32_t kModelNone = 0;
inline constexpr std::uint32_t kModelSoftware = 1;
inline constexpr std::uint32_t kModelHardwareCones = 2;
inline constexpr std::uint32_t kModelHardwarePositions = 3;

class VoiceController : public VoiceRenderer {
 public:
  // A controller whose primary voice describes the output format and mode.
  VoiceController(SoundDevice& device, const platform::WaveFormat& format, std::uint32_t mode);
  ~VoiceController() override;

  std::int32_t StartVoice(SoundVoice* voice) override;
  void StopVoice(SoundVoice* voice) override;
  std::uint32_t GetPlayPosition(SoundVoice* voice) override;
  void Update() override;
  std::int32_t SetMode(std::uint32_t flags) override;
  void Reserved5() override {}
  void SetDistanceFactor(float factor) override;
  void SetDopplerFactor(float factor) override;
  void SetRolloffFactor(float factor) override;
  void SetListener(const float* position, const float* velocity, const float* top, const float* front) override;

  // Gives the voice a buffer: 0, or -2 when none can be had.
  std::int32_t PrepareBuffer(SoundVoice* voice);
  // Makes, prepares and lists the voice's twin for its stereo spread.
  void MakeTwin(SoundVoice* voice);
  // The pan (-127 to 127) of a source seen from a listener looking along front with top up.
  static std::int32_t ListenerPan(const float* source, const float* listener, const float* front, const float* top);

  std::uint32_t apply_mode_3d = 0;
  std::uint32_t buffer_mode_3d = 0;
  std::uint32_t reserved = 0;
  std::uint32_t model_3d = kModelNone;
  // The factors last set on the listener (there is no 3D listener here).
  float distance_factor = 10.0f;
  float doppler_factor = 10.0f;
  float rolloff_factor = 10.0f;

  // The tick counter every controller shares: volume, pan and 3D are pushed
  // when it has reached the update period.
  static std::uint32_t s_tick_counter;

 private:
  // Stops the voice's buffer and gives it back: the sample's own buffer is
  // marked free, a duplicate released.
  void ReleaseBuffer(SoundVoice* voice);
  void PushParameters(SoundVoice* voice);
  void ApplyModel(SoundVoice* voice);

  SoundDevice& device_;
  platform::WaveFormat primary_format_;
  std::vector<SoundVoice*> walk_;  // the voices of one update, in list order
};

}  // namespace tympan
