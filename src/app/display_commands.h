#pragma once
// Window changes the game thread asks of the window thread, carried as render commands
// so that only the window thread touches the window.
#include <cstdint>

#include "render/scene_command.h"

namespace app {

// Resizes the main window to a client area of W x H (not moved).
class ResizeWindowCommand : public render::SceneCommand {
 public:
  ResizeWindowCommand(int32_t width, int32_t height) : width_(width), height_(height) {}
  void Apply(render::HockeyRenderer* renderer) override;

 private:
  int32_t width_, height_;
};

// Shows the main window full screen over the desktop and hides the cursor.
class PresentFullScreenCommand : public render::SceneCommand {
 public:
  void Apply(render::HockeyRenderer* renderer) override;
};

// Puts the mouse cursor in the middle of the window as a match starts, remembering
// where it was; as the front end starts it goes back there (so the menu row that was
// under it, and no other, is lit), or to the middle when no match took it away.
class CentreCursorCommand : public render::SceneCommand {
 public:
  enum class For { kMatch, kFrontEnd };
  explicit CentreCursorCommand(For what) : for_(what) {}
  void Apply(render::HockeyRenderer* renderer) override;

 private:
  For for_;
};

// The full-screen presentation itself (window thread).
void PresentFullScreen();

}  // namespace app
