#pragma once
// Auto-reset events. Pulse wakes one thread that is waiting on the event at that moment
// and is otherwise lost; Set stays signalled until one wait takes it. WaitAny waits on
// several events at once with a time-out.
#include <chrono>
#include <initializer_list>

namespace platform {

class Event {
 public:
  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Pulse();
  void Set();
  void Reset();
  // True when the event was signalled within the time-out (and takes it).
  bool Wait(std::chrono::milliseconds timeout);

  // Index of the event that ended the wait, or kTimedOut.
  static constexpr int kTimedOut = -1;
  static int WaitAny(std::initializer_list<Event*> events, std::chrono::milliseconds timeout);

  // Number of threads waiting on this event now (tests use it to know a waiter is there).
  int waiters() const;

 private:
  int waiters_ = 0;     // threads inside a wait on this event
  int pulses_ = 0;      // pulses owed to current waiters
  bool signalled_ = false;
};

}  // namespace platform
