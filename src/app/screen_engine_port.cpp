/*
 * Joins the mouse queue to the screen engine in both directions, scaling between the display
 * mode's logical pixels and the screen app's display size. Button and wheel steps pass from the
 * queue's sinks to ScreenEngine on a layer chosen anew for each event; cursor confinements return
 * through the engine's hook to the shell's callback. The installed lambdas hold a reference to the
 * App, so it must outlive them.
 */
#include "app/screen_engine_port.h"

#include "app/app.h"
#include "gui/screen_app.h"
#include "gui/screen_engine.h"
#include "input/mouse_queue.h"

namespace app {

// The match test comes first, so mode 1 gives -1 even while a message box shows.
std::int32_t PointerLayer(std::int32_t mode, bool message_box) {
  if (mode == 1) return -1;
  return message_box ? 1 : 0;
}

std::int32_t ScalePixels(std::int32_t v, std::int32_t from, std::int32_t to) {
  if (from <= 0 || to <= 0 || from == to) return v;
  // The product is widened to 64 bits so it cannot overflow before the division: 100 scaled from
  // 640 to 800 gives 80000 / 640 = 125.
  return static_cast<std::int32_t>(gui::RoundedDivide(static_cast<std::int64_t>(v) * to, from));
}

void ScreenEngineShellPort::SetCursorClipCallback(CursorClipCallback callback) {
  if (!callback) {
    gui::ScreenEngine::SetCursorHook(nullptr);
    return;
  }
  App& app = app_;
  gui::ScreenEngine::SetCursorHook([callback, &app](const gui::ScreenCursorClip& clip) {
    if (clip.release) {
      callback(nullptr, nullptr);
      return;
    }
    const gui::ScreenApp* screen = gui::ScreenEngine::GetApp();
    // Without a screen app both lengths equal the display mode, so ScalePixels passes the corners
    // through unchanged.
    const std::int32_t dw = screen ? screen->display_width : app.disp_x;
    const std::int32_t dh = screen ? screen->display_height : app.disp_y;
    const ClipPoint top_left{ScalePixels(clip.left, dw, app.disp_x), ScalePixels(clip.top, dh, app.disp_y)};
    const ClipPoint bottom_right{ScalePixels(clip.right, dw, app.disp_x), ScalePixels(clip.bottom, dh, app.disp_y)};
    callback(&top_left, &bottom_right);
  });
}

void ScreenEngineShellPort::ConnectPointer() {
  if (input::g_MouseQueue) ConnectPointer(*input::g_MouseQueue);
}

void ScreenEngineShellPort::ConnectPointer(input::MouseQueue& queue) {
  App& app = app_;
  queue.SetPointerSink([&app](std::uint8_t button, std::uint8_t state, std::int16_t x, std::int16_t y,
                              std::int16_t press_x, std::int16_t press_y) {
    const gui::ScreenApp* screen = gui::ScreenEngine::GetApp();
    if (!screen) return;  // pointer calls go to the engine only while its app exists
    const std::int32_t layer = PointerLayer(app.mode.load(), app.ports().front_end->MessageBoxShowing());
    auto sx = [&](std::int32_t v) { return ScalePixels(v, app.disp_x, screen->display_width); };
    auto sy = [&](std::int32_t v) { return ScalePixels(v, app.disp_y, screen->display_height); };
    gui::ScreenEngine::PointerInput(button, state, sx(x), sy(y), sx(press_x), sy(press_y), layer);
  });
  queue.SetWheelSink([&app](std::int32_t notches, std::int16_t x, std::int16_t y) {
    const gui::ScreenApp* screen = gui::ScreenEngine::GetApp();
    if (!screen) return;
    const std::int32_t layer = PointerLayer(app.mode.load(), app.ports().front_end->MessageBoxShowing());
    gui::ScreenEngine::WheelInput(notches, ScalePixels(x, app.disp_x, screen->display_width),
                                  ScalePixels(y, app.disp_y, screen->display_height), layer);
  });
}

}  // namespace app
