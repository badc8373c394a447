/*
 * Passes each call of the core port on to the core library's functions, globals and TaskMan, and
 * keeps no state of its own.
 */
#include "app/core_ports.h"

#include "app/app.h"
#include "core/block_heap.h"
#include "core/core_file.h"
#include "core/evt_man.h"
#include "core/task_man.h"
#include "core/timer_wheel.h"
#include "platform/log.h"

namespace app {

bool CoreLibraryPort::CoreHeapExists() { return core::g_CoreHeap != nullptr; }
void CoreLibraryPort::InitCoreLibrary(int version, const char* text) { core::InitCoreLibrary(version, text); }
void CoreLibraryPort::InitTimerNodePool(int count) { core::InitTimerNodePool(static_cast<std::size_t>(count)); }
void CoreLibraryPort::InitTimerWheels() {
  core::g_MainTimerWheel.Init();
  core::g_SoundTimerWheel.Init();
}
void CoreLibraryPort::InitFileSystem() { core::InitFileSystem(); }
void CoreLibraryPort::TaskManInit() { core::TaskMan::Init(); }
void CoreLibraryPort::TaskManTick() { core::TaskMan::Tick(); }
void CoreLibraryPort::TaskManExit() {
  // The counters are logged before Exit, while TaskMan is still up.
  platform::LogF("TaskMan: %u frames run, core ticks %u", core::TaskMan::frame_counter(), core::g_CoreTicks.load());
  core::TaskMan::Exit();
}
void CoreLibraryPort::DestroyCoreHeap() {
  // The heap goes last, so that neither the file system nor the timer node pool shuts down on a
  // heap already gone.
  core::ShutdownFileSystem();
  core::DestroyTimerNodePool();
  core::DestroyCoreHeap();
}
uint32_t CoreLibraryPort::SchedulerModeMask() { return core::TaskMan::current_mode(); }
void CoreLibraryPort::PostGameEvent(int type) {
  // Without an event manager the event is dropped, and so is a negative type, which the cast would
  // turn into a huge number.
  if (!core::g_EvtMan || type < 0) return;
  core::g_EvtMan->Post(core::g_EvtMan->NewEvent(static_cast<uint32_t>(type)));
}

}  // namespace app
