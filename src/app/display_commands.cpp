/*
 * Carries out the queued window changes on g_MainWindow; without a window they do nothing, and the
 * renderer goes unused.
 */
#include "app/display_commands.h"

#include "app/app.h"
#include "platform/window.h"

namespace app {

void ResizeWindowCommand::Apply(render::HockeyRenderer* /*renderer*/) {
  if (g_MainWindow) g_MainWindow->SetClientSize(width_, height_);
}

void PresentFullScreenCommand::Apply(render::HockeyRenderer* /*renderer*/) { PresentFullScreen(); }

void CentreCursorCommand::Apply(render::HockeyRenderer* /*renderer*/) {
  if (!g_MainWindow) return;
  // The position must be stored before the warp below moves the pointer.
  if (for_ == For::kMatch) g_MainWindow->RememberPointer();
  // When there is no position to restore, the pointer goes to the middle instead.
  if (for_ == For::kFrontEnd && g_MainWindow->RestorePointer()) return;
  g_MainWindow->WarpMouse(g_MainWindow->client_width() / 2, g_MainWindow->client_height() / 2);
}

void PresentFullScreen() {
  if (!g_MainWindow) return;
  g_MainWindow->SetDesktopFullScreen(true);
  g_MainWindow->Show();
  g_MainWindow->SetCursorVisible(false);
}

}  // namespace app
