#pragma once
// The sound layer's timed tasks on the main timer wheel (its delays count 16 ms
// sound ticks): the presentation clock, the crowd clip task, the reaction
// effect, and the two rink-music tasks. Each task has one handle; a task that
// is pending is not scheduled twice.
#include <array>
#include <cstdint>

#include "sound/sound_components.h"

namespace core {
struct TimerNode;
}

namespace sound {

// The presentation clock: 10 more every 10 ticks, except while the game is
// paused or in a manual replay.
extern std::int32_t g_SoundClock;

class WheelSoundTasks final : public SoundTasks {
 public:
  static constexpr std::uint32_t kClockStep = 10;
  static constexpr std::uint32_t kReactionDelay = 10;
  static constexpr std::int32_t kRetryTicks = 30;
  static constexpr std::int32_t kRinkMusicWindow = 700;

  ~WheelSoundTasks() override;
  bool IsPending(SoundTask task) const override;
  void Schedule(SoundTask task, std::uint32_t delay, std::uint32_t argument) override;
  void Cancel(SoundTask task) override;
  void CancelAll() override;

  // The quiet spells the rink-music retry still waits.
  std::uint32_t quiet_count() const { return quiet_count_; }

 private:
  static std::int32_t Run(core::TimerNode* node);
  std::int32_t RunTask(SoundTask task, core::TimerNode* node);
  std::int32_t DelayRinkmusic(core::TimerNode* node);
  std::int32_t RinkMusicRetry();

  std::array<core::TimerNode*, 5> nodes_{};
  std::uint32_t quiet_count_ = 0;
};

// The manager's tasks, installed as g_SoundTasks at start-up (unless tasks are
// installed already) and removed at shutdown.
void InstallSoundTasks(bool install);

}  // namespace sound
