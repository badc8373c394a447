/*
 * Parks a new std::thread on a condition variable until the first Resume, then runs OnStart,
 * repeated Run calls and OnStop on it. wake_mutex_ guards resume_pending_, abandoned_ and ended_;
 * the stop, suspend and state flags are atomics. Stop belongs before destruction, since the hooks
 * need the derived object intact.
 */
#include "platform/thread.h"

#include <chrono>

#include "platform/thread_priority.h"

namespace platform {

// The worker can start before the derived constructor has finished, so the wait at the top of
// Procedure holds back the virtual calls until Resume.
Thread::Thread() { handle_ = std::thread([this] { Procedure(); }); }

Thread::~Thread() {
  if (handle_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(wake_mutex_);
      abandoned_ = true;
      resume_pending_ = true;
    }
    stop_flag_.store(1);
    wake_.notify_all();
    handle_.join();
  }
}

void Thread::WaitUntilResumed() {
  std::unique_lock<std::mutex> lock(wake_mutex_);
  wake_.wait(lock, [this] { return resume_pending_; });
  // Taking the flag uses up the resume: one that came before the wait still counts, and several
  // collapse into one.
  resume_pending_ = false;
}

void Thread::Procedure() {
  WaitUntilResumed();  // created suspended
  {
    std::lock_guard<std::mutex> lock(wake_mutex_);
    if (abandoned_) {
      ended_ = true;
      state_.store(kFinished);
      return;
    }
  }
  if (time_critical_) RaiseCurrentThreadToTimeCritical();
  run_lock_.Enter();
  OnStart();
  while (stop_flag_.load() == 0) {
    if (suspend_request_.load() != 0) {
      Suspend();
      suspend_request_.store(0);
    } else {
      state_.store(kRunning);
      Run();
    }
  }
  OnStop();
  run_lock_.Leave();
  {
    std::lock_guard<std::mutex> lock(wake_mutex_);
    // Set under the mutex, so WaitForEnd cannot miss the change between its test and its sleep.
    ended_ = true;
    state_.store(kFinished);
  }
  wake_.notify_all();
}

int Thread::Suspend() {
  if (state_.load() == kSuspended) return 1;
  state_.store(kSuspended);
  WaitUntilResumed();
  return 0;
}

void Thread::Resume() {
  if (state_.load() == kRunning) return;
  {
    std::lock_guard<std::mutex> lock(wake_mutex_);
    resume_pending_ = true;
  }
  wake_.notify_all();
}

bool Thread::WaitForEnd(int timeout_ms) {
  std::unique_lock<std::mutex> lock(wake_mutex_);
  return wake_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return ended_; });
}

void Thread::Stop() {
  if (!handle_.joinable()) return;
  stop_flag_.store(1);
  // Wake the thread whether it waits for its first start or suspended itself.
  {
    std::lock_guard<std::mutex> lock(wake_mutex_);
    resume_pending_ = true;
  }
  wake_.notify_all();
  handle_.join();
}

}  // namespace platform
