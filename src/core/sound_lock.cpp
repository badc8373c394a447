/*
 * Lets one thread take a mutex repeatedly by keeping the owner's id and a depth beside it. The
 * first level locks the mutex and the last releases it; the yield function drops all levels around
 * a wait.
 */
#include "core/sound_lock.h"

namespace core {

void SoundLock::lock() {
  const std::thread::id me = std::this_thread::get_id();
  // Relaxed order is enough: a thread stores no id but its own, so a match cannot come from
  // another thread.
  if (owner_.load(std::memory_order_relaxed) == me) {
    ++depth_;
    return;
  }
  mutex_.lock();
  owner_.store(me, std::memory_order_relaxed);
  depth_ = 1;
}

bool SoundLock::try_lock() {
  const std::thread::id me = std::this_thread::get_id();
  if (owner_.load(std::memory_order_relaxed) == me) {
    ++depth_;
    return true;
  }
  if (!mutex_.try_lock()) return false;
  owner_.store(me, std::memory_order_relaxed);
  depth_ = 1;
  return true;
}

void SoundLock::unlock() {
  if (--depth_ > 0) return;
  // The owner is cleared while the mutex is still held; done later, it could erase the next
  // holder's id.
  owner_.store(std::thread::id{}, std::memory_order_relaxed);
  mutex_.unlock();
}

int SoundLock::HeldDepth() const {
  return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id() ? depth_ : 0;
}

int SoundLock::LeaveAll() {
  const int depth = HeldDepth();
  if (depth == 0) return 0;
  depth_ = 0;
  owner_.store(std::thread::id{}, std::memory_order_relaxed);
  mutex_.unlock();
  return depth;
}

void SoundLock::EnterDepth(int depth) {
  if (depth <= 0) return;
  // The caller must hold no level here, as the mutex itself is not re-entrant.
  mutex_.lock();
  owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  depth_ = depth;
}

void SoundLockYield(SoundLock& lock, const std::function<void()>& wait) {
  const int depth = lock.LeaveAll();
  wait();
  lock.EnterDepth(depth);
}

}  // namespace core
