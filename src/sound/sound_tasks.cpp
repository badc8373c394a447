/*
 * Runs the sound layer's delayed and repeating jobs as nodes on the main timer wheel, with one
 * slot per task. Schedule packs the task and its argument into a node; when it fires, Run unpacks
 * it and RunTask does the work. The number returned is the delay to the next run or, when
 * negative, ends the task and frees its slot. For rink music the retry task waits for quiet, then
 * schedules the delayed start, which gives up after a window of g_SoundClock.
 */
#include "sound/sound_tasks.h"

#include <mutex>

#include "core/game_setup.h"
#include "core/runtime_rand.h"
#include "core/timer_wheel.h"
#include "sound/sound_dispatcher.h"
#include "sound/sound_manager.h"
#include "tympan/effect_player.h"

namespace sound {

std::int32_t g_SoundClock = 0;

namespace {

constexpr std::uint32_t kReactionEffect = 0;
constexpr std::uint32_t kRinkMusicQuietSpells = 5;
constexpr std::uint32_t kQuietMusicGroup = 2;

const core::GameSetup* Setup() { return core::g_GameSetup; }
std::size_t IndexOf(SoundTask task) { return static_cast<std::size_t>(task); }

}  // namespace

WheelSoundTasks::~WheelSoundTasks() { CancelAll(); }

bool WheelSoundTasks::IsPending(SoundTask task) const { return nodes_[IndexOf(task)] != nullptr; }

void WheelSoundTasks::Schedule(SoundTask task, std::uint32_t delay, std::uint32_t argument) {
  std::lock_guard lock(core::g_SoundLock);
  core::TimerNode*& node = nodes_[IndexOf(task)];
  if (node) return;  // one of each at a time: a second would be orphaned
  // A rink-music start remembers its group and the clock it was asked at.
  const std::uintptr_t packed = (std::uintptr_t{argument} << 8) | IndexOf(task);
  // Bits 0 to 7 of the packed word hold the task, 8 to 31 the argument and 32 up the clock, so an
  // argument must stay below 2^24 and uintptr_t must have 64 bits. Group 2 adds 0x200.
  node = core::g_MainTimerWheel.ScheduleArgs2(&Run, delay, reinterpret_cast<std::uintptr_t>(this),
                                              task == SoundTask::kDelayRinkmusic
                                                  ? packed | (std::uintptr_t{static_cast<std::uint32_t>(g_SoundClock)} << 32)
                                                  : packed);
}

void WheelSoundTasks::Cancel(SoundTask task) {
  std::lock_guard lock(core::g_SoundLock);
  core::TimerNode*& node = nodes_[IndexOf(task)];
  if (node) core::g_MainTimerWheel.Cancel(node);
  node = nullptr;
}

void WheelSoundTasks::CancelAll() {
  for (std::size_t i = 0; i < nodes_.size(); ++i) Cancel(static_cast<SoundTask>(i));
}

std::int32_t WheelSoundTasks::Run(core::TimerNode* node) {
  auto* tasks = reinterpret_cast<WheelSoundTasks*>(node->arg1);
  const auto task = static_cast<SoundTask>(node->arg2 & 0xFF);
  const std::int32_t next = tasks->RunTask(task, node);
  // The slot is cleared only if it still holds this node: the task may have emptied it, and a
  // newer node scheduled there meanwhile must stay.
  if (next < 0 && tasks->nodes_[IndexOf(task)] == node) tasks->nodes_[IndexOf(task)] = nullptr;
  return next;
}

std::int32_t WheelSoundTasks::RunTask(SoundTask task, core::TimerNode* node) {
  switch (task) {
    case SoundTask::kSoundClock:
      // The clock stands still in states 2 and 3 while the task keeps running, so the rink-music
      // window measured on it is stretched by that time.
      if (g_GameSoundState != 2 && g_GameSoundState != 3) g_SoundClock += kClockStep;
      return kClockStep;
    case SoundTask::kReactionEffect:
      if (Setup() && Setup()->arena_fx_on && g_lpEffectPlr)
        g_lpEffectPlr->PlayWithVolume(kReactionEffect, Setup()->arena_fx_volume, 0);
      return -1;
    case SoundTask::kCrowdClip: {
      if (!g_lpClipPlr || !pCrowdClips) return -1;
      const std::uint32_t volume = Setup() ? Setup()->crowd_volume : 0;
      if (volume == 0) return 60;
      const bool stopped = g_GameSoundState == 2 || g_GameSoundState == 3 || g_GameSoundState == 4;
      if (!stopped && g_CrowdMood != 0 && !pCrowdClips->IsPlaying() && !IsPending(SoundTask::kDelayRinkmusic))
        pCrowdClips->PlayFromGroup(g_CrowdGroupIndex, static_cast<std::uint16_t>(volume / 2));
      // 120 to 247 ticks until the next look.
      return static_cast<std::int32_t>((core::RuntimeRand::ThisThread().Next() >> 8) + 120);
    }
    case SoundTask::kRinkMusicRetry:
      return RinkMusicRetry();
    case SoundTask::kDelayRinkmusic:
      return DelayRinkmusic(node);
  }
  return -1;
}

std::int32_t WheelSoundTasks::DelayRinkmusic(core::TimerNode* node) {
  const auto group = static_cast<std::uint32_t>((node->arg2 >> 8) & 0xFFFFFF);
  const auto clock = static_cast<std::int32_t>(static_cast<std::uint32_t>(node->arg2 >> 32));
  // Speech first: a piece starts only while the announcer neither speaks nor is
  // about to fade the music (a line waiting for the music to end lets it play);
  // without an announcer no rink music plays.
  if (pAnnouncer && pAnnouncer->LetsMusicStart() && g_lpMusicPlayer && pMusicGroups) {
    const std::uint8_t track = pMusicGroups->Pick(group, true);
    if (track != 0) {
      g_lpMusicPlayer->Play(track, 0, false);
      return -1;
    }
  }
  // A start asked for at clock 1000 tries again every kClockStep ticks until the clock reaches
  // 1000 + kRinkMusicWindow.
  if (g_SoundClock < clock + kRinkMusicWindow) return static_cast<std::int32_t>(kClockStep);
  // Schedule drops a request while the slot is taken, so the slot is emptied before the report to
  // leave room for a new start.
  nodes_[IndexOf(SoundTask::kDelayRinkmusic)] = nullptr;
  SoundComponentFinished(9);
  return -1;
}

std::int32_t WheelSoundTasks::RinkMusicRetry() {
  if (!Setup() || !Setup()->arena_music_on || !Setup()->stereo) return -1;
  if (g_GameSoundState != 0 || (g_lpMusicPlayer && g_lpMusicPlayer->IsPlaying()) ||
      IsPending(SoundTask::kDelayRinkmusic)) {
    // Each busy look refills the count to 5; the next five quiet looks take it down to 0 and the
    // sixth schedules the music.
    quiet_count_ = kRinkMusicQuietSpells;
  } else if (quiet_count_ > 0) {
    --quiet_count_;
  } else {
    Schedule(SoundTask::kDelayRinkmusic, 0, kQuietMusicGroup);
  }
  return kRetryTicks;
}

namespace {
WheelSoundTasks* g_made_tasks = nullptr;
}  // namespace

void InstallSoundTasks(bool install) {
  std::lock_guard lock(core::g_SoundLock);
  if (install) {
    if (!g_SoundTasks) g_SoundTasks = g_made_tasks = new WheelSoundTasks();
    return;
  }
  // Only the object made here is cleared and deleted, so a different one placed in g_SoundTasks
  // stays. The destructor cancels the pending nodes, whose arg1 points at the object.
  if (g_SoundTasks == g_made_tasks) g_SoundTasks = nullptr;
  delete g_made_tasks;
  g_made_tasks = nullptr;
}

}  // namespace sound
