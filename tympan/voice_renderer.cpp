/*
 * Takes voices off a renderer's list, either together with a stereo twin or singly when the
 * update's walk finds them finished.
 */
#include "tympan/voice_renderer.h"

#include "tympan/audio_service.h"
#include "tympan/sound_voice.h"

namespace tympan {

SoundVoice* VoiceRenderer::UnlistWithTwin(SoundVoice* voice) {
  std::lock_guard guard(lock);
  SoundVoice* twin = voice->stereo_twin;
  voice->stereo_twin = nullptr;
  if (twin) voices.RemoveVoice(twin);
  voices.RemoveVoice(voice);
  return twin;
}

void VoiceRenderer::EndVoice(SoundVoice* voice, std::unique_lock<std::recursive_mutex>& guard) {
  voice->state = kVoiceFinished;
  const bool kept = (voice->flags & kVoiceKept) != 0;
  if (!kept) {
    // A twin that ends on its own is forgotten by its voice.
    for (VoiceNode* node = voices.head(); node; node = node->next)
      if (node->voice->stereo_twin == voice) node->voice->stereo_twin = nullptr;
  }
  // The mutex is recursive, so this one unlock frees it only if guard holds the sole level. The
  // voice may be deleted below, so callers must not touch it afterwards.
  guard.unlock();
  StopVoice(voice);
  if (!kept) {
    if (voice->owner) voice->owner->Detach(voice);
    delete voice;
  }
  guard.lock();
}

}  // namespace tympan
