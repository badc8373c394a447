#pragma once
// RendererShellPort: the shell's renderer port over the game's 2D recorder. The
// recorder is the game thread's Canvas2D (App::canvas2d); its flags and the clearing
// of its images reach the renderer's screen image store as render commands.
#include <cstdint>

#include "app/ports.h"

namespace app {

class App;

class RendererShellPort : public RendererPort {
 public:
  explicit RendererShellPort(App& app) : app_(app) {}
  // The arena renderer, with the app's scripter for its console commands and render.cfg.
  std::unique_ptr<render::HockeyRenderer> CreateHockeyRenderer() override;
  // Makes the recorder on the queue into App::canvas2d.
  void CreateCanvas2D(render::SceneCommandQueue* queue) override;
  // Queues the removal of every entry, then the release of every tag loaded.
  void Canvas2DClearImages() override;
  // Queues SetUseDirtyRects.
  void Canvas2DSetFlagA(uint8_t value) override;
  // Queues SetLoadOption.
  void Canvas2DSetFlagB(uint8_t value) override;
  void DeleteCanvas2D() override;
  // Queues UnloadSceneCommand; the scene feed makes its figures anew for the next scene.
  void QueueSceneReset() override;

 private:
  App& app_;
};

}  // namespace app
