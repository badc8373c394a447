#pragma once
// platform::Window: the game's one SDL window and its event pump. The pump translates SDL
// events into window messages (see internal/message_translator.h) and keeps the key-state array. Every
// call here belongs to the window thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/window_message.h"

struct SDL_Window;

namespace platform {

class MessageTranslator;

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// Starts the video system ahead of the window, so the render drivers can list the
// desktop's modes while the display set-up probes them; each successful call is
// balanced by one StopVideo. False when there is no display.
bool StartVideo();
void StopVideo();

// A letterboxed view: the logical size drawn centred at the largest scale that fits
// the window, as SDL's logical size does.
struct Letterbox {
  int32_t logical_w, logical_h, window_w, window_h;
};
// Logical pixels to window coordinates (unchanged without a logical or window size).
void LogicalToWindow(const Letterbox& view, int32_t x, int32_t y, int32_t* wx, int32_t* wy);

class Window {
 public:
  // Starts SDL video and creates the hidden window (not resizable) whose client area is
  // width x height. Null with `error` filled when there is no display.
  static std::unique_ptr<Window> Create(const std::string& title, int width, int height, std::string* error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Takes every pending event without waiting and appends its messages.
  void Pump(std::vector<WindowMessage>& out);
  // Takes every pending event without waiting and hands each of its messages on as the
  // event is translated, so whoever reads the key state for a message sees the keys as
  // that message left them: a key that went down and up in one batch is seen down.
  void Pump(const std::function<void(const WindowMessage&)>& each);

  void Show();
  void Hide();
  bool visible() const;
  // Restores a minimised window and brings it to the front (best effort on Wayland).
  void RestoreAndRaise();
  void SetClientSize(int width, int height);
  // Full screen over the desktop in its current mode (no mode change), or back to a window.
  void SetDesktopFullScreen(bool on);

  void SetCursorVisible(bool visible);
  bool cursor_visible() const { return cursor_visible_; }
  bool full_screen() const { return full_screen_; }
  int client_width() const { return client_w_; }
  int client_height() const { return client_h_; }
  void WarpMouse(int x, int y);
  // Remembers where the pointer is in the window (before a warp takes it away).
  void RememberPointer();
  // Puts the pointer back where RememberPointer found it, once: false, with nothing
  // moved, when nothing is remembered.
  bool RestorePointer();
  // Maps a point in the renderer's logical pixels (the display mode, which a
  // letterboxed renderer draws scaled and centred) to window coordinates; unchanged
  // when the window has no renderer with a logical size. Window thread.
  void LogicalToWindow(int32_t* x, int32_t* y) const;
  // Confines the mouse to a rectangle in window coordinates; null frees it.
  void SetMouseRect(const Rect* rect);
  std::optional<Rect> mouse_rect() const { return mouse_rect_; }
  void SetMouseCapture(bool capture);
  bool mouse_captured() const { return captured_; }

  SDL_Window* sdl_window() { return window_; }
  const std::string& video_driver() const { return video_driver_; }

 private:
  Window();

  SDL_Window* window_ = nullptr;
  std::unique_ptr<MessageTranslator> translator_;
  std::optional<Rect> mouse_rect_;
  std::optional<std::pair<int, int>> remembered_pointer_;
  bool captured_ = false;
  int client_w_ = 0, client_h_ = 0;  // the game's client area
  bool cursor_visible_ = true;
  bool full_screen_ = false;
  std::string video_driver_;
};

}  // namespace platform
