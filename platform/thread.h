#pragma once
// Thread: a worker thread object that starts suspended, calls the virtual Run again and
// again until asked to stop, and holds its run lock for its whole life. It only ever
// suspends itself, so a condition variable stands in for operating-system suspension.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/critical_section.h"

namespace platform {

class Thread {
 public:
  enum State : int32_t { kSuspended = 1, kRunning = 2, kFinished = 3 };

  Thread();
  // Stops a thread that was never stopped (without calling its hooks again).
  virtual ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  virtual void OnStart() {}
  virtual void Run() = 0;
  virtual void OnStop() {}

  // Lets a suspended thread go on (the first Resume starts it).
  void Resume();
  // Sets the stop flag; the procedure leaves its loop after the current Run.
  void RequestStop() { stop_flag_.store(1); }
  // Sets the stop flag, resumes a suspended thread and waits until the procedure has
  // ended (OnStop done). A second call returns at once.
  void Stop();
  // Waits at most `timeout_ms` for the procedure to end; true once it has.
  bool WaitForEnd(int timeout_ms);
  // Suspends the calling thread (the thread itself) until Resume; 1 when already suspended.
  int Suspend();
  // Asks the procedure to suspend itself before its next Run.
  void RequestSuspend() { suspend_request_.store(1); }
  // Raises the thread to time-critical priority when it starts (best effort).
  void SetTimeCriticalPriority() { time_critical_ = true; }

  int32_t state() const { return state_.load(); }
  bool stop_requested() const { return stop_flag_.load() != 0; }
  std::thread::id id() const { return handle_.get_id(); }

 private:
  void Procedure();
  void WaitUntilResumed();

  CriticalSection run_lock_;
  std::atomic<int32_t> suspend_request_{0};
  std::atomic<int32_t> stop_flag_{0};
  std::atomic<int32_t> state_{kSuspended};
  bool time_critical_ = false;

  std::mutex wake_mutex_;
  std::condition_variable wake_;
  bool resume_pending_ = false;  // a Resume that the procedure has not taken yet
  bool abandoned_ = false;       // destroyed without Stop: leave without calling hooks
  bool ended_ = false;
  std::thread handle_;
};

}  // namespace platform
