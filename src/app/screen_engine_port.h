#pragma once
// ScreenEngineShellPort: the shell's side of the screen engine's input. Mouse steps of
// the mouse queue become ScreenEngine::PointerInput calls while a screen app exists, and
// the engine's cursor confinements reach the window thread through the shell's
// callback (App::Init hands it RequestCursorClip).
//
// Positions: the mouse queue gets the renderer's logical pixels (the display mode,
// disp_x x disp_y), which SDL reports whatever the window's size; the engine takes
// pixels of its app's display size. The window thread maps confinements back from
// logical pixels to window coordinates (platform::Window::LogicalToWindow) where the
// renderer lives.
#include <cstdint>

#include "app/ports.h"

namespace input {
class MouseQueue;
}

namespace app {

class App;

class ScreenEngineShellPort : public ScreenEnginePort {
 public:
  explicit ScreenEngineShellPort(App& app) : app_(app) {}
  // Installs the engine's cursor hook, which calls the callback with the corners in
  // logical pixels (no corners: free the cursor).
  void SetCursorClipCallback(CursorClipCallback callback) override;
  // Makes the global mouse queue's pointer calls into ScreenEngine::PointerInput.
  void ConnectPointer() override;
  void ConnectPointer(input::MouseQueue& queue);

 private:
  App& app_;
};

// The layer pointer events go to: -1 in a match (mode 1), 1 while the front end's
// message box is up, else 0.
std::int32_t PointerLayer(std::int32_t mode, bool message_box);

// v of a length `from` scaled to a length `to` (to nearest); v when either is not
// positive.
std::int32_t ScalePixels(std::int32_t v, std::int32_t from, std::int32_t to);

}  // namespace app
