#pragma once
// The program's own port to the core library: the frame engine (core heap, timer
// wheels, file system, TaskMan) and the event bus's posting.
#include "app/ports.h"

namespace app {

class CoreLibraryPort : public CorePort {
 public:
  bool CoreHeapExists() override;
  void InitCoreLibrary(int version, const char* text) override;
  void InitTimerNodePool(int count) override;
  void InitTimerWheels() override;
  void InitFileSystem() override;
  void TaskManInit() override;
  void TaskManTick() override;
  void TaskManExit() override;
  void DestroyCoreHeap() override;
  uint32_t SchedulerModeMask() override;
  void PostGameEvent(int type) override;
};

}  // namespace app
