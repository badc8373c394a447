/*
 * Runs callbacks from one thread over a list of entries guarded by a mutex. Loop sleeps until the
 * earliest deadline; Start, Kill and the destructor wake it through the condition variable, which
 * also tells Kill that a callback has ended. Callbacks run with the mutex released, so they may
 * call Start and Kill themselves.
 */
#include "platform/periodic_timer.h"

#include <algorithm>

namespace platform {
namespace {

class SteadyClock : public TimerClock {
 public:
  Duration Now() override {
    return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
  }
  void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, Duration deadline) override {
    changed.wait_until(lock, std::chrono::steady_clock::time_point(
                                 std::chrono::duration_cast<std::chrono::steady_clock::duration>(deadline)));
  }
};

}  // namespace

TimerClock& SteadyTimerClock() {
  static SteadyClock clock;
  return clock;
}

PeriodicTimer& PeriodicTimer::Shared() {
  static PeriodicTimer timer;
  return timer;
}

// thread_ is declared last, so the other members are ready before Loop starts using them.
PeriodicTimer::PeriodicTimer(TimerClock& clock) : clock_(clock), thread_([this] { Loop(); }) {}

PeriodicTimer::~PeriodicTimer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

PeriodicTimer::TimerId PeriodicTimer::Start(std::chrono::milliseconds period, Callback callback) {
  TimerId id;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    id = next_id_++;
    if (next_id_ == 0) next_id_ = 1;
    // At least 1 ms, because Loop divides by the period.
    const TimerClock::Duration step = std::max<TimerClock::Duration>(period, std::chrono::milliseconds(1));
    entries_.push_back(Entry{id, step, clock_.Now() + step, std::move(callback)});
  }
  changed_.notify_all();
  return id;
}

void PeriodicTimer::Kill(TimerId id) {
  std::unique_lock<std::mutex> lock(mutex_);
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; }),
                 entries_.end());
  // On the timer's own thread this wait would never end, since running_ is cleared only after the
  // callback returns.
  if (std::this_thread::get_id() != thread_.get_id()) {
    changed_.wait(lock, [&] { return running_ != id; });
  }
  lock.unlock();
  changed_.notify_all();
}

void PeriodicTimer::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!quit_) {
    auto next = std::min_element(entries_.begin(), entries_.end(),
                                 [](const Entry& a, const Entry& b) { return a.deadline < b.deadline; });
    if (next == entries_.end()) {
      changed_.wait(lock);
      continue;
    }
    const TimerClock::Duration now = clock_.Now();
    if (now < next->deadline) {
      clock_.WaitUntil(lock, changed_, next->deadline);
      continue;
    }
    // Due: the next deadline is the first one of the fixed grid after now, so missed
    // periods are skipped rather than caught up.
    const TimerClock::Duration late = now - next->deadline;
    // With period 33, deadline 100 and now 170, late is 70 and 70 / 33 + 1 is 3, so the next
    // deadline is 199.
    next->deadline += next->period * (late / next->period + 1);
    // A copy, because Start or Kill may move or erase the entry once the mutex is released.
    Callback callback = next->callback;
    running_ = next->id;
    lock.unlock();
    callback();
    lock.lock();
    running_ = 0;
    changed_.notify_all();
  }
}

}  // namespace platform
