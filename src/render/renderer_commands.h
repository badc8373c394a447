#pragma once
// The render commands that start, stop and re-mode the renderer from the game thread.
// Each is executed by the window thread in queue order; the game thread waits for them
// with SyncScene where its next step depends on them.
#include <cstdint>

#include "render/scene_command.h"

namespace render {

class SceneCommandQueue;

// Starts the renderer again (SceneCommandQueue::InitRenderer), clearing the queue's
// released flag.
class InitRendererCommand : public SceneCommand {
 public:
  static constexpr int kDriverCapacity = 256;
  InitRendererCommand(void* console, void* window, const char* driver, int32_t width, int32_t height,
                      int32_t bits_per_pixel, int32_t windowed, int32_t display);
  void Apply(HockeyRenderer* renderer) override;

 private:
  SceneCommandQueue* queue_;
  void* console_;
  void* window_;
  char driver_[kDriverCapacity];
  int32_t width_, height_, bits_per_pixel_, windowed_, display_;
};

// Releases the renderer (SceneCommandQueue::ReleaseRenderer), setting the released flag.
class ReleaseRendererCommand : public SceneCommand {
 public:
  ReleaseRendererCommand();
  void Apply(HockeyRenderer* renderer) override;

 private:
  SceneCommandQueue* queue_;
};

class SetDisplayModeCommand : public SceneCommand {
 public:
  SetDisplayModeCommand(int32_t width, int32_t height, int32_t bits_per_pixel)
      : width_(width), height_(height), bits_per_pixel_(bits_per_pixel) {}
  void Apply(HockeyRenderer* renderer) override;

 private:
  int32_t width_, height_, bits_per_pixel_;
};

class SetClearsCommand : public SceneCommand {
 public:
  explicit SetClearsCommand(bool on) : on_(on) {}
  void Apply(HockeyRenderer* renderer) override;

 private:
  bool on_;
};

// Whether the loaded scene is drawn: off while the loading screen covers it.
class SetSceneShownCommand : public SceneCommand {
 public:
  explicit SetSceneShownCommand(bool on) : on_(on) {}
  void Apply(HockeyRenderer* renderer) override;

 private:
  bool on_;
};

}  // namespace render
