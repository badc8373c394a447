#include "core/timer_wheel.h"

#include <cassert>

#include "core/block_heap.h"
#include "core/fixed_pool.h"

namespace core {

SoundLock g_SoundLock;
std::atomic<std::uint32_t> g_CoreTicks{0};
FixedPool* g_TimerNodePool = nullptr;
TimerWheel g_MainTimerWheel;
TimerWheel g_SoundTimerWheel;

namespace {
#ifndef NDEBUG
// Released nodes carry this callback in debug builds, so touching one again is caught.
std::int32_t ReleasedNode(TimerNode*) {
  assert(false && "a released timer node was run");
  return -1;
}
#endif

void ReleaseNode(TimerNode* node) {
#ifndef NDEBUG
  node->callback = &ReleasedNode;
#endif
  g_TimerNodePool->Free(node);
}
}  // namespace

std::int32_t ReturnMinusOne(TimerNode*) { return -1; }

void InitTimerNodePool(std::size_t count) {
  std::lock_guard lock(g_SoundLock);
  if (g_TimerNodePool) return;
  g_TimerNodePool = FixedPool::Create(sizeof(TimerNode), count);
  if (g_TimerNodePool) g_TimerNodePool->SetGrowCount(20);
}

void DestroyTimerNodePool() {
  std::lock_guard lock(g_SoundLock);
  if (g_TimerNodePool) g_TimerNodePool->Destroy();
  g_TimerNodePool = nullptr;
}

int InitCoreLibrary(int, const char*) {
  g_CoreTicks = 1;
  CreateCoreHeap();
  return 0;
}

void TimerWheel::Init(std::uint32_t start_tick) {
  current_ = start_tick;
  block_ = start_tick >> 10;
  overdue_ = List{};
  overdue_.tail = &overdue_.head;
  far_ = List{};
  far_.tail = &far_.head;
  for (List& s : far_stretches_) {
    s.head = nullptr;
    s.tail = &s.head;
  }
  for (List& s : slots_) {
    s.head = nullptr;
    s.tail = &s.head;
  }
}

TimerNode* TimerWheel::Schedule(TimerCallback callback, std::uint32_t delay) {
  return ScheduleArgs2(callback, delay, 0, 0);
}

TimerNode* TimerWheel::ScheduleArg(TimerCallback callback, std::uint32_t delay, std::uintptr_t a) {
  return ScheduleArgs2(callback, delay, a, 0);
}

TimerNode* TimerWheel::ScheduleArgs2(TimerCallback callback, std::uint32_t delay, std::uintptr_t a, std::uintptr_t b) {
  std::lock_guard lock(g_SoundLock);
  if (!g_TimerNodePool) InitTimerNodePool(40);
  if (!g_TimerNodePool) return nullptr;
  auto* node = static_cast<TimerNode*>(g_TimerNodePool->AllocGrow());
  if (!node) return nullptr;
  node->next = nullptr;
  node->due = current_ + delay;
  node->callback = callback;
  node->arg1 = a;
  node->arg2 = b;
  Insert(node);
  return node;
}

void TimerWheel::Cancel(TimerNode* node) {
  if (!node) return;
  std::lock_guard lock(g_SoundLock);
  assert(node->callback != &ReturnMinusOne && "timer node cancelled twice");
#ifndef NDEBUG
  assert(node->callback != &ReleasedNode && "cancelling a released timer node");
#endif
  node->callback = &ReturnMinusOne;
}

namespace {
// How far tick a lies ahead of tick b (negative: behind). Ticks wrap at 2^32,
// so a due tick just past the wrap is still ahead of a current tick just before it.
std::int32_t TicksAhead(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b); }
}  // namespace

void TimerWheel::Insert(TimerNode* node) {
  const std::int32_t ahead = TicksAhead(node->due, current_);
  if (ahead < 0) {
    overdue_.Append(node);
  } else if (ahead >= 32) {
    FileFar(node);
  } else {
    slots_[node->due & 31].Append(node);
  }
}

void TimerWheel::RunList(List& list) {
  TimerNode* node = list.Take();
  while (node) {
    TimerNode* next = node->next;
    const std::int32_t delay = node->callback(node);
    node->due += static_cast<std::uint32_t>(delay);
    if (delay < 0) {
      ReleaseNode(node);
    } else {
      Insert(node);
    }
    node = next;
  }
}

void TimerWheel::FileFar(TimerNode* node) {
  if ((node->due >> 10) == block_) {
    far_stretches_[(node->due >> 5) & 31].Append(node);
  } else {
    far_.Append(node);
  }
}

// Runs when the current tick has reached a multiple of 32: every far node due
// before current + 32 goes to the front of its slot, each in front of the one
// moved before it. At the start of a 1024-tick block the nodes of that block
// first leave the far list for their stretches, keeping their order; until
// then nodes filed for the new block join the far list behind the older ones.
void TimerWheel::SpreadFarList() {
  if ((current_ & 1023) == 0) {
    block_ = current_ >> 10;
    TimerNode* node = far_.Take();
    while (node) {
      TimerNode* next = node->next;
      FileFar(node);
      node = next;
    }
  }
  TimerNode* node = far_stretches_[(current_ >> 5) & 31].Take();
  while (node) {
    TimerNode* next = node->next;
    slots_[node->due & 31].Prepend(node);
    node = next;
  }
}

void TimerWheel::Advance(std::uint32_t target) {
  std::lock_guard lock(g_SoundLock);
  RunList(overdue_);
  if (TicksAhead(target, current_) < 0) return;
  do {
    ++current_;
    RunList(slots_[(current_ - 1) & 31]);
    if ((current_ & 31) == 0) SpreadFarList();
  } while (TicksAhead(target, current_) >= 0);
}

}  // namespace core
