#include "platform/event.h"

#include <condition_variable>
#include <mutex>
#include <vector>

namespace platform {
namespace {

// All events share one lock and one condition variable: a wait may cover several
// events, and the program has only a handful of them.
std::mutex& EventMutex() {
  static std::mutex mutex;
  return mutex;
}
std::condition_variable& EventChanged() {
  static std::condition_variable changed;
  return changed;
}

}  // namespace

void Event::Pulse() {
  {
    std::lock_guard<std::mutex> lock(EventMutex());
    if (waiters_ > pulses_) ++pulses_;
  }
  EventChanged().notify_all();
}

void Event::Set() {
  {
    std::lock_guard<std::mutex> lock(EventMutex());
    signalled_ = true;
  }
  EventChanged().notify_all();
}

void Event::Reset() {
  std::lock_guard<std::mutex> lock(EventMutex());
  signalled_ = false;
}

int Event::waiters() const {
  std::lock_guard<std::mutex> lock(EventMutex());
  return waiters_;
}

bool Event::Wait(std::chrono::milliseconds timeout) { return WaitAny({this}, timeout) == 0; }

int Event::WaitAny(std::initializer_list<Event*> events, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(EventMutex());
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  auto take = [&]() -> int {
    int index = 0;
    for (Event* e : events) {
      if (e->pulses_ > 0) {
        --e->pulses_;
        return index;
      }
      if (e->signalled_) {
        e->signalled_ = false;
        return index;
      }
      ++index;
    }
    return kTimedOut;
  };
  int taken = take();
  if (taken != kTimedOut) return taken;
  for (Event* e : events) ++e->waiters_;
  while (true) {
    taken = take();
    if (taken != kTimedOut) break;
    if (EventChanged().wait_until(lock, deadline) == std::cv_status::timeout) {
      taken = take();
      break;
    }
  }
  for (Event* e : events) {
    --e->waiters_;
    // A pulse meant for this waiter on another of its events is lost.
    if (e->pulses_ > e->waiters_) e->pulses_ = e->waiters_;
  }
  return taken;
}

}  // namespace platform
