#pragma once
// SceneCommand: one change the game thread wants to see on screen, executed against the
// renderer on the window thread. Commands live in the command arena, are never deleted
// one by one and so must not own anything that needs a destructor.
#include <cstdint>

namespace render {

class HockeyRenderer;

class SceneCommand {
 public:
  // The same for every command: applies it to the renderer.
  virtual void Execute(HockeyRenderer* renderer) { Apply(renderer); }
  virtual void Apply(HockeyRenderer* renderer) = 0;

 protected:
  ~SceneCommand() = default;  // arena memory is reclaimed wholesale, never deleted
};

// Marks a point in the queue for SyncScene. It carries the marker's sequence number
// rather than the address of a flag on the waiter's stack, so a waiter that gave up
// (shutdown) leaves nothing behind for the window thread to write into.
class SyncMarkerCommand : public SceneCommand {
 public:
  explicit SyncMarkerCommand(uint64_t sequence) : sequence_(sequence) {}
  void Apply(HockeyRenderer* renderer) override;

 private:
  uint64_t sequence_;
};

}  // namespace render
