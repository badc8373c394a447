/*
 * Drives a thread through stop, suspend and resume from outside, with a probe whose Run can be
 * held at a gate so that the tests decide what overlaps. The probe publishes its progress through
 * atomics, which the test thread polls, while the gate is a plain bool guarded by a mutex. The
 * last test lets two threads contend for a recursive lock and uses a counter to tell when the
 * second one got in.
 */
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/critical_section.h"
#include "support/wait_for.h"

namespace {

using platform::CriticalSection;
using platform::Thread;
using support::WaitFor;

// Records its hooks; each Run can be held at a gate.
class ProbeThread : public Thread {
 public:
  // Stop has to run here, while the mutex, the gate and the overridden hooks still exist; by the
  // time the base destructor runs they are gone.
  ~ProbeThread() override { Stop(); }
  void OnStart() override { started = true; }
  void Run() override {
    ++runs;
    std::unique_lock<std::mutex> lock(mutex);
    in_run = true;
    // The predicate covers spurious wakeups and lets a Run that arrives after OpenGate pass at
    // once, since the gate never closes again.
    gate_changed.wait(lock, [this] { return gate_open; });
    in_run = false;
    run_returned = true;
  }
  void OnStop() override {
    // With no Run at all there is nothing to wait for, so runs == 0 counts as correct order too.
    stop_saw_run_returned = run_returned || runs == 0;
    stopped = true;
  }
  void OpenGate() {
    std::lock_guard<std::mutex> lock(mutex);
    gate_open = true;
    gate_changed.notify_all();
  }

  std::atomic<bool> started{false}, stopped{false}, run_returned{false}, stop_saw_run_returned{false};
  std::atomic<int> runs{0};
  std::mutex mutex;
  std::condition_variable gate_changed;
  bool gate_open = false;
  bool in_run = false;
};

}  // namespace

TEST(Thread, StopBeforeResumeRunsHooksButNeverRun) {
  ProbeThread thread;
  EXPECT_EQ(thread.state(), Thread::kSuspended);
  thread.Stop();
  EXPECT_TRUE(thread.started);
  EXPECT_TRUE(thread.stopped);
  EXPECT_EQ(thread.runs.load(), 0);
  EXPECT_EQ(thread.state(), Thread::kFinished);
  thread.Stop();  // a second Stop is harmless
}

TEST(Thread, StopReturnsOnlyAfterRunAndOnStopHaveFinished) {
  ProbeThread thread;
  thread.Resume();
  ASSERT_TRUE(WaitFor([&] { return thread.runs.load() == 1; }));
  EXPECT_EQ(thread.state(), Thread::kRunning);
  // Asked while Run is still held at the gate; once the gate is open, a later request could let a
  // second Run begin and break the count of 1.
  thread.RequestStop();  // seen right after the current Run
  std::atomic<bool> stopped_when_stop_returned{false};
  // Stop blocks until Run returns, so it gets its own thread and leaves this one free to open the
  // gate.
  std::thread stopper([&] {
    thread.Stop();
    stopped_when_stop_returned = thread.stopped.load() && thread.run_returned.load();
  });
  thread.OpenGate();
  stopper.join();
  EXPECT_TRUE(stopped_when_stop_returned);
  EXPECT_TRUE(thread.stop_saw_run_returned);
  EXPECT_EQ(thread.runs.load(), 1);
}

TEST(Thread, SuspendRequestIsHonouredBetweenRunsUntilResume) {
  ProbeThread thread;
  thread.OpenGate();  // Run returns at once, again and again
  thread.Resume();
  ASSERT_TRUE(WaitFor([&] { return thread.runs.load() > 0; }));
  thread.RequestSuspend();
  ASSERT_TRUE(WaitFor([&] { return thread.state() == Thread::kSuspended; }));
  // No Run is in progress once the state is suspended, so a higher count later can come only from
  // Resume.
  const int runs_while_suspended = thread.runs.load();
  thread.Resume();
  ASSERT_TRUE(WaitFor([&] { return thread.runs.load() > runs_while_suspended; }));
  thread.Stop();
}

TEST(CriticalSection, ReentrantAndHeldUntilEveryEnterIsMatched) {
  CriticalSection lock;
  EXPECT_FALSE(lock.IsHeld());
  lock.Enter();
  lock.Enter();  // the owner enters again without blocking
  EXPECT_TRUE(lock.IsHeld());
  // Lowered before each Leave, so the other thread would store 1 if the first Leave let it in, and
  // stores 0 if it had to wait for the second.
  std::atomic<int> owner_entries_left{2};
  std::atomic<int> seen_by_other{-1};
  std::thread other([&] {
    lock.Enter();
    seen_by_other = owner_entries_left.load();
    lock.Leave();
  });
  owner_entries_left = 1;
  lock.Leave();
  EXPECT_TRUE(lock.IsHeld());
  owner_entries_left = 0;
  lock.Leave();
  other.join();
  EXPECT_EQ(seen_by_other.load(), 0);  // the other thread got in only after the second Leave
  EXPECT_FALSE(lock.IsHeld());
}
