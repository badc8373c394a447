#pragma once
// WaveBankPlayer: plays scripted cues from a cue bank (the crowd's reactions):
// a cue is a timed sequence of events that start, stop and re-level bank
// sounds, each sound picked at random among its slot's variants and played at a
// random volume and start offset. It also keeps an endless ambience going:
// overlapping, cross-faded copies of a long loop chosen by the ambience level.
// Commands come from the sound dispatcher, Service from the 16 ms tick, both
// under the sound lock; the instance lock guards the running cues.
#include <array>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "tympan/audio_service.h"
#include "tympan/crowd_cues.h"
#include "tympan/sound_voice.h"

namespace tympan {

// A bank voice without envelope that remembers the slot it was made for.
class CueVoice : public BankVoice {
 public:
  explicit CueVoice(std::uint32_t sound_id);
  // The sample's length in milliseconds; 0 for a sample that is not resident.
  std::uint32_t DurationMs() const;
  // Plays from a random start inside the first `window_ms` milliseconds (the
  // calling thread's RuntimeRand), on a whole frame.
  std::int32_t PlayFrom(std::uint32_t window_ms);

  std::uint32_t tag = 0;
  float cue_volume = 1.0f;
};

class WaveBankPlayer : public AudioService {
 public:
  // Commands besides the cue numbers (50 and up).
  static constexpr std::uint32_t kSetAmbienceLevel = 13, kAmbienceOn = 22, kAmbienceOff = 23, kSetAmbienceVolume = 24,
                                 kSetCueVolume = 30, kFirstCue = 50;
  static constexpr std::int8_t kHighestLevel = 16;
  // An exclusive cue fades the running ones out over this many ticks.
  static constexpr std::uint32_t kExclusiveFadeTicks = 500;
  // With no ambience slot holding the level, the next look comes this many ticks later.
  static constexpr std::uint32_t kNoAmbienceRetryTicks = 60;

  struct Instance {
    std::uint32_t sequence = 0;
    std::uint32_t tick = 0xFFFFFFFF;  // the first service makes it 0
    std::uint32_t end_tick = 0;
    std::int64_t current_event = -1;  // index in the event table, -1 none
    std::vector<CueVoice*> voices;
  };

  WaveBankPlayer() = default;
  ~WaveBankPlayer() override;

  // 0, or -1 with the reason (and no tables) when the bank is refused.
  std::int32_t LoadBank(std::span<const std::uint8_t> bytes, std::string* error);
  // Ends every cue at once, stops the ambience and frees the tables.
  void Unload();
  // A cue number (50 and up) starts its cue: -1 when it has no sequence; the
  // other commands as named above; anything else does nothing and gives 0.
  std::int32_t Command(std::uint32_t number, std::uint32_t value);
  std::int32_t StartCue(std::uint32_t sequence);
  // A voice for a random variant of the slot, or null (no variants, no budget).
  CueVoice* MakeVoice(std::uint32_t slot);
  void Service() override;
  void EndCue(Instance* instance, std::uint32_t fade_ticks);
  // One tick of the ambience.
  void Advance();
  // What the sound manager clears when the crowd unloads.
  void ClearAmbienceLevel();

  const CueBank& bank() const { return bank_; }
  bool loaded() const { return loaded_; }
  std::size_t running_cues() const { return instances_.size(); }
  const Instance* instance(std::size_t i) const { return i < instances_.size() ? instances_[i] : nullptr; }
  bool ambience_running() const { return ambience_running_; }
  std::int8_t ambience_level() const { return ambience_level_; }
  std::int32_t ambience_slot() const { return ambience_slot_; }
  std::uint32_t ambience_interval() const { return ambience_interval_; }
  std::uint32_t ambience_countdown() const { return countdown_; }
  CueVoice* ambience_voice(int half) const { return ambience_voices_[half & 1]; }
  float cue_volume_scale() const { return cue_volume_scale_; }
  float ambience_volume() const { return ambience_volume_; }

 private:
  void RunEvent(Instance& instance, const CueEvent& event);
  void StopAmbience();

  std::recursive_mutex instance_lock_;
  CueBank bank_;
  bool loaded_ = false;
  std::vector<Instance*> instances_;
  float cue_volume_scale_ = 1.0f;
  bool ambience_running_ = false;
  std::int8_t ambience_level_ = 0;
  float ambience_volume_ = 1.0f;
  std::uint32_t ambience_interval_ = 0;
  std::uint32_t ambience_half_ = 0;
  std::array<CueVoice*, 2> ambience_voices_{};
  std::int32_t ambience_slot_ = -1;
  std::uint32_t countdown_ = 0;
  bool cross_fading_ = false;
  std::uint32_t cross_fade_delay_ = 0;
};

}  // namespace tympan
