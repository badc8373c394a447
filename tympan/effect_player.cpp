/*
 * Makes a voice for a sound id, lists it, starts it and deletes it once it has finished or its
 * bank level goes away. CreateVoice yields an unlisted voice, PlayVoice lists and starts it, and
 * Service or StopLevels later passes it to ReleaseVoice. Those two hold the player's lock while
 * ReleaseVoice takes it again, so the lock must allow the same thread to enter twice.
 */
#include "tympan/effect_player.h"

#include "tympan/sample.h"
#include "tympan/sample_record_file.h"
#include "tympan/sound_device.h"
#include "tympan/sound_misses.h"
#include "tympan/sound_voice.h"

namespace tympan {

EffectPlayer::EffectPlayer(SoundDevice& device) : device_(device) {
  device_.unload_callbacks[kEffectPlayerUnloadSlot] = &EffectPlayer::StopLevels;
  device_.unload_contexts[kEffectPlayerUnloadSlot] = this;
}

EffectPlayer::~EffectPlayer() {
  // The slot is cleared only while it still points here; a player made later on the same device
  // has put itself there instead.
  if (device_.unload_contexts[kEffectPlayerUnloadSlot] == this) {
    device_.unload_callbacks[kEffectPlayerUnloadSlot] = nullptr;
    device_.unload_contexts[kEffectPlayerUnloadSlot] = nullptr;
  }
}

SoundVoice* EffectPlayer::CreateVoice(std::uint32_t sound_id) {
  Sample* sample = device_.FindSample(sound_id);
  if (!sample) {
    CountSoundMiss(SoundMiss::kBankId, sound_id);
    return nullptr;
  }
  const std::uint32_t mode =
      ((sample->flags & kSample3D) ? kMode3D : 0u) | ((sample->flags & kSampleHardware) ? kModeHardware : 0u);
  auto* voice = new SoundVoice();
  // A refused voice was never listed, so a plain delete is enough.
  if (device_.RegisterVoice(voice, mode) != 0) {
    delete voice;
    return nullptr;
  }
  voice->mode = mode;
  voice->base_frequency = sample->format.samples_per_sec;
  voice->applied_frequency = sample->format.samples_per_sec;
  voice->data_size = sample->data_size;
  voice->data = sample->data;
  voice->sample = sample;
  // The voice points into the sample instead of copying its format, so it must be gone before the
  // sample is. StopLevels sees to that when levels are unloaded.
  voice->format = &sample->format;
  voice->sample_class = sample->sample_class;
  voice->state = kVoiceIdle;
  voice->envelope_stage = kEnvelopeOff;
  voice->primary_marks[0] = 0;
  voice->primary_marks[1] = 0;
  voice->reference_distance = sample->reference_distance;
  voice->start_offset = 0;
  voice->loop = sample->loop;
  return voice;
}

void EffectPlayer::ReleaseVoice(SoundVoice* voice) {
  if (!voice) return;
  {
    std::lock_guard guard(lock);
    // The voice leaves the list under the lock before it is deleted, so a walk of the list cannot
    // meet a dead voice.
    Detach(voice);
    voice->extra_buffer.clear();
    voice->extra_buffer.shrink_to_fit();
  }
  delete voice;
}

// Returns 0 even when the voice was released on the spot, so the caller must not use the pointer
// afterwards.
std::int32_t EffectPlayer::PlayVoice(SoundVoice* voice) {
  voice->state = kVoiceStartRequested;
  std::lock_guard guard(lock);
  Attach(voice);
  // A sample that is not resident plays nothing: its voice would wait forever.
  if (voice->Play() != 0 || (voice->sample && voice->sample->not_resident)) ReleaseVoice(voice);
  return 0;
}

std::int32_t EffectPlayer::Play(std::uint32_t sound_id) {
  SoundVoice* voice = CreateVoice(sound_id);
  if (!voice) return -1;
  return PlayVoice(voice);
}

std::int32_t EffectPlayer::PlayWithVolume(std::uint32_t sound_id, std::uint16_t volume, std::int8_t pan) {
  SoundVoice* voice = CreateVoice(sound_id);
  if (!voice) return -1;
  voice->SetVolumePan(volume, pan);
  return PlayVoice(voice);
}

void EffectPlayer::Service() {
  std::lock_guard guard(lock);
  for (VoiceNode* node = voices.head(); node;) {
    SoundVoice* voice = node->voice;
    if (voice->state != kVoiceFinished) {
      node = node->next;
      continue;
    }
    const bool head = node == voices.head();
    // Both the next node and the head test are taken before the release, which removes this voice
    // from the list.
    VoiceNode* next = node->next;
    ReleaseVoice(voice);
    node = head ? voices.head() : next;
  }
}

void EffectPlayer::StopLevels(std::uint32_t level, void* context) {
  auto* player = static_cast<EffectPlayer*>(context);
  if (!player) return;
  std::lock_guard guard(player->lock);
  for (VoiceNode* node = player->voices.head(); node;) {
    SoundVoice* voice = node->voice;
    // Higher numbers go first: level 2 stops effects of levels 2 and up and leaves 0 and 1
    // playing. A voice without a sample belongs to no level and is passed over.
    if (!voice->sample || LevelOf(voice->sample->level) < level) {
      node = node->next;
      continue;
    }
    voice->Stop();
    player->ReleaseVoice(voice);
    // The walk starts again from the head after each release, since the list has just changed.
    node = player->voices.head();
  }
}

}  // namespace tympan
