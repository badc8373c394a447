/*
 * Records the game thread's canvas calls and replays them later on the window thread. A drawing
 * call ends in Record, which builds a command in the shared arena and queues it, both under the
 * queue lock; the command's Apply then repeats the call on the renderer's screen image store. Text
 * enters the arena ahead of its command, so those methods hold the lock around both steps and
 * Record takes it again on the same thread. Loading an image also waits for the replay.
 */
#include "render/recording_renderer_2d.h"

#include <cstring>
#include <new>
#include <utility>

#include "opal3d/inventory.h"
#include "render/canvas_lookup.h"
#include "render/hockey_renderer.h"
#include "render/scene_command_queue.h"

namespace render {

namespace {

// Null without a renderer; the Apply methods skip their call when they get null.
Canvas2D* Store(HockeyRenderer* renderer) { return renderer ? renderer->GetScreenImageStore() : nullptr; }

// A copy of the text (at most kMaxCanvasText bytes and the terminator) in the command
// arena; the caller holds the queue lock. Null when the arena is out of memory.
const char* CopyToArena(const char* text) {
  // A null text counts as empty and a longer one is cut at the limit. "GOAL" gives n = 4 and takes
  // 5 bytes, the last for the terminator.
  const std::size_t n = text ? strnlen(text, kMaxCanvasText) : 0;
  auto* copy = static_cast<char*>(AllocSceneCommand(static_cast<std::uint32_t>(n + 1), 1));
  if (!copy) return nullptr;
  if (n) std::memcpy(copy, text, n);
  copy[n] = '\0';
  return copy;
}

}  // namespace

// Allocation, construction and queueing share one hold of the queue lock, because ExecuteQueued
// rewinds the arena under that lock: let go in between, and the new command's memory could be
// handed out again before it is queued. Without a queue or arena memory the call is dropped
// silently.
template <class Command, class... Args>
void RecordingRenderer2D::Record(Args&&... args) {
  if (!queue_) return;
  platform::CriticalSectionGuard guard(queue_->lock());
  void* memory = AllocSceneCommand(sizeof(Command), alignof(Command));
  if (!memory) return;
  QueueSceneCommand(new (memory) Command(std::forward<Args>(args)...));
}

void RecordingRenderer2D::LoadImage(const char* name, std::uint32_t tag) {
  if (!queue_) return;
  {
    // Held from the copy until the command is queued, so no rewind can reclaim the name while
    // nothing in the queue refers to it yet. The lock must allow the nested entry in Record.
    platform::CriticalSectionGuard guard(queue_->lock());
    const char* copy = CopyToArena(name);
    if (!copy) return;
    Record<LoadImageCommand>(copy, tag);
  }
  loaded_tags_.set(tag & 0xFF);
  // Called after the block has let go of the lock: the window thread needs it to run the queue, so
  // waiting with it held would never end.
  SyncScene();
}

void RecordingRenderer2D::ReleaseImages(std::uint32_t tag) { Record<ReleaseImagesCommand>(tag); }

void RecordingRenderer2D::DrawText(float x, float y, const char* text, std::uint32_t font_id, std::uint32_t colour,
                                   std::uint32_t key) {
  if (!queue_) return;
  platform::CriticalSectionGuard guard(queue_->lock());
  const char* copy = CopyToArena(text);
  if (copy) Record<DrawTextCommand>(x, y, copy, font_id, colour, key);
}

void RecordingRenderer2D::DrawQuad(float x, float y, float width, float height, const std::uint32_t* colours,
                                   std::uint32_t key) {
  Record<DrawQuadCommand>(x, y, width, height, colours, key);
}

void RecordingRenderer2D::DrawImage(float x, float y, float width, float height, std::uint32_t image_id,
                                    const std::uint32_t* colours, std::uint32_t key) {
  Record<DrawImageCommand>(x, y, width, height, image_id, colours, key);
}

void RecordingRenderer2D::DrawTriangle(const float* points, const std::uint32_t* colours, std::uint32_t key) {
  Record<DrawTriangleCommand>(points, colours, key);
}

void RecordingRenderer2D::Clear() { Record<ClearCommand>(); }
void RecordingRenderer2D::Remove(std::uint32_t key) { Record<RemoveCommand>(key); }
void RecordingRenderer2D::Move(std::uint32_t key, float x, float y) { Record<MoveCommand>(key, x, y); }
void RecordingRenderer2D::SetDepth(std::uint32_t key, float depth) { Record<SetDepthCommand>(key, depth); }

void RecordingRenderer2D::SetClip(std::uint32_t key, float top, float left, float bottom, float right) {
  Record<SetClipCommand>(key, top, left, bottom, right);
}

// The window thread may clear these sections while a scene or screen art unloads: the
// lock is held across the lookup and the measurement.
void RecordingRenderer2D::GetTextSize(const char* text, std::uint32_t font_id, float* width, float* height) {
  opal3d::g_Inventory.Locked([&] { MeasureCanvasText(text, font_id, width, height); });
}

void RecordingRenderer2D::GetImageSize(std::uint32_t image_id, float* width, float* height) {
  opal3d::g_Inventory.Locked([&] { MeasureCanvasImage(image_id, width, height); });
}

void RecordingRenderer2D::SetUseDirtyRects(std::uint8_t on) { Record<SetUseDirtyRectsCommand>(on); }

void RecordingRenderer2D::MarkDirty(float x0, float y0, float x1, float y1) {
  Record<MarkDirtyCommand>(x0, y0, x1, y1);
}

void RecordingRenderer2D::SetLoadOption(std::uint8_t on) { Record<SetLoadOptionCommand>(on); }

// With tags 3 and 7 loaded this queues Clear, the release of 3 and the release of 7, which replay
// in that order. It does not wait for them.
void RecordingRenderer2D::ClearImages() {
  Clear();
  for (std::uint32_t tag = 1; tag < loaded_tags_.size(); ++tag)
    if (loaded_tags_.test(tag)) ReleaseImages(tag);
  loaded_tags_.reset();
}

DrawQuadCommand::DrawQuadCommand(float x, float y, float width, float height, const std::uint32_t* colours,
                                 std::uint32_t key)
    : x_(x), y_(y), width_(width), height_(height), key_(key) {
  // Reads four colours (16 bytes) while the call is being recorded, so the pointer must be valid
  // then but need not outlive the call.
  std::memcpy(colours_, colours, sizeof colours_);
}

DrawImageCommand::DrawImageCommand(float x, float y, float width, float height, std::uint32_t image_id,
                                   const std::uint32_t* colours, std::uint32_t key)
    : x_(x), y_(y), width_(width), height_(height), image_id_(image_id), key_(key) {
  std::memcpy(colours_, colours, sizeof colours_);
}

DrawTriangleCommand::DrawTriangleCommand(const float* points, const std::uint32_t* colours, std::uint32_t key)
    : key_(key) {
  std::memcpy(points_, points, sizeof points_);
  std::memcpy(colours_, colours, sizeof colours_);
}

// Runs during ExecuteAll, before the arena is rewound, so text_ still points at the recorded copy.
void DrawTextCommand::Apply(HockeyRenderer* r) {
  if (Canvas2D* c = Store(r)) c->DrawText(x_, y_, text_, font_id_, colour_, key_);
}
void DrawQuadCommand::Apply(HockeyRenderer* r) {
  if (Canvas2D* c = Store(r)) c->DrawQuad(x_, y_, width_, height_, colours_, key_);
}
void DrawImageCommand::Apply(HockeyRenderer* r) {
  if (Canvas2D* c = Store(r)) c->DrawImage(x_, y_, width_, height_, image_id_, colours_, key_);
}
void DrawTriangleCommand::Apply(HockeyRenderer* r) {
  if (Canvas2D* c = Store(r)) c->DrawTriangle(points_, colours_, key_);
}
void ClearCommand::Apply(HockeyRenderer* r) {
  if (Canvas2D* c = Store(r)) c->Clear();
}
void RemoveCommand::Apply(HockeyRenderer* r) {
  if (Canvas2D* c = Store(r)) c->Remove(key_);
}
void MoveCommand::Apply(HockeyRenderer* r) {
  if (Canvas2D* c = Store(r)) c->Move(key_, x_, y_);
}
void SetDepthCommand::Apply(HockeyRenderer* r) {
  if (Canvas2D* c = Store(r)) c->SetDepth(key_, depth_);
}
void SetClipCommand::Apply(HockeyRenderer* r) {
  if (Canvas2D* c = Store(r)) c->SetClip(key_, top_, left_, bottom_, right_);
}
void SetUseDirtyRectsCommand::Apply(HockeyRenderer* r) {
  if (Canvas2D* c = Store(r)) c->SetUseDirtyRects(on_);
}
void MarkDirtyCommand::Apply(HockeyRenderer* r) {
  if (Canvas2D* c = Store(r)) c->MarkDirty(x0_, y0_, x1_, y1_);
}
void SetLoadOptionCommand::Apply(HockeyRenderer* r) {
  if (Canvas2D* c = Store(r)) c->SetLoadOption(on_);
}
// The marker that LoadImage posts through SyncScene is queued behind this command, so the waiting
// game thread resumes after the load has run.
void LoadImageCommand::Apply(HockeyRenderer* r) {
  if (Canvas2D* c = Store(r)) c->LoadImage(name_, tag_);
}
void ReleaseImagesCommand::Apply(HockeyRenderer* r) {
  if (Canvas2D* c = Store(r)) c->ReleaseImages(tag_);
}

}  // namespace render
