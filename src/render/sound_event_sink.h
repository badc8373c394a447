#pragma once
// Where the arena's show effects send their sound events (a firework burst the camera
// can see). The application connects the sound manager's dispatcher; until it does,
// events go nowhere. Called on the window thread; the receiver takes its own lock.
#include <cstdint>

namespace render {

class SoundEventSink {
 public:
  virtual ~SoundEventSink() = default;
  virtual void Dispatch(int32_t event, int32_t a, int32_t b, int32_t c) = 0;
};

// The sink the effects use; null sends nothing. Not owned.
void SetSoundEventSink(SoundEventSink* sink);
SoundEventSink* GetSoundEventSink();

}  // namespace render
