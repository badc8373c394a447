#pragma once
// TaskMan: the cooperative per-frame scheduler of the game thread. Every piece
// of per-frame work is a named Task filed in one of three lists ("Update",
// "Render", "Idle"), in descending priority, and run only while its mode mask
// meets the current scheduler mode. One Tick runs "Update", applies a pending
// mode change, runs "Render" and advances the main timer wheel.
//
// The scheduler reads the replay state and the timing mask through hooks the
// application sets, so the core depends on nothing above it; the network role it
// reads from core/play_state.h.
#include <cstddef>
#include <cstdint>

#include "core/lists.h"
#include "core/play_state.h"

namespace core {

class GameEvent;
class FixedPool;

enum TaskList : std::uint8_t { kTaskUpdate = 0, kTaskRender = 1, kTaskIdle = 2 };

enum TaskState : std::uint8_t {
  kTaskActive = 1,
  kTaskFiledDuringRun = 2,  // created or activated while its list was running
  kTaskDestroyPending = 4,
};

// Scheduler mode bits.
enum TaskMode : std::uint32_t {
  kModeLiveGame = 0x001,
  kModeClientGame = 0x002,
  kModePause = 0x008,
  kModeIntermission = 0x010,
  kModeManualReplay = 0x020,
  kModeReplayClip = 0x040,
  kModeFrontEnd = 0x080,
  kModeLoading = 0x100,
  kModeEventsOnly = 0x200,  // entered on event 39: controllers and event delivery only
};

using TaskCallback = void (*)(void* context, std::uint32_t argument, std::uint32_t frame);

class Task : public ListItem {
 public:
  // Task records live in the scheduler's pool of 80; deleting one returns it there.
  static void operator delete(void* p);

  int Compare(const ListItem& other) const override { return ComparePriority(static_cast<const Task&>(other)); }
  int ComparePriority(const Task& other) const { return priority - other.priority; }
  void Activate();
  void Deactivate();
  // Skips the next n runs; only while the task is active.
  void SetDelay(std::uint32_t runs);
  // Delay in 16.16 seconds at the scheduler rate (1.0 s = 30 runs).
  void SetDelaySeconds(std::int32_t seconds);
  // "%4d" with the milliseconds spent when only the active bit is set, else "UNKN".
  void FormatTiming(char* out, std::size_t size) const;

  TaskCallback callback = nullptr;
  void* context = nullptr;
  std::uint32_t argument = 0;
  std::uint32_t delay = 0;
  std::uint8_t list = kTaskUpdate;
  std::int8_t priority = 0;
  std::uint8_t state = 0;
  std::uint32_t mode_mask = 0;
  const char* name = "";
  std::int32_t time_sum = 0;
  char timing_text[8] = {};

 private:
  friend class TaskMan;
  Task() = default;
  ~Task() override = default;
};

// The values the scheduler reads from subsystems above the core.
struct TaskManHooks {
  ReplayState (*replay_state)() = nullptr;
  std::uint32_t* timing_mask = nullptr;
};

class TaskMan {
 public:
  static constexpr int kPoolSize = 80;
  static constexpr std::int32_t kRate = 0x1E0000;  // 30.0 frames per second, 16.16

  static void Init();
  static void Exit();
  static bool initialised();
  static void SetHooks(const TaskManHooks& hooks);

  // Null when the pool of 80 is exhausted (logged; nothing is filed).
  static Task* CreateTask(const char* name, std::uint8_t list, std::uint32_t mode_mask, std::int8_t priority,
                          bool active, TaskCallback callback, void* context, std::uint32_t argument);
  // A no-op for null. While the task's list runs, the task is only marked and
  // is deleted at the end of the run.
  static void DestroyTask(Task* task);
  static void SetMode(std::uint32_t mask);
  static void Tick();
  // The mode listener (event bus, priority 1, mask 0x4000).
  static int OnGameEvent(void* context, GameEvent* event);

  static void InsertTask(Task* task);
  static void InsertSorted(ListHeader& list, Task* task);
  static void RunList(std::uint8_t list, std::uint32_t frame);
  static void ApplyMode();
  static void ResetTimings();
  static void BuildTimingTexts();
  static void RequestTiming();

  static std::uint32_t current_mode();
  static std::uint32_t requested_mode();
  static std::uint32_t previous_mode();
  static std::uint32_t frame_counter();
  static std::uint32_t frame_in_progress();
  static std::uint32_t completed_frames();
  static ListHeader& active_list(std::uint8_t list);
  static ListHeader& inactive_list(std::uint8_t list);
  static int live_tasks();
};

extern FixedPool* g_TaskPool;
extern std::uint32_t g_TaskModeCurrent;
extern std::uint32_t g_TaskFrameCounter;

}  // namespace core
