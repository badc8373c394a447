#pragma once
// VoiceDevice: what voices ask of the sound device (sample lookup, the voice
// budgets, the fade tick length). The sound device implements it; tests use a
// fake with scripted samples and budgets.
#include <cstdint>

namespace tympan {

class SoundVoice;
struct Sample;

class VoiceDevice {
 public:
  virtual ~VoiceDevice() = default;
  // The sample of a sound id, or null.
  virtual Sample* FindSample(std::uint32_t sound_id) = 0;
  // 0 when every budget of the mode has room (the voice is then counted, marked
  // registered and given its renderer), -1 otherwise.
  virtual std::int32_t RegisterVoice(SoundVoice* voice, std::uint32_t mode) = 0;
  // Gives the budgets back, stops the voice, detaches it from its owner.
  virtual void UnregisterVoice(SoundVoice* voice) = 0;
  // Milliseconds per fade step (17).
  virtual std::uint32_t TickLength() const = 0;
};

// The device voices use; set by the sound device while it lives.
extern VoiceDevice* g_VoiceDevice;

inline constexpr std::uint32_t kDefaultTickLength = 17;

}  // namespace tympan
