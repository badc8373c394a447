#include "simrun/core_services.h"

#include "core/block_heap.h"
#include "core/core_file.h"
#include "core/qsp.h"
#include "core/qsp_host.h"
#include "core/timer_wheel.h"

namespace simrun {

ScopedCoreServices::ScopedCoreServices() {
  if (!core::SelectedFileBackend()) {
    core::InitFileSystem();
    made_files_ = true;
  }
  if (!core::g_CoreHeap) {
    core::InitCoreLibrary();
    made_heap_ = true;
  }
  if (!core::g_TimerNodePool) {
    // Both wheels start empty with the pool; a pool made by someone else keeps its wheels.
    core::InitTimerNodePool(40);
    core::g_MainTimerWheel.Init(core::g_CoreTicks.load());
    core::g_SoundTimerWheel.Init(core::g_CoreTicks.load());
    made_pool_ = true;
  }
}

ScopedCoreServices::~ScopedCoreServices() {
  if (made_pool_) {
    // The wheels are emptied with the pool: a node left in them (a timer nobody
    // cancelled) would be run, and given back to a pool that is gone, by the next
    // match's first tick.
    core::g_MainTimerWheel.Init(core::g_CoreTicks.load());
    core::g_SoundTimerWheel.Init(core::g_CoreTicks.load());
    core::DestroyTimerNodePool();
  }
  if (made_heap_) core::DestroyCoreHeap();
  if (made_files_) core::ShutdownFileSystem();
}

namespace {
int g_script_host_scopes = 0;
}  // namespace

ScopedScriptHost::ScopedScriptHost() {
  if (g_script_host_scopes++ == 0) qSP_setup(core::CoreQspHost());
}

ScopedScriptHost::~ScopedScriptHost() {
  if (--g_script_host_scopes == 0) qSP_shutdown();
}

}  // namespace simrun
