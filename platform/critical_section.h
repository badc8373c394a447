#pragma once
// Lock and CriticalSection: a re-entrant lock that counts its entries. The render-command
// queue, its command arena and the game thread's tick are guarded by these, and every
// Thread holds one for life.
#include <atomic>
#include <mutex>
#include <thread>

namespace platform {

class Lock {
 public:
  virtual ~Lock() = default;
  virtual void Enter() = 0;
  virtual void Leave() = 0;
  virtual bool IsHeld() = 0;
};

class CriticalSection : public Lock {
 public:
  CriticalSection() = default;
  ~CriticalSection() override = default;
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  void Enter() override;
  void Leave() override;
  // True while any thread is inside (for a thread that does not hold it, a snapshot).
  bool IsHeld() override { return entry_count_.load(std::memory_order_acquire) > 0; }

 private:
  std::mutex mutex_;
  std::atomic<std::thread::id> owner_{};
  int recursion_ = 0;  // entries of the owner, changed only while held
  std::atomic<int> entry_count_{0};
};

// Enter on construction, Leave on destruction.
class CriticalSectionGuard {
 public:
  explicit CriticalSectionGuard(Lock& lock) : lock_(lock) { lock_.Enter(); }
  ~CriticalSectionGuard() { lock_.Leave(); }
  CriticalSectionGuard(const CriticalSectionGuard&) = delete;
  CriticalSectionGuard& operator=(const CriticalSectionGuard&) = delete;

 private:
  Lock& lock_;
};

}  // namespace platform
