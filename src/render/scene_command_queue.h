#pragma once
// SceneCommandQueue: carries drawing from the game thread to the window thread. Producers
// take the queue lock, allocate a command from the command arena (under the arena lock),
// construct it and append it; once per pass of its loop the window thread draws a frame,
// runs the pre-execute hook, executes every queued command in order and rewinds the arena.
// A thread may hold its commands back in a batch (BeginBatch .. EndBatch) so that they
// reach the window thread together: the game thread batches each tick, so no frame shows
// a panel taken off the canvas without the texts the same tick draws on it again.
// Lock order: queue lock, then arena lock.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "core/block_arena.h"
#include "platform/critical_section.h"
#include "render/hockey_renderer.h"
#include "render/pointer_array.h"
#include "render/scene_command.h"

namespace render {

class SceneCommandQueue {
 public:
  using PreExecuteHook = void (*)(SceneCommandQueue* queue);
  static constexpr uint32_t kArenaBlockSize = 4096;
  static constexpr uint32_t kArenaFirstBlockSize = 16384;

  // Without a renderer the queue uses the stand-in that draws nothing.
  explicit SceneCommandQueue(std::unique_ptr<HockeyRenderer> renderer = nullptr);
  ~SceneCommandQueue();
  SceneCommandQueue(const SceneCommandQueue&) = delete;
  SceneCommandQueue& operator=(const SceneCommandQueue&) = delete;

  platform::CriticalSection& lock() { return *lock_; }
  HockeyRenderer* renderer() { return renderer_.get(); }
  PointerArray& commands() { return *commands_; }
  void SetPreExecuteHook(PreExecuteHook hook) { pre_execute_ = hook; }
  PreExecuteHook pre_execute_hook() const { return pre_execute_; }

  // Window thread: the pre-execute hook, then every queued command, then the arena rewind
  // (left for a later pass while a batch holds commands, which live in the arena; should
  // held commands keep the arena from being rewound past kHeldArenaLimit bytes, the pass
  // waits a little for the batch to end).
  void ExecuteQueued();
  static constexpr uint32_t kHeldArenaLimit = 8u << 20;

  // From BeginBatch to the matching EndBatch the calling thread's commands are held and
  // then queued at once, in their order; batches nest, and the outermost EndBatch queues.
  // One thread batches at a time: BeginBatch on another thread returns false and that
  // thread's commands go straight to the queue. SyncScene queues the held commands before
  // its marker. EndBatch on a thread without a batch does nothing.
  bool BeginBatch();
  void EndBatch();
  // Queues what the calling thread's batch holds now and goes on holding what follows
  // (nothing on a thread without the batch).
  void FlushBatch();
  // Commands the batch holds now (tests).
  std::size_t held_count();
  // Window thread, once per loop pass: the renderer's frame (rounding toward zero), then
  // ExecuteQueued.
  void DrawFrame();
  void InitRenderer(void* console, void* window, const char* driver, int32_t width, int32_t height,
                    int32_t bits_per_pixel, int32_t windowed, int32_t video_memory, int32_t display);
  // Releases the renderer once; later calls do nothing.
  void ReleaseRenderer();
  bool released() const { return released_ != 0; }
  // Whether the renderer has been started and not released since (any thread).
  bool renderer_ready() const { return renderer_ready_.load(std::memory_order_acquire); }
  intptr_t HandleWindowMessage(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam);

  // From now on every SyncScene returns false at once, and a waiting one wakes: the game
  // thread is being stopped or the window loop has ended.
  void EndSyncs();
  bool syncs_ended();

 private:
  friend class SyncMarkerCommand;
  friend bool SyncScene();
  friend void QueueSceneCommand(SceneCommand* command);
  void MarkerApplied(uint64_t sequence);
  // Under the queue lock: whether the calling thread's commands are held, and moving the
  // held commands onto the queue.
  bool HoldingFor(std::thread::id thread) const { return batch_depth_ > 0 && batch_thread_ == thread; }
  void QueueHeld();

  std::unique_ptr<platform::CriticalSection> lock_;
  std::unique_ptr<tBlockArena> arena_;
  std::unique_ptr<PointerArray> commands_;
  std::unique_ptr<HockeyRenderer> renderer_;
  PreExecuteHook pre_execute_ = nullptr;
  int32_t released_ = 0;
  std::atomic<bool> renderer_ready_{false};

  std::thread::id batch_thread_;
  int batch_depth_ = 0;
  std::vector<SceneCommand*> held_;

  std::mutex sync_mutex_;
  std::condition_variable sync_done_;
  uint64_t markers_queued_ = 0;
  uint64_t markers_applied_ = 0;
  bool syncs_ended_ = false;
};

// The queue and its arena, published by the queue's constructor (null without a queue).
extern SceneCommandQueue* g_SceneCommandQueue;
extern tBlockArena* g_SceneCommandArena;
// The command-arena lock: a static object of its own, taken inside the queue lock.
platform::CriticalSection& SceneCommandArenaLock();

// Memory for one command from the command arena, aligned for any command (8 bytes or
// more). The caller holds the queue lock until the command is queued.
void* AllocSceneCommand(uint32_t size, uint32_t alignment = alignof(std::max_align_t));
// Appends a command to the queue (re-enters the queue lock).
void QueueSceneCommand(SceneCommand* command);

// The producer protocol for one command: queue lock, allocate, construct, queue, leave.
template <class Command, class... Args>
Command* PostSceneCommand(Args&&... args) {
  SceneCommandQueue* queue = g_SceneCommandQueue;
  if (!queue) return nullptr;
  platform::CriticalSectionGuard guard(queue->lock());
  void* memory = AllocSceneCommand(sizeof(Command), alignof(Command));
  Command* command = new (memory) Command(std::forward<Args>(args)...);
  QueueSceneCommand(command);
  return command;
}

// Holds the calling thread's commands on the current queue for its lifetime (nothing
// without a queue; ends on the queue it began on, if that queue still exists).
class SceneCommandBatch {
 public:
  SceneCommandBatch();
  ~SceneCommandBatch();
  SceneCommandBatch(const SceneCommandBatch&) = delete;
  SceneCommandBatch& operator=(const SceneCommandBatch&) = delete;

 private:
  SceneCommandQueue* queue_ = nullptr;
};

// Game thread only: queues a marker and waits until the window thread has executed every
// command queued before it. False when the wait was given up (stop requested, loop ended
// or no queue); true once the marker ran.
bool SyncScene();

// Game thread, inside a batch: hands what the batch holds to the window thread now and goes
// on batching. A tick that waits in a loop of its own (a modal question, a progress display)
// calls it between passes, so each pass's drawing reaches the screen before the tick ends.
void FlushSceneBatch();

}  // namespace render
