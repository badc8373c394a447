#pragma once
// PeriodicTimer: one thread that runs periodic callbacks (the 33 ms game tick, the 16 ms
// sound timer). Deadlines are absolute (start + k * period), so the period does not
// drift; a late wake skips the periods it missed instead of running a burst, and the
// callbacks never overlap.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

// Where the timer's time comes from; tests drive a clock of their own.
class TimerClock {
 public:
  using Duration = std::chrono::nanoseconds;
  virtual ~TimerClock() = default;
  virtual Duration Now() = 0;
  // Blocks on `changed` (with `lock` held on entry and exit) until `deadline` or a
  // notification; may return early.
  virtual void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                         Duration deadline) = 0;
};

// The steady clock of the machine.
TimerClock& SteadyTimerClock();

class PeriodicTimer {
 public:
  using Callback = std::function<void()>;
  using TimerId = uint32_t;  // 0 is never a timer

  explicit PeriodicTimer(TimerClock& clock = SteadyTimerClock());
  ~PeriodicTimer();
  PeriodicTimer(const PeriodicTimer&) = delete;
  PeriodicTimer& operator=(const PeriodicTimer&) = delete;

  // Runs `callback` every `period` from now on; the first call is one period from now.
  TimerId Start(std::chrono::milliseconds period, Callback callback);
  // Stops a timer. Returns after a running call of its callback has ended, except when
  // called from inside that callback. Unknown ids are ignored.
  void Kill(TimerId id);

  // The process-wide timer thread used by the game (the tick and the sound timer).
  static PeriodicTimer& Shared();

 private:
  struct Entry {
    TimerId id;
    TimerClock::Duration period;
    TimerClock::Duration deadline;
    Callback callback;
  };
  void Loop();

  TimerClock& clock_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Entry> entries_;
  TimerId next_id_ = 1;
  TimerId running_ = 0;
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace platform
