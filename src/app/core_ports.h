#pragma once
// The program's own ports to the core library: the frame engine (core heap,
// timer wheels, file system, TaskMan) and, until the application modes exist,
// a stand-in for the game subsystems that creates the event bus and subscribes
// the scheduler's mode listener (the sound manager runs the 16 ms sound timer).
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

// Stands in for the game subsystems until they exist.
class GameSubsystemsStandIn : public ModesPort {
 public:
  void CreateGameSubsystems() override;
  void DestroyGameSubsystems() override;
};

}  // namespace app
