#include "platform/periodic_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Time that only moves when the test says so. The timer thread reports the deadline it
// waits for; the test reads it and advances the clock to (or past) it.
class ManualClock : public platform::TimerClock {
 public:
  Duration Now() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return now_;
  }
  void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, Duration deadline) override {
    {
      std::lock_guard<std::mutex> own(mutex_);
      waiting_for_ = deadline;
    }
    // Short real waits so an advance is noticed without a notification from here.
    changed.wait_for(lock, 200us);
  }
  void AdvanceTo(Duration t) {
    std::lock_guard<std::mutex> lock(mutex_);
    now_ = t;
  }
  Duration waiting_for() {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_for_;
  }

 private:
  std::mutex mutex_;
  Duration now_{0};
  Duration waiting_for_{-1};
};

bool WaitUntil(const std::function<bool()>& condition) {
  const auto guard = std::chrono::steady_clock::now() + 20s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > guard) return false;
    std::this_thread::sleep_for(50us);
  }
  return true;
}

constexpr std::chrono::nanoseconds kPeriod = 33ms;

}  // namespace

TEST(PeriodicTimer, DeadlinesStayOnTheGridOverAThousandLateWakes) {
  ManualClock clock;
  platform::PeriodicTimer timer(clock);
  std::atomic<int> calls{0};
  timer.Start(33ms, [&] { ++calls; });
  for (int k = 1; k <= 1000; ++k) {
    ASSERT_TRUE(WaitUntil([&] { return clock.waiting_for() == k * kPeriod; })) << "period " << k;
    // Every wake comes a little late; the next deadline must not inherit the lateness.
    clock.AdvanceTo(k * kPeriod + std::chrono::milliseconds(k % 7));
    ASSERT_TRUE(WaitUntil([&] { return calls.load() == k; }));
  }
}

TEST(PeriodicTimer, LateWakeSkipsMissedPeriodsWithoutBurst) {
  ManualClock clock;
  platform::PeriodicTimer timer(clock);
  std::atomic<int> calls{0};
  timer.Start(33ms, [&] { ++calls; });
  ASSERT_TRUE(WaitUntil([&] { return clock.waiting_for() == kPeriod; }));
  clock.AdvanceTo(5 * kPeriod + 1ms);  // four deadlines missed
  ASSERT_TRUE(WaitUntil([&] { return clock.waiting_for() == 6 * kPeriod; }));
  EXPECT_EQ(calls.load(), 1);
}

TEST(PeriodicTimer, CallbacksNeverOverlapAndKillWaitsForARunningOne) {
  ManualClock clock;
  platform::PeriodicTimer timer(clock);
  std::mutex gate;
  std::unique_lock<std::mutex> hold(gate);
  std::atomic<int> inside{0}, most_inside{0}, calls{0};
  std::atomic<bool> finished{false};
  const auto id = timer.Start(33ms, [&] {
    const int now_inside = ++inside;
    if (now_inside > most_inside) most_inside = now_inside;
    ++calls;
    std::lock_guard<std::mutex> wait_for_gate(gate);
    --inside;
    finished = true;
  });
  ASSERT_TRUE(WaitUntil([&] { return clock.waiting_for() == kPeriod; }));
  clock.AdvanceTo(kPeriod);
  ASSERT_TRUE(WaitUntil([&] { return inside.load() == 1; }));
  clock.AdvanceTo(10 * kPeriod);  // more periods pass while the callback is held
  std::atomic<bool> finished_when_kill_returned{false};
  std::atomic<int> calls_when_kill_returned{0};
  std::thread killer([&] {
    timer.Kill(id);
    finished_when_kill_returned = finished.load();
    calls_when_kill_returned = calls.load();
  });
  hold.unlock();
  killer.join();
  EXPECT_TRUE(finished_when_kill_returned.load());
  EXPECT_EQ(most_inside.load(), 1);
  // The nine periods that passed during the held call give at most one more call (when
  // the kill came late), never a burst; nothing runs after Kill returned.
  EXPECT_LE(calls_when_kill_returned.load(), 2);
  clock.AdvanceTo(20 * kPeriod);
  EXPECT_EQ(calls.load(), calls_when_kill_returned.load());
}

TEST(PeriodicTimer, KillFromInsideItsOwnCallbackReturns) {
  platform::PeriodicTimer timer;  // the steady clock
  std::atomic<platform::PeriodicTimer::TimerId> id{0};
  std::atomic<int> calls{0};
  id = timer.Start(1ms, [&] {
    ++calls;
    timer.Kill(id.load());
  });
  ASSERT_TRUE(WaitUntil([&] { return calls.load() >= 1; }));
  timer.Kill(id.load());
  EXPECT_EQ(calls.load(), 1);
}
