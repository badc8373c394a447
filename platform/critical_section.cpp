/*
 * A thread already recorded in owner_ skips the mutex and only deepens recursion_; the outermost
 * Leave clears owner_ before unlocking, so it cannot overwrite the next holder's id.
 */
#include "platform/critical_section.h"

namespace platform {

void CriticalSection::Enter() {
  const std::thread::id me = std::this_thread::get_id();
  if (owner_.load(std::memory_order_relaxed) != me) {
    mutex_.lock();
    owner_.store(me, std::memory_order_relaxed);
  }
  ++recursion_;
  entry_count_.fetch_add(1, std::memory_order_release);
}

void CriticalSection::Leave() {
  entry_count_.fetch_sub(1, std::memory_order_release);
  if (--recursion_ == 0) {
    owner_.store(std::thread::id{}, std::memory_order_relaxed);
    mutex_.unlock();
  }
}

}  // namespace platform
