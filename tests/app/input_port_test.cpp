// The application's input port: the controller manager with its scheduler task.
#include "app/input_port.h"

#include <gtest/gtest.h>

#include "core/block_heap.h"
#include "core/task_man.h"
#include "core/timer_wheel.h"
#include "input/controller_manager.h"
#include "input/mouse_queue.h"
#include "support/core_scheduler.h"

namespace app {

namespace {

class ControllersTask : public ::testing::Test {
 protected:
  void SetUp() override {
    support::StartCoreScheduler();
    port_.CreateMouseQueue();
    port_.CreateControllerManager();
    input::g_MouseQueue->SetPointerSink([this](uint8_t, uint8_t, int16_t, int16_t, int16_t, int16_t) { ++polls_; });
  }
  void TearDown() override {
    port_.DestroyControllerManager();
    port_.DeleteMouseQueue();
    support::StopCoreScheduler();
  }
  static void Frame(uint32_t mode) {
    core::TaskMan::SetMode(mode);
    core::TaskMan::Tick();
  }

  ControllerInputPort port_;
  int polls_ = 0;  // one closing pointer call per poll
};

// A Render task just below "Controllers" sees what the poll of the same frame saw.
void SeeKp1(void* seen, uint32_t, uint32_t) {
  *static_cast<int*>(seen) = input::GetController(0)->held[input::kButtonUp];
}

TEST_F(ControllersTask, PollsFirstInRenderInEveryModeButLoading) {
  int seen = -1;
  core::TaskMan::CreateTask("after", core::kTaskRender, 0xFFF, 124, true, &SeeKp1, &seen, 0);
  port_.OnKeyDown(104, 72 << 16);  // keypad 8: KP1 up
  Frame(0x80);
  EXPECT_EQ(polls_, 1);
  EXPECT_EQ(seen, 1);
  struct Row {
    uint32_t mode;
    bool polls;
  };
  for (Row r : {Row{0x01, true}, Row{0x02, true}, Row{0x08, true}, Row{0x40, true}, Row{0x200, true},
                Row{0x100, false}}) {
    const int before = polls_;
    Frame(r.mode);
    EXPECT_EQ(polls_ - before, r.polls ? 1 : 0) << std::hex << r.mode;
  }
}

TEST_F(ControllersTask, KeysBeforeTheManagerAreIgnored) {
  port_.DestroyControllerManager();
  port_.OnKeyDown(104, 72 << 16);
  port_.ReleaseAllKeys();
  port_.CreateControllerManager();
  Frame(0x80);
  EXPECT_EQ(input::GetController(0)->held[input::kButtonUp], 0);
}

}  // namespace

}  // namespace app
