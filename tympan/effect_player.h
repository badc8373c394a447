#pragma once
// EffectPlayer: plays short bank sounds by sound id and forgets them. Each play
// makes a voice that is not kept, so its renderer deletes it when it ends. The
// device tells the player before bank levels are unloaded, and the player then
// stops every effect of those levels.
#include <cstdint>

#include "tympan/audio_service.h"

namespace tympan {

class SoundDevice;
class SoundVoice;

class EffectPlayer : public AudioService {
 public:
  // Installs StopLevels in the device's effect-player unload slot.
  explicit EffectPlayer(SoundDevice& device);
  ~EffectPlayer() override;

  // 0, or -1 when no voice can be made for the id (no sample, or a full budget).
  std::int32_t Play(std::uint32_t sound_id) override;
  // Releases every effect that has finished.
  void Service() override;
  // As Play, with the voice's volume and pan set first.
  std::int32_t PlayWithVolume(std::uint32_t sound_id, std::uint16_t volume, std::int8_t pan);
  // Stops and releases every effect whose sample lives at the level or below.
  static void StopLevels(std::uint32_t level, void* player);

  SoundVoice* CreateVoice(std::uint32_t sound_id);
  void ReleaseVoice(SoundVoice* voice);
  // Lists and plays a voice made by CreateVoice; a voice that cannot play is
  // released at once. Returns 0.
  std::int32_t PlayVoice(SoundVoice* voice);

 private:
  SoundDevice& device_;
};

}  // namespace tympan
