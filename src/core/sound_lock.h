#pragma once
// SoundLock: the re-entrant lock behind g_SoundLock. It counts its owner's depth
// so that a holder can step out of every level at once while it waits for a
// thread that needs the lock (the audio library's file thread runs its
// callbacks inside it), then take the same depth back. It meets BasicLockable,
// so std::lock_guard takes it like any mutex.
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace core {

class SoundLock {
 public:
  SoundLock() = default;
  SoundLock(const SoundLock&) = delete;
  SoundLock& operator=(const SoundLock&) = delete;

  void lock();
  void unlock();
  bool try_lock();
  // The levels the calling thread holds (0 when it does not hold the lock).
  int HeldDepth() const;
  // Leaves every level the calling thread holds; returns how many.
  int LeaveAll();
  // Takes the lock back to the given depth (nothing for 0).
  void EnterDepth(int depth);

 private:
  std::mutex mutex_;
  std::atomic<std::thread::id> owner_{};
  int depth_ = 0;  // touched only by the owner
};

// Leaves every level of the lock the calling thread holds, runs wait, then takes
// the same number of levels back.
void SoundLockYield(SoundLock& lock, const std::function<void()>& wait);

}  // namespace core
