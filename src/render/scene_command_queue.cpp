/*
 * Passes commands from the threads that post them to the window thread. A command is allocated
 * from the shared arena and appended to the queue, or held back while its thread has a batch open;
 * DrawFrame draws, runs what is queued and rewinds the arena once nothing is held. SyncScene makes
 * a thread wait by queueing a numbered marker and sleeping until that number is applied or waits
 * are ended. Where both locks are needed, the queue lock is taken before the arena lock.
 */
#include "render/scene_command_queue.h"

#include <cfenv>
#include <chrono>

namespace render {

SceneCommandQueue* g_SceneCommandQueue = nullptr;
tBlockArena* g_SceneCommandArena = nullptr;

platform::CriticalSection& SceneCommandArenaLock() {
  static platform::CriticalSection arena_lock;
  return arena_lock;
}

SceneCommandQueue::SceneCommandQueue(std::unique_ptr<HockeyRenderer> renderer)
    : lock_(std::make_unique<platform::CriticalSection>()),
      arena_(std::make_unique<tBlockArena>(kArenaBlockSize)),
      commands_(std::make_unique<PointerArray>(PointerArray::kInitialCapacity)),
      renderer_(renderer ? std::move(renderer) : std::make_unique<NullHockeyRenderer>()) {
  arena_->Reset(kArenaFirstBlockSize);
  commands_->SetTarget(renderer_.get());
  g_SceneCommandArena = arena_.get();
  g_SceneCommandQueue = this;
}

SceneCommandQueue::~SceneCommandQueue() {
  // Wakes threads blocked in SyncScene, which return false unless their marker has already run.
  EndSyncs();
  lock_.reset();
  {
    platform::CriticalSectionGuard guard(SceneCommandArenaLock());
    // Cleared under the arena lock, so AllocSceneCommand returns null instead of touching the
    // freed arena.
    if (g_SceneCommandArena == arena_.get()) g_SceneCommandArena = nullptr;
    arena_.reset();
  }
  commands_.reset();
  renderer_.reset();
  if (g_SceneCommandQueue == this) g_SceneCommandQueue = nullptr;
}

void SceneCommandQueue::ExecuteQueued() {
  if (pre_execute_) pre_execute_(this);
  // A batch ends within a game tick; 200 waits of a millisecond are more than any tick.
  constexpr int kMaxHeldWaits = 200;
  // At most 201 passes with 200 sleeps between them. The loop goes on only while commands are held
  // and the arena has reached kHeldArenaLimit; below that, the rewind is left to a later frame.
  for (int waits = 0;; ++waits) {
    {
      platform::CriticalSectionGuard queue_guard(*lock_);
      commands_->ExecuteAll();
      if (held_.empty()) {
        platform::CriticalSectionGuard arena_guard(SceneCommandArenaLock());
        arena_->Rewind();
        return;
      }
      // Held commands sit in the arena: no rewind this pass, unless it has grown too far.
      if (waits == kMaxHeldWaits) return;
      platform::CriticalSectionGuard arena_guard(SceneCommandArenaLock());
      if (arena_->reserved() < kHeldArenaLimit) return;
    }
    // Both locks are released by now, so the batching thread can get in to end its batch.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool SceneCommandQueue::BeginBatch() {
  platform::CriticalSectionGuard guard(*lock_);
  const std::thread::id self = std::this_thread::get_id();
  if (batch_depth_ > 0 && batch_thread_ != self) return false;
  batch_thread_ = self;
  ++batch_depth_;
  return true;
}

void SceneCommandQueue::EndBatch() {
  platform::CriticalSectionGuard guard(*lock_);
  if (!HoldingFor(std::this_thread::get_id())) return;
  // With two nested batches the first EndBatch takes the depth from 2 to 1 and keeps the commands
  // held; the second reaches 0 and queues them.
  if (--batch_depth_ > 0) return;
  QueueHeld();
  batch_thread_ = std::thread::id();
}

void SceneCommandQueue::FlushBatch() {
  platform::CriticalSectionGuard guard(*lock_);
  if (HoldingFor(std::this_thread::get_id())) QueueHeld();
}

void FlushSceneBatch() {
  if (SceneCommandQueue* queue = g_SceneCommandQueue) queue->FlushBatch();
}

std::size_t SceneCommandQueue::held_count() {
  platform::CriticalSectionGuard guard(*lock_);
  return held_.size();
}

void SceneCommandQueue::QueueHeld() {
  for (SceneCommand* command : held_) commands_->Append(command);
  held_.clear();
}

SceneCommandBatch::SceneCommandBatch() {
  SceneCommandQueue* queue = g_SceneCommandQueue;
  // queue_ is set only if the batch opened, so the destructor does not close one this object never
  // began.
  if (queue && queue->BeginBatch()) queue_ = queue;
}

SceneCommandBatch::~SceneCommandBatch() {
  if (queue_ && g_SceneCommandQueue == queue_) queue_->EndBatch();
}

void SceneCommandQueue::DrawFrame() {
  // Float-to-integer conversions on the window thread truncate, as on the game thread.
  std::fesetround(FE_TOWARDZERO);
  // Commands run after the drawing, so this frame is drawn without them.
  renderer_->Frame();
  ExecuteQueued();
}

void SceneCommandQueue::InitRenderer(void* console, void* window, const char* driver, int32_t width,
                                     int32_t height, int32_t bits_per_pixel, int32_t windowed,
                                     int32_t /*video_memory: unused by every renderer*/, int32_t display) {
  RendererInit init;
  init.console = console;
  init.window = window;
  init.driver = driver ? driver : "";
  init.width = width;
  init.height = height;
  init.bits_per_pixel = bits_per_pixel;
  init.windowed = windowed;
  init.display = display;
  renderer_->Init(init);
  released_ = 0;
  // Set after Init with release order, so a thread that loads true with acquire order also sees
  // Init's writes.
  renderer_ready_.store(true, std::memory_order_release);
}

void SceneCommandQueue::ReleaseRenderer() {
  if (released_ != 0) return;
  released_ = 1;
  renderer_ready_.store(false, std::memory_order_release);
  renderer_->Release();
}

intptr_t SceneCommandQueue::HandleWindowMessage(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (!renderer_ || released_ != 0) return 0;
  return renderer_->HandleWindowMessage(window, message, wparam, lparam);
}

void SceneCommandQueue::EndSyncs() {
  {
    std::lock_guard<std::mutex> lock(sync_mutex_);
    // Set under the mutex so that a waiter cannot miss it between testing its condition and going
    // to sleep.
    syncs_ended_ = true;
  }
  sync_done_.notify_all();
}

bool SceneCommandQueue::syncs_ended() {
  std::lock_guard<std::mutex> lock(sync_mutex_);
  return syncs_ended_;
}

void SceneCommandQueue::MarkerApplied(uint64_t sequence) {
  {
    std::lock_guard<std::mutex> lock(sync_mutex_);
    if (sequence > markers_applied_) markers_applied_ = sequence;
  }
  sync_done_.notify_all();
}

void SyncMarkerCommand::Apply(HockeyRenderer* /*renderer*/) {
  if (g_SceneCommandQueue) g_SceneCommandQueue->MarkerApplied(sequence_);
}

void* AllocSceneCommand(uint32_t size, uint32_t alignment) {
  platform::CriticalSectionGuard guard(SceneCommandArenaLock());
  return g_SceneCommandArena ? g_SceneCommandArena->AllocateAligned(size, alignment) : nullptr;
}

void QueueSceneCommand(SceneCommand* command) {
  SceneCommandQueue* queue = g_SceneCommandQueue;
  if (!queue) return;
  platform::CriticalSectionGuard guard(queue->lock());
  if (queue->HoldingFor(std::this_thread::get_id()))
    queue->held_.push_back(command);
  else
    queue->commands().Append(command);
}

// Must not be called on the window thread or with the queue lock already held: the marker could
// then never be reached.
bool SyncScene() {
  SceneCommandQueue* queue = g_SceneCommandQueue;
  if (!queue) return false;
  uint64_t sequence = 0;
  {
    platform::CriticalSectionGuard guard(queue->lock());
    // What this thread's batch holds was posted before the sync: it runs before the marker.
    if (queue->HoldingFor(std::this_thread::get_id())) queue->QueueHeld();
    {
      std::lock_guard<std::mutex> lock(queue->sync_mutex_);
      if (queue->syncs_ended_) return false;
      // Numbered under the queue lock, so markers are queued in rising order. If 4 were issued
      // before, this one is 5 and the wait ends once markers_applied_ is 5 or more; a number lost
      // to a failed allocation is simply passed by the next marker.
      sequence = ++queue->markers_queued_;
    }
    void* memory = AllocSceneCommand(sizeof(SyncMarkerCommand), alignof(SyncMarkerCommand));
    // Straight onto the queue, past a batch: the window thread must reach it.
    if (!memory) return false;
    queue->commands().Append(new (memory) SyncMarkerCommand(sequence));
  }
  std::unique_lock<std::mutex> lock(queue->sync_mutex_);
  queue->sync_done_.wait(lock, [&] { return queue->markers_applied_ >= sequence || queue->syncs_ended_; });
  return queue->markers_applied_ >= sequence;
}

}  // namespace render
