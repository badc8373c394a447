/*
 * Drives the task scheduler one frame at a time and checks which tasks ran, in what order and
 * under which mode. Tasks made through the fixture share one callback, which adds the name of its
 * probe to a global list and then runs the probe's own action; tests compare that list after each
 * frame. Actions destroy and create tasks or request modes from inside a run, which is where the
 * scheduler's ordering rules show.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/block_heap.h"
#include "core/clock.h"
#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "core/play_state.h"
#include "core/task_man.h"
#include "core/timer_wheel.h"
#include "platform/log.h"
#include "support/core_scheduler.h"

namespace {

using core::Task;


// Global because the task callback is a free function with no access to the fixture. It is cleared
// in SetUp and again between the steps of a test.
std::vector<std::string> g_runs;

struct Probe {
  std::string name;
  std::function<void()> action;
};

void RunProbe(void* context, std::uint32_t, std::uint32_t) {
  auto* p = static_cast<Probe*>(context);
  // The name is logged before the action, so a task that destroys itself still leaves its entry.
  g_runs.push_back(p->name);
  if (p->action) p->action();
}

class TaskManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    support::StartCoreScheduler();
    g_runs.clear();
  }
  void TearDown() override {
    // This runs before the fixture's members are destroyed, so the probes outlive the scheduler
    // that holds pointers to them.
    support::StopCoreScheduler();
  }
  Task* Make(const char* name, std::uint8_t list, std::int8_t priority, std::uint32_t mask = 0x001,
             std::function<void()> action = {}) {
    // The task keeps a raw pointer to its probe. Each probe has its own allocation, so that
    // pointer stays good when the vector grows, even if an action calls Make during a run.
    probes_.push_back(std::make_unique<Probe>(Probe{name, std::move(action)}));
    return core::TaskMan::CreateTask(name, list, mask, priority, true, &RunProbe, probes_.back().get(), 0);
  }
  static void Frame() { core::TaskMan::Tick(); }
  std::vector<std::unique_ptr<Probe>> probes_;
};
using TaskMan = TaskManTest;

TEST_F(TaskMan, DelaySecondsAtThirtyFrames) {
  Task* t = Make("t", core::kTaskUpdate, 1);
  // Seconds are 16.16 fixed point, at 30 runs a second: 0x8000 is half a second, so 15. The last
  // case gives 6553 * 30 / 65536 = 2.9997 and must come out as 3, so the result is not simply
  // truncated.
  struct Case {
    std::int32_t seconds;
    std::uint32_t runs;
  } cases[] = {{0x10000, 30}, {0x8000, 15}, {0x20000, 60}, {6553, 3}};
  for (const Case& c : cases) {
    t->SetDelaySeconds(c.seconds);
    EXPECT_EQ(t->delay, c.runs) << c.seconds;
  }
  t->Deactivate();
  t->SetDelay(5);  // inactive: no effect
  EXPECT_EQ(t->delay, 0u);
}

TEST_F(TaskMan, SchedulingRules) {
  // Tasks wait until the first frame applies the first requested mode.
  Make("early", core::kTaskRender, 0);
  Frame();
  EXPECT_TRUE(g_runs.empty());
  core::TaskMan::SetMode(0x001);
  Frame();  // applied between Update and Render of this frame
  EXPECT_EQ(g_runs, (std::vector<std::string>{"early"}));
  g_runs.clear();
  Task* a = Make("A", core::kTaskRender, 120);
  Make("B", core::kTaskRender, 120);  // same priority, created later: runs first
  Make("low", core::kTaskRender, -5);
  Frame();
  // Higher priorities go first: 120, 120, 0, -5.
  EXPECT_EQ(g_runs, (std::vector<std::string>{"B", "A", "early", "low"}));

  // A delayed task skips that many runs.
  g_runs.clear();
  a->SetDelay(2);
  Frame();
  Frame();
  Frame();
  EXPECT_EQ(std::count(g_runs.begin(), g_runs.end(), "A"), 1);

  // Self-destruction finishes the callback; the record goes at the end of the run.
  g_runs.clear();
  Task* self = nullptr;
  // Captured by reference, because the pointer is known only after Make returns; the action first
  // runs in the Frame below.
  self = Make("self", core::kTaskUpdate, 10, 0x001, [&] {
    core::TaskMan::DestroyTask(self);
    EXPECT_EQ(core::TaskMan::active_list(core::kTaskUpdate).Count(), 1);  // still filed
  });
  Frame();
  EXPECT_EQ(core::TaskMan::active_list(core::kTaskUpdate).Count(), 0);

  // Destroying a task of a list that is not running deletes it at once.
  Task* victim = Make("victim", core::kTaskRender, 1);
  Make("killer", core::kTaskUpdate, 1, 0x001, [&] {
    if (victim) core::TaskMan::DestroyTask(victim);
    // The killer stays filed and runs in every later frame, so the pointer is cleared to destroy
    // the victim only once.
    victim = nullptr;
  });
  // Counted after the killer is made, so the victim's removal is the only change the frame brings.
  const int before = core::TaskMan::live_tasks();
  g_runs.clear();
  Frame();
  EXPECT_EQ(core::TaskMan::live_tasks(), before - 1);
  EXPECT_EQ(std::count(g_runs.begin(), g_runs.end(), "victim"), 0);

  // A task created during its own list's run waits for the next frame.
  g_runs.clear();
  bool created = false;
  Make("spawner", core::kTaskRender, 50, 0x001, [&] {
    // Priority 1 files the child behind the spawner's 50, where the same walk of the list would
    // still reach it if new tasks were not held back. The flag limits this to one child.
    if (!created) Make("child", core::kTaskRender, 1);
    created = true;
  });
  Frame();
  EXPECT_EQ(std::count(g_runs.begin(), g_runs.end(), "child"), 0);
  Frame();
  EXPECT_EQ(std::count(g_runs.begin(), g_runs.end(), "child"), 1);
}

TEST_F(TaskMan, ModeRequestsTakeEffectAtTheRightListBoundary) {
  // Mask 0x009 is 0x001 | 0x008, so this task runs in both modes, while the other two each run in
  // one.
  Make("upd", core::kTaskUpdate, 0, 0x009, [] {});
  Make("live", core::kTaskRender, 0, 0x001);
  Make("pause", core::kTaskRender, 0, 0x008);
  core::TaskMan::SetMode(0x001);
  Frame();
  // Requested during Update: the Render list of the same frame sees it.
  probes_[0]->action = [] { core::TaskMan::SetMode(0x008); };
  g_runs.clear();
  Frame();
  EXPECT_EQ(g_runs, (std::vector<std::string>{"upd", "pause"}));
  // Requested during Render: applied after the next Update list.
  probes_[0]->action = {};
  probes_[2]->action = [] { core::TaskMan::SetMode(0x001); };
  Frame();
  EXPECT_EQ(core::TaskMan::current_mode(), 0x008u);
  g_runs.clear();
  // Update still runs under 0x008 here; the pending 0x001 is applied after it, so Render already
  // picks "live".
  Frame();
  EXPECT_EQ(g_runs, (std::vector<std::string>{"upd", "live"}));
  EXPECT_EQ(core::TaskMan::current_mode(), 0x001u);
}

TEST_F(TaskMan, PoolOfEightyAndNullDestroy) {
  platform::LogCapture log;
  std::vector<Task*> tasks;
  for (int i = 0; i < 80; ++i) tasks.push_back(core::TaskMan::CreateTask("t", core::kTaskIdle, 1, 0, true, nullptr, nullptr, 0));
  EXPECT_EQ(core::TaskMan::CreateTask("81st", core::kTaskIdle, 1, 0, true, nullptr, nullptr, 0), nullptr);
  // One message for 81 requests: the first 80 all fitted.
  EXPECT_EQ(log.CountContaining("pool exhausted"), 1);
  core::TaskMan::DestroyTask(nullptr);
  core::TaskMan::DestroyTask(tasks.back());
  EXPECT_NE(core::TaskMan::CreateTask("again", core::kTaskIdle, 1, 0, true, nullptr, nullptr, 0), nullptr);
}

// A clock the slow task moves on by 7 ms each run.
std::uint64_t g_FakeMs = 0;
std::uint64_t FakeMs() { return g_FakeMs; }

TEST_F(TaskMan, TimingTextsAndTheTimingMask) {
  core::MsClock::SetSource(&FakeMs);
  // Puts the default clock back however the test body ends.
  struct RestoreClock {
    ~RestoreClock() { core::MsClock::SetSource(nullptr); }
  } restore_clock;
  Task* on = Make("on", core::kTaskRender, 1);
  Task* off = Make("off", core::kTaskRender, 0);
  Task* slow = Make("slow", core::kTaskRender, 2, 0x001, [] { g_FakeMs += 7; });
  off->Deactivate();
  std::uint32_t timing_mask = 0x55;
  core::TaskManHooks hooks;
  hooks.timing_mask = &timing_mask;
  core::TaskMan::SetHooks(hooks);
  core::TaskMan::SetMode(1);
  // The slow task already moves the clock by 7 here, so a running total would read 14 after the
  // timed frame.
  Frame();
  core::TaskMan::RequestTiming();
  // Runs in Update of the timed frame and sees the mask held at 0; the old value must be back once
  // that frame is over.
  Make("check", core::kTaskUpdate, 0, 0x001, [&] { EXPECT_EQ(timing_mask, 0u); });
  Frame();
  EXPECT_EQ(timing_mask, 0x55u);
  EXPECT_STREQ(on->timing_text, "   0");
  EXPECT_STREQ(slow->timing_text, "   7");  // the timing frame's run alone
  EXPECT_STREQ(off->timing_text, "UNKN");
}

TEST_F(TaskMan, ModeListenerMapsEvents) {
  using core::NetRole;
  using core::ReplayState;
  // Static, so the lambdas below can read them without a capture.
  static ReplayState s_replay;
  s_replay = ReplayState::kLive;
  core::TaskManHooks hooks;
  hooks.replay_state = [] { return s_replay; };
  core::TaskMan::SetHooks(hooks);
  static NetRole s_role;
  core::NetRoleSource saved_source = core::SetNetRoleSource([] { return s_role; });
  const ReplayState live = ReplayState::kLive;
  struct Case {
    std::uint32_t type;
    NetRole role;
    ReplayState replay;
    std::uint32_t mode;
  } cases[] = {
      {core::kEvtResume, NetRole::kNone, live, 0x001},
      {core::kEvtLocalMatchStarts, NetRole::kClient, live, 0x002},
      {core::kEvtPlayResumes, NetRole::kNone, ReplayState::kReplayClip, 0x040},
      {core::kEvtPause, NetRole::kNone, live, 0x008},
      {core::kEvtPauseMenu, NetRole::kNone, live, 0x008},
      {core::kEvtIntermission, NetRole::kNone, live, 0x010},
      {core::kEvtManualReplay, NetRole::kNone, live, 0x020},
      {core::kEvtReplayClip, NetRole::kNone, live, 0x040},
      {core::kEvtFrontEndEntered, NetRole::kNone, live, 0x080},
      {core::kEvtMatchLoading, NetRole::kNone, live, 0x100},
      {core::kEvtEventsOnlyMode, NetRole::kNone, live, 0x200},
  };
  for (const Case& c : cases) {
    s_role = c.role;
    s_replay = c.replay;
    core::TaskMan::SetMode(0x4000);  // a marker, to see the listener's request
    core::GameEvent e;
    e.type = c.type;
    core::TaskMan::OnGameEvent(nullptr, &e);
    // No frame is ticked between the event and this check, so it reads the requested mode, not the
    // current one.
    EXPECT_EQ(core::TaskMan::requested_mode(), c.mode) << c.type;
  }
  s_role = NetRole::kClient;  // intermission is not entered on a client
  core::TaskMan::SetMode(0x002);
  core::GameEvent e;
  e.type = core::kEvtIntermission;
  core::TaskMan::OnGameEvent(nullptr, &e);
  EXPECT_EQ(core::TaskMan::requested_mode(), 0x002u);
  core::SetNetRoleSource(std::move(saved_source));
  core::TaskMan::SetHooks({});
}

TEST_F(TaskMan, PauseResumeThenPreviousThroughTheBusReturnsToPause) {
  core::EvtMan bus;
  bus.SubscribeNoContext(&core::TaskMan::OnGameEvent, 1, 0x4000);
  core::TaskMan::SetMode(0x001);
  Frame();
  for (std::uint32_t type : {core::kEvtPause, core::kEvtResume, core::kEvtPreviousMode}) {
    // One frame per event, so each mode is applied before the next is requested: 0x001, then 0x008
    // on pause, back on resume, and 0x008 again as the previous mode.
    bus.Post(bus.NewEvent(type));
    Frame();  // "EvtMan Process" runs in Update (mask 0x3FB), the mode applies before Render
  }
  EXPECT_EQ(core::TaskMan::current_mode(), 0x008u);
}

}  // namespace
