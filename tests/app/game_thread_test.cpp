/*
 * Runs GameThread with small tick bodies and checks what pulses, disabled ticks, a stop and
 * time-outs do to it. The thread ticks only after Resume, and a test waits for waiting() before it
 * pulses, because a pulse that finds nobody waiting is not kept. Values shared with a tick body
 * are atomics, since the body runs on the other thread while the test polls them through WaitFor.
 */
#include "app/game_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include "app/app.h"
#include "platform/log.h"
#include "support/wait_for.h"

namespace app {

using support::WaitFor;

namespace {

// A gate the tick body can be held at.
class Latch {
 public:
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate makes a Wait that comes after Open return at once and sends a spurious wake-up
    // back to sleep.
    changed_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

}  // namespace

TEST(GameThread, PulseDuringTickIsLostAndNextPulseTicksOnce) {
  Latch release_first;
  std::atomic<int> entered{0};
  GameThread thread([&] {
    // fetch_add returns the old count, so only the first tick sees 0 and blocks; the second sees 1
    // and runs through.
    if (entered.fetch_add(1) == 0) release_first.Wait();
  });
  thread.Resume();
  ASSERT_TRUE(WaitFor([&] { return thread.waiting(); }));
  thread.PulseTick();
  // Once the count is 1 the tick is inside its body and held there, so the next pulse is sure to
  // arrive mid-tick.
  ASSERT_TRUE(WaitFor([&] { return entered.load() == 1; }));
  thread.PulseTick();  // the thread is busy in its tick: nobody waits, the pulse is lost
  release_first.Open();
  ASSERT_TRUE(WaitFor([&] { return thread.ticks_run() == 1 && thread.waiting(); }));
  EXPECT_EQ(entered.load(), 1);
  thread.PulseTick();
  ASSERT_TRUE(WaitFor([&] { return thread.ticks_run() == 2; }));
  ASSERT_TRUE(WaitFor([&] { return thread.waiting(); }));
  EXPECT_EQ(entered.load(), 2);
  thread.RequestStop();
}

TEST(GameThread, DisabledTicksDropPulses) {
  std::atomic<int> ticks{0};
  GameThread thread([&] { ++ticks; });
  thread.EnableTicks(false);
  thread.Resume();
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(WaitFor([&] { return thread.waiting(); }));
    thread.PulseTick();
    // Waiting for the count to reach i gives each pulse its own pass before the next one is sent.
    ASSERT_TRUE(WaitFor([&] { return thread.ticks_dropped() == static_cast<uint64_t>(i); }));
  }
  EXPECT_EQ(ticks.load(), 0);
  thread.EnableTicks(true);
  ASSERT_TRUE(WaitFor([&] { return thread.waiting(); }));
  thread.PulseTick();
  ASSERT_TRUE(WaitFor([&] { return ticks.load() == 1; }));
  thread.RequestStop();
}

TEST(GameThread, RequestStopWakesAWaitingThread) {
  GameThread thread([] {});
  thread.Resume();
  ASSERT_TRUE(WaitFor([&] { return thread.waiting(); }));
  thread.RequestStop();  // returns only once the thread has ended
  EXPECT_EQ(thread.state(), platform::Thread::kFinished);
  EXPECT_FALSE(thread.ticks_enabled());
}

TEST(GameThread, StopBeforeResumeEndsWithoutTicking) {
  std::atomic<int> ticks{0};
  GameThread thread([&] { ++ticks; });
  thread.RequestStop();
  EXPECT_EQ(thread.state(), platform::Thread::kFinished);
  EXPECT_EQ(ticks.load(), 0);
}

TEST(GameThread, EachTimeOutWritesOneWarning) {
  platform::SetLogQuiet(true);
  platform::LogCapture capture;
  GameThread thread([] {});
  thread.SetWaitTimeout(std::chrono::milliseconds(5));
  thread.Resume();
  ASSERT_TRUE(WaitFor([&] { return thread.timeouts() >= 3; }));
  thread.RequestStop();
  platform::SetLogQuiet(false);
  // The thread has ended by now, so timeouts() can no longer move between the two counts.
  EXPECT_EQ(capture.CountContaining("Warning: Hockey game thread timed out.\n"),
            static_cast<int>(thread.timeouts()));
}

TEST(GameThread, TickTruncatesFloatConversionsOnItsOwnThreadOnly) {
  InitShellFlags();
  // volatile makes each lrintf convert at run time: 2.7 gives 2 under truncation and 3 under
  // rounding to nearest.
  volatile float value = 2.7f;
  std::atomic<long> in_tick{0};
  GameThread thread([&] {
    g_App.Tick();
    in_tick = std::lrintf(value);
  });
  thread.Resume();
  ASSERT_TRUE(WaitFor([&] { return thread.waiting(); }));
  thread.PulseTick();
  ASSERT_TRUE(WaitFor([&] { return thread.ticks_run() == 1; }));
  thread.RequestStop();
  ClearShellFlags();
  EXPECT_EQ(in_tick.load(), 2);
  EXPECT_EQ(std::lrintf(value), 3);
}

}  // namespace app
