#pragma once
// HockeyRenderer: what the render-command queue needs of the renderer. The real renderer
// draws the rink; until it exists the stand-in below draws the 2D layer alone and keeps
// the window loop paced.
#include <cstdint>
#include <memory>
#include <string>

namespace render {

class Canvas2D;
class SceneCommandQueue;
class ScreenImageStore;
class ScopedEnginePoses;

// The start-up values of the renderer (the video-memory flag of the display set-up is
// not among them: no renderer uses it).
struct RendererInit {
  void* console = nullptr;
  void* window = nullptr;
  std::string driver;
  int32_t width = 640;
  int32_t height = 480;
  int32_t bits_per_pixel = 16;
  int32_t windowed = 1;
  int32_t display = 1;
};

class HockeyRenderer {
 public:
  virtual ~HockeyRenderer() = default;
  virtual void Init(const RendererInit& init) = 0;
  virtual void Release() = 0;
  // Draws one frame from the renderer's current state (window thread).
  virtual void Frame() = 0;
  // The renderer's window-message hook.
  virtual intptr_t HandleWindowMessage(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam) = 0;
  // Switches the running display to another mode.
  virtual void SetDisplayMode(int32_t /*width*/, int32_t /*height*/, int32_t /*bits_per_pixel*/) {}
  // Whether each frame starts by clearing the screen.
  virtual void SetClears(bool /*on*/) {}
  // The store the 2D replay commands change (window thread); null without one.
  virtual Canvas2D* GetScreenImageStore() { return nullptr; }
};

// Draws no scene: each frame clears (while clears are on), presents the renderer's
// screen image store of 512 entries over it and shows the frame, then waits for the
// next 1/60 s deadline so the loop never spins. The window, when given, is the game's
// platform::Window, and Init starts the chosen render driver on it; a driver that
// cannot start fails the start as the real renderer's would. Release shuts it down.
// While it runs, the game's skeleton poses sample through the engine.
class NullHockeyRenderer : public HockeyRenderer {
 public:
  NullHockeyRenderer();
  ~NullHockeyRenderer() override;
  void Init(const RendererInit& init) override;
  void Release() override;
  void Frame() override;
  intptr_t HandleWindowMessage(void*, uint32_t, uintptr_t, intptr_t) override { return 0; }
  void SetDisplayMode(int32_t width, int32_t height, int32_t bits_per_pixel) override;
  void SetClears(bool on) override { clears_ = on; }
  Canvas2D* GetScreenImageStore() override;

 private:
  void DrawStore();

  void* window_ = nullptr;
  bool clears_ = true;
  std::unique_ptr<ScreenImageStore> store_;
  int64_t next_frame_ns_ = 0;
  std::unique_ptr<ScopedEnginePoses> poses_;
};

}  // namespace render
