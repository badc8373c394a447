// One App::Tick with the real scheduler: the mode switch, the "Update" tasks by
// priority, the pending scheduler mode, the "Render" tasks, then the wheel.
#include <gtest/gtest.h>

#include <cfenv>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/core_ports.h"
#include "core/block_heap.h"
#include "core/task_man.h"
#include "core/timer_wheel.h"

namespace app {

namespace {

std::vector<std::string> g_log;

class RecordingModes : public ModesPort {
 public:
  void SwitchMode() override { g_log.push_back("SwitchMode"); }
  void ForceGoal(int side) override { g_log.push_back("ForceGoal " + std::to_string(side)); }
};

void LogTask(void* context, uint32_t, uint32_t) { g_log.push_back(static_cast<const char*>(context)); }
void RequestRenderMode(void*, uint32_t, uint32_t) {
  g_log.push_back("update requests 0x080");
  core::TaskMan::SetMode(0x080);
}
int32_t LogWheel(core::TimerNode*) {
  g_log.push_back("wheel");
  return -1;
}

TEST(Tick, RunsTheFrameInOrder) {
  const int saved_rounding = std::fegetround();
  CoreLibraryPort core_port;
  RecordingModes modes;
  AppPorts ports = AppPorts::DoNothing();
  ports.core = &core_port;
  ports.modes = &modes;
  App app;
  app.SetPorts(ports);
  core_port.InitCoreLibrary(38, "test");
  core_port.InitTimerNodePool(40);
  core_port.InitTimerWheels();
  core_port.TaskManInit();
  core::TaskMan::SetMode(0x001);
  InitShellFlags();
  tick_enabled = 1;
  app.Tick();  // applies the first mode

  core::TaskMan::CreateTask("u-low", core::kTaskUpdate, 0x081, -10, true, &LogTask, const_cast<char*>("update -10"), 0);
  core::TaskMan::CreateTask("u-high", core::kTaskUpdate, 0x081, 100, true, &LogTask, const_cast<char*>("update 100"), 0);
  core::TaskMan::CreateTask("u-mode", core::kTaskUpdate, 0x001, 50, true, &RequestRenderMode, nullptr, 0);
  core::TaskMan::CreateTask("r-live", core::kTaskRender, 0x001, 90, true, &LogTask, const_cast<char*>("render live"), 0);
  core::TaskMan::CreateTask("r-fe", core::kTaskRender, 0x080, 10, true, &LogTask, const_cast<char*>("render front end"), 0);
  core::g_MainTimerWheel.Schedule(&LogWheel, 0);
  core::g_CoreTicks += 2;  // what the 16 ms sound timer does between two ticks
  g_log.clear();
  app.Tick();
  EXPECT_EQ(g_log, (std::vector<std::string>{"SwitchMode", "update 100", "update requests 0x080", "update -10",
                                             "render front end", "wheel"}));
  ClearShellFlags();
  core_port.TaskManExit();
  core_port.DestroyCoreHeap();
  std::fesetround(saved_rounding);  // the tick set the game thread's rounding on this thread
}

// The console's goal_away is asked on the window thread; the game thread's next tick hands
// it to the match once, after the mode switch and before the tasks run.
TEST(Tick, AConsoleGoalReachesTheMatchOnceAtTheNextTick) {
  const int saved_rounding = std::fegetround();
  RecordingModes modes;
  AppPorts ports = AppPorts::DoNothing();
  ports.modes = &modes;
  const AppPorts saved = g_App.ports();
  g_App.SetPorts(ports);
  InitShellFlags();
  tick_enabled = 1;
  g_log.clear();
  App::RequestAwayGoal();
  g_App.Tick();
  g_App.Tick();
  App::RequestHomeGoal();
  g_App.Tick();
  EXPECT_EQ(g_log, (std::vector<std::string>{"SwitchMode", "ForceGoal 1", "SwitchMode", "SwitchMode", "ForceGoal 0"}));
  ClearShellFlags();
  g_App.SetPorts(saved);
  std::fesetround(saved_rounding);
}

}  // namespace

}  // namespace app
