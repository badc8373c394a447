#pragma once
// Timed callbacks counted in 16 ms core ticks. A TimerWheel has 32 slots for
// nodes due within the next 32 ticks, a far list for later ones (spread into
// the slots every 32 ticks) and an overdue list run first by every Advance.
// The far list is kept in two tiers so a spread never walks nodes that stay:
// one list per 32-tick stretch of the current 1024-tick block, and beyond the
// block one list that is sorted into those stretches when its block begins.
// A spread therefore moves exactly the nodes the single far list would give up,
// in the same order.
// Nodes come from g_TimerNodePool. Schedule, Cancel and Advance take
// g_SoundLock themselves: the sound timer thread, the file side and the game
// thread all reach the main wheel, and wheel and sound layer share this lock so
// no lock order can invert.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "core/sound_lock.h"

namespace core {

class FixedPool;
struct TimerNode;

// Returns the delay until the node runs again; negative releases the node.
using TimerCallback = std::int32_t (*)(TimerNode* node);

struct TimerNode {
  TimerNode* next;
  std::uint32_t due;
  TimerCallback callback;
  std::uintptr_t arg1;
  std::uintptr_t arg2;
};

// The callback a cancelled node carries: it releases the node when due.
std::int32_t ReturnMinusOne(TimerNode* node);

class TimerWheel {
 public:
  struct List {
    TimerNode* head = nullptr;
    TimerNode** tail = &head;
    void Append(TimerNode* n) {
      n->next = nullptr;
      *tail = n;
      tail = &n->next;
    }
    void Prepend(TimerNode* n) {
      n->next = head;
      if (!head) tail = &n->next;
      head = n;
    }
    // Detaches the chain; the list is empty again.
    TimerNode* Take() {
      TimerNode* h = head;
      head = nullptr;
      tail = &head;
      return h;
    }
  };

  TimerWheel() { Init(); }
  TimerWheel(const TimerWheel&) = delete;
  TimerWheel& operator=(const TimerWheel&) = delete;

  // Empty lists; the current tick is start_tick (0 in the program; tests start
  // near the end of the tick range).
  void Init(std::uint32_t start_tick = 0);
  TimerNode* Schedule(TimerCallback callback, std::uint32_t delay);
  TimerNode* ScheduleArg(TimerCallback callback, std::uint32_t delay, std::uintptr_t a);
  TimerNode* ScheduleArgs2(TimerCallback callback, std::uint32_t delay, std::uintptr_t a, std::uintptr_t b);
  // The node stays filed and is released when it comes due; it must not be
  // touched again.
  void Cancel(TimerNode* node);
  // Runs everything due up to and including target; afterwards the current
  // tick is target + 1 (or unchanged when it was already beyond target).
  void Advance(std::uint32_t target);
  void Insert(TimerNode* node);
  void RunList(List& list);
  void SpreadFarList();

  std::uint32_t current_tick() const { return current_; }

 private:
  void FileFar(TimerNode* node);

  std::uint32_t current_ = 0;
  std::uint32_t block_ = 0;  // the 1024-tick block whose stretches are filled (current_ >> 10 once spread)
  List overdue_;
  List far_;               // due in a later 1024-tick block than block_
  List far_stretches_[32];  // due 32 or more ticks ahead within block_, by (due / 32) & 31
  List slots_[32];
};

// Shared by the wheels and the sound layer; re-entrant so a callback running
// under Advance may schedule.
extern SoundLock g_SoundLock;
extern std::atomic<std::uint32_t> g_CoreTicks;
extern FixedPool* g_TimerNodePool;
extern TimerWheel g_MainTimerWheel;
extern TimerWheel g_SoundTimerWheel;

// Creates g_TimerNodePool with count nodes, growing by 20.
void InitTimerNodePool(std::size_t count);
void DestroyTimerNodePool();
// g_CoreTicks := 1 and g_CoreHeap created. The arguments are informational.
int InitCoreLibrary(int version = 0, const char* version_text = nullptr);

}  // namespace core
