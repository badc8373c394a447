#pragma once
// The core library, its timer pool and the task scheduler brought up for one test
// (no scheduler hooks), and torn down again in the reverse order.
#include "core/block_heap.h"
#include "core/task_man.h"
#include "core/timer_wheel.h"

namespace support {

inline void StartCoreScheduler() {
  core::InitCoreLibrary();
  core::InitTimerNodePool(40);
  core::TaskMan::Init();
  core::TaskMan::SetHooks({});
}

inline void StopCoreScheduler() {
  core::TaskMan::Exit();
  core::DestroyTimerNodePool();
  core::DestroyCoreHeap();
}

}  // namespace support
