#pragma once
// VoiceRenderer: the object that turns voices into sound, through the device's
// buffers (the voice controller) or the software mixer. It holds the voices it
// plays, in start order, under its own lock; the lock is always taken inside
// the sound lock and left around calls that may delete a voice or call back
// into a service.
#include <cstdint>
#include <mutex>

#include "tympan/voice_list.h"

namespace tympan {

class SoundVoice;

class VoiceRenderer {
 public:
  VoiceRenderer() = default;
  VoiceRenderer(const VoiceRenderer&) = delete;
  VoiceRenderer& operator=(const VoiceRenderer&) = delete;
  // Frees the nodes of the voice list, not the voices.
  virtual ~VoiceRenderer() = default;

  // 0, or a negative code when no buffer could be had for the voice.
  virtual std::int32_t StartVoice(SoundVoice* voice) = 0;
  virtual void StopVoice(SoundVoice* voice) = 0;
  // The byte position of the play cursor in the voice's buffer.
  virtual std::uint32_t GetPlayPosition(SoundVoice* voice) = 0;
  // One 16 ms tick of work for every voice.
  virtual void Update() = 0;
  virtual std::int32_t SetMode(std::uint32_t flags) = 0;
  virtual void Reserved5() = 0;
  virtual void SetDistanceFactor(float factor) = 0;
  virtual void SetDopplerFactor(float factor) = 0;
  virtual void SetRolloffFactor(float factor) = 0;
  virtual void SetListener(const float* position, const float* velocity, const float* top, const float* front) = 0;

  // Describes the output format (its format field) and, in 3D, the listener.
  SoundVoice* primary_voice = nullptr;
  // Counted up by the device each time it hands the renderer out.
  std::uint32_t reference_count = 0;
  VoiceList voices;
  std::recursive_mutex lock;
  std::uint32_t enabled = 0;
  // 1 when stream buffers must be locked per transfer, 0 when their memory may be written directly.
  std::uint32_t direct_write = 0;
  std::uint32_t update_period = 0;

 protected:
  // Takes the voice and its twin off the list (under the lock) and unlinks the
  // twin, which it returns (null when there is none).
  SoundVoice* UnlistWithTwin(SoundVoice* voice);
  // Ends a voice found finished on the update's walk, with the renderer's lock
  // (held once by guard) left around the stop: it is stopped, and a voice that
  // is not kept is detached from its owner and deleted.
  void EndVoice(SoundVoice* voice, std::unique_lock<std::recursive_mutex>& guard);
};

// A listener factor as the renderers keep it: negatives become 0, then at least 10.
inline float ListenerFactor(float factor) {
  const float floored = factor < 0 ? 0.0f : factor;
  return floored < 10.0f ? 10.0f : floored;
}

}  // namespace tympan
