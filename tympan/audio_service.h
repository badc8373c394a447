#pragma once
// AudioService: a player that owns a list of voices and is serviced on every
// 16 ms sound tick (the effect, wave-bank, clip and stream players and the
// announcer's speech player derive from it).
#include <cstdint>
#include <mutex>

#include "tympan/voice_list.h"

namespace tympan {

class SoundVoice;

class AudioService {
 public:
  AudioService() = default;
  AudioService(const AudioService&) = delete;
  AudioService& operator=(const AudioService&) = delete;
  virtual ~AudioService();

  virtual std::int32_t Play(std::uint32_t id);
  // Removes the voice from the list and clears its owner.
  virtual void Detach(SoundVoice* voice);
  // One 16 ms tick of work.
  virtual void Service();

  // Adds the voice at the tail unless the list holds it, and becomes its owner. Returns 0.
  std::int32_t Attach(SoundVoice* voice);

  OwnerList voices;
  std::recursive_mutex lock;
  std::uint32_t reserved = 0;
};

}  // namespace tympan
