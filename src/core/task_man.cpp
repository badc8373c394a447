/*
 * Runs pooled tasks once per frame from priority-ordered lists. Each list kind has an active and
 * an inactive half, and a task's mode mask against the current mode decides which half holds it.
 * Game events only request a mode; the tick adopts it between the update and render runs and then
 * refiles the tasks. Callbacks may create, activate or destroy tasks while their list runs,
 * because state bits postpone the effect until the run ends. All of this shares one state record,
 * which has no lock of its own.
 */
#include "core/task_man.h"

#include <cassert>
#include <mutex>

#include "core/clock.h"
#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "core/fixed_math.h"
#include "core/fixed_pool.h"
#include "core/format.h"
#include "core/play_state.h"
#include "core/timer_wheel.h"
#include "platform/log.h"

namespace core {

FixedPool* g_TaskPool = nullptr;
std::uint32_t g_TaskModeCurrent = 0;
std::uint32_t g_TaskFrameCounter = 0;

namespace {

struct SchedulerState {
  bool initialised = false;
  ListHeader active[3];
  ListHeader inactive[3];
  bool running[3] = {};
  // The mode asked for last; it differs from g_TaskModeCurrent until the next tick adopts it.
  std::uint32_t requested = 0;
  std::uint32_t previous = 0;
  std::int32_t rate = TaskMan::kRate;
  std::uint32_t frame_in_progress = 0;
  std::uint32_t completed = 6;
  std::uint8_t timing_requested = 0;
  // True while the frame that measures the task times runs.
  bool timing_frame = false;
  int live = 0;
  TaskManHooks hooks;
};

SchedulerState g_state;

Task* AsTask(ListLink* link) { return static_cast<Task*>(static_cast<ListItem*>(link)); }

template <typename Fn>
void ForEachTask(ListHeader& list, Fn fn) {
  for (ListLink* l = list.FirstLink(); ListHeader::IsNode(l);) {
    ListLink* next = l->successor;  // fn may refile the task
    fn(AsTask(l));
    l = next;
  }
}

}  // namespace

// Once Exit has destroyed the pool there is nothing to return the record to, so the call does
// nothing.
void Task::operator delete(void* p) {
  if (g_TaskPool) g_TaskPool->Free(p);
}

void Task::Activate() {
  delay = 0;
  state |= kTaskActive;
  // The extra bit makes the state differ from plain kTaskActive, so the task waits for the next
  // run of its list even if the current run has yet to reach it.
  if (g_state.running[list]) state |= kTaskFiledDuringRun;
}

// The task stays filed and keeps its place; only its callback is skipped until it is activated
// again.
void Task::Deactivate() {
  delay = 0;
  state &= static_cast<std::uint8_t>(~kTaskActive);
}

void Task::SetDelay(std::uint32_t runs) {
  if (state & kTaskActive) delay = runs;
}

void Task::SetDelaySeconds(std::int32_t seconds) {
  // Dividing by the length of one frame gives the number of runs in 16.16, and the shift drops the
  // fraction. At 30 runs per second, half a second comes to about 15 runs.
  SetDelay(static_cast<std::uint32_t>(FixedDiv(seconds, FixedReciprocal(g_state.rate)) >> 16));
}

void Task::FormatTiming(char* out, std::size_t size) const {
  // A task that is inactive, newly filed or about to be destroyed has no valid measurement, so any
  // other bit pattern prints UNKN.
  if ((state & 7) == kTaskActive) {
    FormatString(out, size, "%4d", time_sum);
  } else {
    FormatString(out, size, "UNKN");
  }
}

void TaskMan::Init() {
  g_state.initialised = true;
  // An existing pool is kept, so a repeated Init does not invalidate records already handed out.
  if (!g_TaskPool) g_TaskPool = FixedPool::Create(sizeof(Task), kPoolSize);
  g_TaskModeCurrent = 0;
  g_state.requested = 0;
  g_state.previous = 0;
  g_state.completed = 6;
  g_state.timing_requested = 0;
  g_state.rate = kRate;
  g_state.live = 0;
}

void TaskMan::Exit() {
  // Tasks still filed are not visited; their records go with the pool.
  for (int i = 0; i < 3; ++i) {
    g_state.active[i].Clear();
    g_state.inactive[i].Clear();
  }
  // Task pointers held elsewhere are invalid from here on.
  if (g_TaskPool) g_TaskPool->Destroy();
  g_TaskPool = nullptr;
  g_state.initialised = false;
  g_state.live = 0;
}

bool TaskMan::initialised() { return g_state.initialised; }
void TaskMan::SetHooks(const TaskManHooks& hooks) { g_state.hooks = hooks; }

Task* TaskMan::CreateTask(const char* name, std::uint8_t list, std::uint32_t mode_mask, std::int8_t priority,
                          bool active, TaskCallback callback, void* context, std::uint32_t argument) {
  // Out-of-range lists fall back to the idle one, which keeps the array indexing in bounds: 7
  // becomes 2.
  if (list > kTaskIdle) list = kTaskIdle;
  void* memory = g_TaskPool ? g_TaskPool->Alloc() : nullptr;
  if (!memory) {
    platform::LogF("TaskMan: task pool exhausted (%d tasks); \"%s\" not created", kPoolSize, name ? name : "");
    return nullptr;
  }
  Task* task = new (memory) Task();
  task->name = name ? name : "";
  task->list = list;
  task->mode_mask = mode_mask;
  task->priority = priority;
  task->callback = callback;
  task->context = context;
  task->argument = argument;
  task->delay = 0;
  task->state = g_state.running[list] ? kTaskFiledDuringRun : 0;
  if (active) task->Activate();
  // Filing reads list, mode_mask and priority, so they must be set before this call.
  InsertTask(task);
  ++g_state.live;
  return task;
}

void TaskMan::DestroyTask(Task* task) {
  if (!task) return;
  assert(task->successor && "task destroyed twice");
  // The run loop may be standing on this record and still needs its successor, so unlinking waits
  // for RunList's final pass. The pending bit also keeps the callback from being called meanwhile.
  if (g_state.running[task->list]) {
    task->state |= kTaskDestroyPending;
    return;
  }
  task->Unlink();
  --g_state.live;
  delete task;
}

void TaskMan::SetMode(std::uint32_t mask) {
  // This saves the mode in force, not the last request: two calls before a tick leave previous
  // unchanged, and the later mask wins.
  g_state.previous = g_TaskModeCurrent;
  g_state.requested = mask;
}

// The walk stops at the first task of equal or lower priority, so a newcomer goes ahead of its
// equals. Inserting 5 into 9, 5, 2 gives 9, new 5, old 5, 2.
void TaskMan::InsertSorted(ListHeader& list, Task* task) {
  ListLink* l = list.FirstLink();
  while (ListHeader::IsNode(l) && task->ComparePriority(*AsTask(l)) < 0) l = l->successor;
  ListHeader::InsertBefore(l, task);
}

void TaskMan::InsertTask(Task* task) {
  ListHeader& list = (task->mode_mask & g_TaskModeCurrent) ? g_state.active[task->list] : g_state.inactive[task->list];
  InsertSorted(list, task);
}

void TaskMan::RunList(std::uint8_t list, std::uint32_t frame) {
  g_state.running[list] = true;
  for (ListLink* l = g_state.active[list].FirstLink(); ListHeader::IsNode(l); l = l->successor) {
    Task* task = AsTask(l);
    // A delay of 2 skips two runs, and the callback is called in the third.
    if (task->delay != 0) {
      --task->delay;
      continue;
    }
    // The sums are cleared at the start of the timing frame and read at its end, so
    // the clock is read in that frame only: other frames' sums are never seen.
    const bool timed = g_state.timing_frame;
    // Subtracting the start and adding the end leaves the elapsed time: 1000 and 1004 add 4 ms.
    if (timed) task->time_sum -= static_cast<std::int32_t>(MsClock::Now());
    // The test is for equality, not for the active bit alone, so tasks filed during this run or
    // marked for destruction are passed over.
    if (task->state == kTaskActive && task->callback) task->callback(task->context, task->argument, frame);
    if (timed) task->time_sum += static_cast<std::int32_t>(MsClock::Now());
    // The successor is read after the callback, so a task filed behind this
    // one during the run is visited (and skipped by the state test).
  }
  // The flag must drop before the final pass, or DestroyTask would only mark the tasks again
  // instead of deleting them.
  g_state.running[list] = false;
  auto finish = [](Task* task) {
    if (task->state & kTaskDestroyPending) {
      DestroyTask(task);
    } else {
      task->state &= static_cast<std::uint8_t>(~kTaskFiledDuringRun);
    }
  };
  ForEachTask(g_state.active[list], finish);
  // A task created during the run may have a mask that misses the current mode, so the inactive
  // half can hold these bits too.
  ForEachTask(g_state.inactive[list], finish);
}

// Only tasks in the wrong half are moved. Those just moved to the inactive half are met again by
// the second loop, but their masks do not match, so they stay.
void TaskMan::ApplyMode() {
  for (std::uint8_t i = 0; i < 3; ++i) {
    ForEachTask(g_state.active[i], [](Task* t) {
      if (!(t->mode_mask & g_TaskModeCurrent)) {
        t->Unlink();
        InsertTask(t);
      }
    });
    ForEachTask(g_state.inactive[i], [](Task* t) {
      if (t->mode_mask & g_TaskModeCurrent) {
        t->Unlink();
        InsertTask(t);
      }
    });
  }
}

void TaskMan::ResetTimings() {
  for (int i = 0; i < 3; ++i) {
    ForEachTask(g_state.active[i], [](Task* t) { t->time_sum = 0; });
    ForEachTask(g_state.inactive[i], [](Task* t) { t->time_sum = 0; });
  }
}

void TaskMan::BuildTimingTexts() {
  for (int i = 0; i < 3; ++i) {
    ForEachTask(g_state.active[i], [](Task* t) { t->FormatTiming(t->timing_text, sizeof t->timing_text); });
    ForEachTask(g_state.inactive[i], [](Task* t) { t->FormatTiming(t->timing_text, sizeof t->timing_text); });
  }
  g_state.timing_requested = 0;
}

void TaskMan::RequestTiming() { g_state.timing_requested = 1; }

void TaskMan::Tick() {
  // Read once, so that a request raised by a callback in an ordinary frame waits for the next tick
  // and whole frames are measured.
  const bool timing = g_state.timing_requested != 0;
  std::uint32_t saved_mask = 0;
  if (timing) {
    if (g_state.hooks.timing_mask) {
      // The hook's mask is zero for the measured frame only and gets its old value back at the
      // end.
      saved_mask = *g_state.hooks.timing_mask;
      *g_state.hooks.timing_mask = 0;
    }
    ResetTimings();
  }
  g_state.timing_frame = timing;
  g_state.frame_in_progress = g_TaskFrameCounter;
  RunList(kTaskUpdate, g_state.frame_in_progress);
  // Changing the mode between the two runs means that update tasks see one mode throughout, and
  // that rendering already follows a request made during update.
  if (g_state.requested != g_TaskModeCurrent) {
    g_TaskModeCurrent = g_state.requested;
    ApplyMode();
  }
  RunList(kTaskRender, g_TaskFrameCounter);
  {
    // The lock is re-entrant, so code called by the wheel on this thread can take it again.
    std::lock_guard lock(g_SoundLock);
    g_MainTimerWheel.Advance(g_CoreTicks.load());
  }
  ++g_TaskFrameCounter;
  g_state.completed = g_TaskFrameCounter;
  g_state.timing_frame = false;
  if (timing) {
    if (g_state.hooks.timing_mask) *g_state.hooks.timing_mask = saved_mask;
    BuildTimingTexts();
  }
}

int TaskMan::OnGameEvent(void*, GameEvent* event) {
  if (!event) return 0;
  const bool client = IsNetClient();
  const bool clip = g_state.hooks.replay_state && g_state.hooks.replay_state() == ReplayState::kReplayClip;
  switch (event->type) {
    case kEvtResume:
    case kEvtLocalMatchStarts:
    case kEvtPlayResumes:
      // A running replay clip outranks the network role, so resuming during one returns to the
      // clip mode.
      SetMode(clip ? kModeReplayClip : (client ? kModeClientGame : kModeLiveGame));
      break;
    case kEvtPause:
    case kEvtPauseMenu:
      SetMode(kModePause);
      break;
    case kEvtIntermission:
      // A network client ignores this event and keeps its mode.
      if (!client) SetMode(kModeIntermission);
      break;
    case kEvtManualReplay:
      SetMode(kModeManualReplay);
      break;
    case kEvtReplayClip:
      SetMode(kModeReplayClip);
      break;
    case kEvtFrontEndEntered:
      SetMode(kModeFrontEnd);
      break;
    case kEvtMatchLoading:
      SetMode(kModeLoading);
      break;
    case kEvtEventsOnlyMode:
      SetMode(kModeEventsOnly);
      break;
    case kEvtPreviousMode:
      // The argument is copied before SetMode overwrites previous, so the two modes trade places:
      // a second such event, after a tick, goes back again.
      SetMode(g_state.previous);
      break;
    default:
      break;
  }
  return 0;
}

std::uint32_t TaskMan::current_mode() { return g_TaskModeCurrent; }
std::uint32_t TaskMan::requested_mode() { return g_state.requested; }
std::uint32_t TaskMan::previous_mode() { return g_state.previous; }
std::uint32_t TaskMan::frame_counter() { return g_TaskFrameCounter; }
std::uint32_t TaskMan::frame_in_progress() { return g_state.frame_in_progress; }
std::uint32_t TaskMan::completed_frames() { return g_state.completed; }
// The index is used as given, so list must be 0 to 2.
ListHeader& TaskMan::active_list(std::uint8_t list) { return g_state.active[list]; }
ListHeader& TaskMan::inactive_list(std::uint8_t list) { return g_state.inactive[list]; }
int TaskMan::live_tasks() { return g_state.live; }

}  // namespace core
