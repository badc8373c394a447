// The sound layer's timed tasks on the main timer wheel: the presentation clock,
// the crowd clip task's polls and picks, the reaction effect, the quiet spell
// before rink music, the rink-music window without an announcer, and a cancel
// that leaves nothing of the sound layer on the wheel.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "core/game_setup.h"
#include "core/runtime_rand.h"
#include "core/timer_wheel.h"
#include "recording_components.h"
#include "sound/clip_groups.h"
#include "sound/music_player.h"
#include "sound/sound_dispatcher.h"
#include "sound/sound_manager.h"
#include "sound/sound_tasks.h"
#include "tympan/clip_player.h"
#include "tympan/io_service.h"
#include "tympan/sound_device.h"

namespace sound {
namespace {

class Tasks : public ::testing::Test {
 protected:
  void SetUp() override {
    core::InitTimerNodePool(40);
    core::g_MainTimerWheel.Init(100);
    tick_ = 100;
    saved_setup_ = core::g_GameSetup;
    core::g_GameSetup = &setup_;
    saved_rand_ = core::RuntimeRand::ThisThread();
    core::RuntimeRand::ThisThread().Seed(99);
    saved_clips_ = g_lpClipPlr;
    g_lpClipPlr = &clip_manager_;
    saved_state_ = g_GameSoundState;
    g_GameSoundState = 0;
    saved_clock_ = g_SoundClock;
    g_SoundClock = 0;
    saved_mood_ = g_CrowdMood;
    g_CrowdMood = 1;
  }
  void TearDown() override {
    tasks_.CancelAll();
    Advance(1);  // the cancelled nodes are released when due
    core::DestroyTimerNodePool();
    core::g_GameSetup = saved_setup_;
    core::RuntimeRand::ThisThread() = saved_rand_;
    g_lpClipPlr = saved_clips_;
    g_GameSoundState = saved_state_;
    g_SoundClock = saved_clock_;
    g_CrowdMood = saved_mood_;
  }
  void Advance(int ticks) {
    for (int i = 0; i < ticks; ++i) core::g_MainTimerWheel.Advance(++tick_);
  }

  core::GameSetup setup_;
  sound_test::RecordingComponents components_;
  WheelSoundTasks tasks_;
  tympan::SoundDevice device_;
  tympan::IoService io_;
  tympan::ClipPlayerManager clip_manager_{device_, io_};
  std::uint32_t tick_ = 0;
  core::GameSetup* saved_setup_ = nullptr;
  core::RuntimeRand saved_rand_;
  tympan::ClipPlayerManager* saved_clips_ = nullptr;
  std::uint32_t saved_state_ = 0, saved_mood_ = 0;
  std::int32_t saved_clock_ = 0;
};

TEST_F(Tasks, ClockAndCrowdClips) {
  // The clock counts 10 every 10 ticks, and stands still while the game is paused.
  tasks_.Schedule(SoundTask::kSoundClock, 0, 0);
  Advance(1);
  EXPECT_EQ(g_SoundClock, 10);
  Advance(20);
  EXPECT_EQ(g_SoundClock, 30);
  g_GameSoundState = 2;
  Advance(30);
  EXPECT_EQ(g_SoundClock, 30);
  g_GameSoundState = 0;

  // With the crowd volume 0 the crowd clip task polls every 60 ticks and plays nothing.
  setup_.crowd_volume = 0;
  tasks_.Schedule(SoundTask::kCrowdClip, 60, 0);
  Advance(60 * 5);
  EXPECT_TRUE(components_.Lines("crowdclip").empty());
  EXPECT_TRUE(tasks_.IsPending(SoundTask::kCrowdClip));

  // With a volume it plays from the group at half of it, every 120 to 247 ticks.
  setup_.crowd_volume = 30000;
  g_CrowdGroupIndex = 3;
  for (int i = 0; i < 60 && components_.Lines("crowdclip").empty(); ++i) Advance(1);
  ASSERT_EQ(components_.Lines("crowdclip"), std::vector<std::string>{"crowdclip 3 15000"});
  std::uint32_t last = tick_;
  std::uint32_t shortest = 1000, longest = 0;
  for (int plays = 0; plays < 300;) {
    Advance(1);
    if (components_.Lines("crowdclip").size() == static_cast<std::size_t>(plays) + 2) {
      shortest = std::min(shortest, tick_ - last);
      longest = std::max(longest, tick_ - last);
      last = tick_;
      ++plays;
    }
    ASSERT_LE(tick_ - last, 247u);
  }
  EXPECT_GE(shortest, 120u);
  EXPECT_GT(longest, 200u);
  // A playing clip, a pause or a calm crowd starts none.
  const std::size_t before = components_.Lines("crowdclip").size();
  components_.clips.playing = true;
  Advance(250);
  components_.clips.playing = false;
  g_CrowdMood = 0;
  Advance(250);
  EXPECT_EQ(components_.Lines("crowdclip").size(), before);
}

TEST_F(Tasks, RinkMusicWaitsForQuietAndForTheAnnouncer) {
  setup_.arena_music_on = 1;
  setup_.stereo = 2;
  tasks_.Schedule(SoundTask::kSoundClock, 0, 0);
  tasks_.Schedule(SoundTask::kRinkMusicRetry, 0, 0);
  // Music plays: the quiet count stays full; then five quiet spells of 30 ticks.
  components_.music.playing = true;
  Advance(31);
  EXPECT_EQ(tasks_.quiet_count(), 5u);
  components_.music.playing = false;
  Advance(30 * 5);
  EXPECT_FALSE(tasks_.IsPending(SoundTask::kDelayRinkmusic));
  Advance(30);
  ASSERT_TRUE(tasks_.IsPending(SoundTask::kDelayRinkmusic));
  // A speaking announcer holds the piece back until its 700-unit window closes.
  components_.announcer.idle = false;
  const std::int32_t asked = g_SoundClock;
  int waited = 0;
  while (tasks_.IsPending(SoundTask::kDelayRinkmusic) && waited < 2000) {
    Advance(1);
    ++waited;
  }
  EXPECT_GE(g_SoundClock, asked + 690) << waited;
  EXPECT_LE(waited, 720);
  EXPECT_TRUE(components_.Lines("music play").empty());
  EXPECT_FALSE(tasks_.IsPending(SoundTask::kDelayRinkmusic));
  // A home goal's call waits for the music to end: the goal's piece (group 0)
  // starts at its first run and the task is done.
  ClipGroupSet groups(kMusicGroups);
  ClipGroups* const saved_groups = pMusicGroups;
  pMusicGroups = &groups;
  components_.announcer.waits_for_music = true;
  tasks_.Schedule(SoundTask::kDelayRinkmusic, 0, 0);
  Advance(2);
  pMusicGroups = saved_groups;
  ASSERT_EQ(components_.Lines("music play").size(), 1u);
  const std::string played = components_.Lines("music play")[0];
  const int track = std::stoi(played.substr(played.find("play ") + 5));
  EXPECT_NE(std::find(std::begin(kMusicGroup0), std::end(kMusicGroup0), track), std::end(kMusicGroup0)) << played;
  EXPECT_FALSE(tasks_.IsPending(SoundTask::kDelayRinkmusic));
  components_.announcer.waits_for_music = false;
  // The reaction effect runs once and is done.
  tasks_.Schedule(SoundTask::kReactionEffect, WheelSoundTasks::kReactionDelay, 0);
  Advance(10);  // the wheel's next tick is the first of the ten
  EXPECT_TRUE(tasks_.IsPending(SoundTask::kReactionEffect));
  Advance(1);
  EXPECT_FALSE(tasks_.IsPending(SoundTask::kReactionEffect));
  // Music switched off ends the retries.
  setup_.arena_music_on = 0;
  Advance(30);
  EXPECT_FALSE(tasks_.IsPending(SoundTask::kRinkMusicRetry));
}

TEST_F(Tasks, CancelLeavesNothingOnTheWheel) {
  setup_.crowd_volume = 30000;
  for (SoundTask task : {SoundTask::kSoundClock, SoundTask::kRinkMusicRetry, SoundTask::kCrowdClip,
                         SoundTask::kReactionEffect, SoundTask::kDelayRinkmusic})
    tasks_.Schedule(task, 5, 1);
  tasks_.CancelAll();
  for (SoundTask task : {SoundTask::kSoundClock, SoundTask::kRinkMusicRetry, SoundTask::kCrowdClip,
                         SoundTask::kReactionEffect, SoundTask::kDelayRinkmusic})
    EXPECT_FALSE(tasks_.IsPending(task));
  const std::int32_t clock = g_SoundClock;
  Advance(1000);
  EXPECT_EQ(g_SoundClock, clock);
  EXPECT_TRUE(components_.Lines("crowdclip").empty());
  // A cancelled task can be scheduled again at once, and runs.
  tasks_.Schedule(SoundTask::kSoundClock, 0, 0);
  Advance(1);
  EXPECT_EQ(g_SoundClock, clock + 10);
}

}  // namespace
}  // namespace sound
