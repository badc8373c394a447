/*
 * Checks how events behave between threads: a pulse reaches only a waiter already there, while a
 * set is kept until one wait takes it. A wait on several events returns the index of the one that
 * ended it. Where the signal must arrive during the wait, the test polls the waiter counts first,
 * so thread start-up time does not decide the result. The result is read after the join.
 */
#include "platform/event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Gives up after 20 seconds and returns false, so a waiter that never registers becomes a failed
// assertion, not a hang.
bool WaitUntil(const std::function<bool()>& condition) {
  const auto guard = std::chrono::steady_clock::now() + 20s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > guard) return false;
    std::this_thread::sleep_for(100us);
  }
  return true;
}

}  // namespace

// One waiter on (tick, exit); each row says what is done to the events before and while
// it waits, and which event must end the wait.
TEST(Event, WaitAnyCoversPulseSetAndTimeOut) {
  enum Before { kNothing, kPulseTickEarly, kSetTick, kSetExit, kSetBoth };
  enum During { kNone, kPulseTick, kPulseExit, kSetExitDuring };
  struct Row {
    const char* what;
    Before before;
    During during;
    int expected;
  } rows[] = {
      {"pulse while waiting wakes", kNothing, kPulseTick, 0},
      {"pulse before the wait is lost", kPulseTickEarly, kNone, platform::Event::kTimedOut},
      {"set is kept until a wait takes it", kSetTick, kNone, 0},
      {"exit set before the wait", kSetExit, kNone, 1},
      {"tick and exit both set: tick first", kSetBoth, kNone, 0},
      {"exit pulsed while waiting", kNothing, kPulseExit, 1},
      {"exit set while waiting", kNothing, kSetExitDuring, 1},
      {"nothing: time-out", kNothing, kNone, platform::Event::kTimedOut},
  };
  for (const Row& row : rows) {
    platform::Event tick, exit;
    if (row.before == kPulseTickEarly) tick.Pulse();
    if (row.before == kSetTick || row.before == kSetBoth) tick.Set();
    if (row.before == kSetExit || row.before == kSetBoth) exit.Set();
    // Rows with no signal during the wait end at once or time out, so 20 ms is enough. For the
    // others 20 s is only a guard.
    const auto timeout = row.during == kNone ? 20ms : 20s;
    std::atomic<int> result{-2};
    std::thread waiter([&] { result = platform::Event::WaitAny({&tick, &exit}, timeout); });
    if (row.during != kNone) {
      // A pulse sent before the waiter is registered on both events would be lost.
      ASSERT_TRUE(WaitUntil([&] { return tick.waiters() == 1 && exit.waiters() == 1; })) << row.what;
      if (row.during == kPulseTick) tick.Pulse();
      if (row.during == kPulseExit) exit.Pulse();
      if (row.during == kSetExitDuring) exit.Set();
    }
    waiter.join();
    EXPECT_EQ(result.load(), row.expected) << row.what;
  }
}

TEST(Event, SetIsTakenByOneWaitOnly) {
  platform::Event event;
  event.Set();
  // A zero time-out still takes a signal that is already set; the second wait finds it used up.
  EXPECT_TRUE(event.Wait(0ms));
  EXPECT_FALSE(event.Wait(1ms));
  event.Set();
  event.Reset();
  EXPECT_FALSE(event.Wait(1ms));
}

TEST(Event, PulseMeantForAWaiterThatLeftOnAnotherEventIsLost) {
  platform::Event exit, tick;
  std::atomic<int> first{-2};
  std::thread waiter([&] { first = platform::Event::WaitAny({&exit, &tick}, 20s); });
  ASSERT_TRUE(WaitUntil([&] { return tick.waiters() == 1; }));
  // Both arrive together; the waiter leaves on exit and the tick pulse must not be
  // kept for a later wait.
  exit.Set();
  // If this pulse were stored, the last wait would return 1 instead of timing out.
  tick.Pulse();
  waiter.join();
  EXPECT_EQ(first.load(), 0);
  EXPECT_EQ(platform::Event::WaitAny({&exit, &tick}, 10ms), platform::Event::kTimedOut);
}
