/*
 * Base behaviour for voice-owning players: attaching and detaching keep the list and each voice's
 * owner pointer in step under the lock, while playing and ticking do nothing unless overridden.
 */
#include "tympan/audio_service.h"

#include "tympan/sound_voice.h"

namespace tympan {

AudioService::~AudioService() {
  // Voices that outlive their service forget it.
  for (VoiceNode* node = voices.head(); node; node = node->next)
    if (node->voice->owner == this) node->voice->owner = nullptr;
}

std::int32_t AudioService::Play(std::uint32_t) { return 0; }

void AudioService::Service() {}

std::int32_t AudioService::Attach(SoundVoice* voice) {
  if (!voice) return 0;
  std::lock_guard guard(lock);
  voices.AddOnce(voice);
  voice->owner = this;
  return 0;
}

void AudioService::Detach(SoundVoice* voice) {
  if (!voice) return;
  std::lock_guard guard(lock);
  voices.RemoveVoice(voice);
  // A voice that has since gone to another service keeps that owner.
  if (voice->owner == this) voice->owner = nullptr;
}

}  // namespace tympan
