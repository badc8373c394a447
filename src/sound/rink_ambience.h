#pragma once
// The rink's own sound: one of three looping bank clips (ice and hall noise)
// plays under the match, and a fresh pick starts 20 ticks before the playing
// one ends, so the loop never repeats audibly. The mode narrows the pick (0 the
// first clip only, 1 the first or second, otherwise the second or third).
#include <array>
#include <cstdint>

#include "sound/sound_components.h"

namespace core {
struct TimerNode;
}
namespace tympan {
class BankVoice;
}

namespace sound {

// A bank sample's length in sixtieths of a second (its data size over its frame
// size, so stereo samples count their frames once); 0 for a missing sample.
std::uint32_t ClipTicks(std::uint32_t sound_id);

class BankRinkAmbience final : public RinkAmbience {
 public:
  explicit BankRinkAmbience(const std::array<std::uint32_t, 3>& clips);
  ~BankRinkAmbience() override;

  void Start(std::uint32_t fade_in_ms) override;
  void Stop() override;
  void SetVolume(std::uint16_t volume) override { volume_ = volume; }
  void FadeVolume(std::uint16_t volume, std::uint32_t ms) override;
  void SetMode(std::uint8_t mode) override { mode_ = mode; }

  bool running() const { return running_; }
  tympan::BankVoice* current() const { return current_; }
  tympan::BankVoice* old() const { return old_; }
  std::uint32_t last_clip() const { return last_clip_; }

 private:
  static std::int32_t NextClipTask(core::TimerNode* node);
  static std::int32_t DropOldTask(core::TimerNode* node);
  std::uint32_t PickClip() const;
  tympan::BankVoice* PlayClip(std::uint32_t clip, std::uint16_t volume);

  std::array<std::uint32_t, 3> clips_;
  bool running_ = false;
  std::uint8_t mode_ = 0;
  std::uint16_t volume_ = 0xFFFF;
  std::uint32_t last_clip_ = 0xFFFFFFFF;
  tympan::BankVoice* old_ = nullptr;
  tympan::BankVoice* current_ = nullptr;
  core::TimerNode* next_task_ = nullptr;
  core::TimerNode* drop_task_ = nullptr;
};

// The arena set's rink: load creates it (clips 16, 17 and 18) when missing; 0 stops and deletes it.
bool LoadRink(bool load);

}  // namespace sound
