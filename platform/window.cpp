#include "platform/window.h"

#include <SDL.h>

#include <cmath>
#include <cstdint>

#include "platform/error_box.h"
#include "platform/internal/message_translator.h"
#include "platform/joystick.h"
#include "platform/log.h"

namespace platform {
namespace {

// The window icon, drawn here: a black puck on ice inside a blue ring.
void SetGameIcon(SDL_Window* window) {
  constexpr int kSize = 32;
  static uint32_t pixels[kSize * kSize];
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 15.5f;
      const float r2 = dx * dx + dy * dy;
      uint32_t argb = 0x00000000;
      if (r2 < 15.5f * 15.5f) argb = 0xFF1F4FA8;            // blue ring
      if (r2 < 13.0f * 13.0f) argb = 0xFFE8F2FF;            // ice
      if (dx * dx + (dy * 1.8f) * (dy * 1.8f) < 49.0f) argb = 0xFF101010;  // puck
      pixels[y * kSize + x] = argb;
    }
  }
  SDL_Surface* icon = SDL_CreateRGBSurfaceFrom(pixels, kSize, kSize, 32, kSize * 4, 0x00FF0000, 0x0000FF00,
                                               0x000000FF, 0xFF000000);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace

bool StartVideo() { return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }
void StopVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

std::unique_ptr<Window> Window::Create(const std::string& title, int width, int height, std::string* error) {
  // Closing the window is the game's decision (it may ignore it while a match loads).
  SDL_SetHint("SDL_QUIT_ON_LAST_WINDOW_CLOSE", "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = std::string("no display available (") + SDL_GetError() + ")";
    return nullptr;
  }
  std::unique_ptr<Window> window(new Window);
  // An OpenGL-capable window wherever the video driver offers OpenGL, so either
  // render driver can open on it (the dummy driver has none); a machine with no
  // GL library still gets a plain window for the software driver.
  const char* video = SDL_GetCurrentVideoDriver();
  if (!video || std::string(video) != "dummy")
    window->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                       SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
  if (!window->window_)
    window->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                       SDL_WINDOW_HIDDEN);
  if (!window->window_) {
    if (error) *error = std::string("cannot create the window (") + SDL_GetError() + ")";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  MarkWindowThread();
  const char* driver = SDL_GetCurrentVideoDriver();
  window->video_driver_ = driver ? driver : "";
  SetGameIcon(window->window_);
  SDL_DisableScreenSaver();
  window->client_w_ = width;
  window->client_h_ = height;
  // Joysticks come and go with the window's event pump.
  if (!Joystick::Start()) LogF("Joysticks unavailable: %s", SDL_GetError());
  return window;
}

Window::Window() : translator_(std::make_unique<MessageTranslator>(g_KeyState)) {}

Window::~Window() {
  if (window_) {
    Joystick::Stop();
    SDL_SetWindowMouseRect(window_, nullptr);
    if (captured_) SDL_CaptureMouse(SDL_FALSE);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

void Window::Pump(std::vector<WindowMessage>& out) {
  Pump([&out](const WindowMessage& m) { out.push_back(m); });
}

void Window::Pump(const std::function<void(const WindowMessage&)>& each) {
  // SDL reports mouse positions in window points (not pixels, so HiDPI is covered).
  int window_w = 0, window_h = 0;
  SDL_GetWindowSize(window_, &window_w, &window_h);
  // Mouse positions are in the game's client area, whatever size the window shows it at.
  if (window_w > 0 && window_h > 0)
    translator_->SetMouseScale(static_cast<float>(client_w_) / static_cast<float>(window_w),
                              static_cast<float>(client_h_) / static_cast<float>(window_h));
  translator_->SetMouseArea(client_w_, client_h_);
  SDL_Event event;
  std::vector<WindowMessage> messages;
  while (SDL_PollEvent(&event)) {
    Joystick::HandleEvent(event);
    messages.clear();
    translator_->Translate(event, messages);
    for (const WindowMessage& m : messages) each(m);
  }
  Joystick::Publish();
}

void Window::Show() { SDL_ShowWindow(window_); }
void Window::Hide() { SDL_HideWindow(window_); }
bool Window::visible() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) != 0; }

void Window::RestoreAndRaise() {
  SDL_ShowWindow(window_);
  SDL_RestoreWindow(window_);
  SDL_RaiseWindow(window_);
}

void Window::SetClientSize(int width, int height) {
  client_w_ = width;
  client_h_ = height;
  SDL_SetWindowSize(window_, width, height);
}

void Window::SetDesktopFullScreen(bool on) {
  if (on && !full_screen_) {
    // The window is first laid over its display's whole area. The full-screen request
    // alone is carried out by a window manager: on an X server without one the window
    // would keep the size it was made with (640 x 480, centred) while SDL and the render
    // drivers take it for the desktop's size, so the game drew its frame for 1024 x 768
    // into a 640 x 480 window (cut) or a whole frame into the small window only.
    const int display = SDL_GetWindowDisplayIndex(window_);
    SDL_Rect bounds;
    if (display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
      SDL_SetWindowPosition(window_, bounds.x, bounds.y);
      SDL_SetWindowSize(window_, bounds.w, bounds.h);
    }
  }
  SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  full_screen_ = on;
}

void Window::SetCursorVisible(bool visible) {
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  cursor_visible_ = visible;
}

void Window::WarpMouse(int x, int y) { SDL_WarpMouseInWindow(window_, x, y); }

void Window::RememberPointer() {
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  remembered_pointer_ = std::pair{x, y};
}

bool Window::RestorePointer() {
  if (!remembered_pointer_) return false;
  WarpMouse(remembered_pointer_->first, remembered_pointer_->second);
  remembered_pointer_.reset();
  return true;
}

void LogicalToWindow(const Letterbox& view, int32_t x, int32_t y, int32_t* wx, int32_t* wy) {
  if (view.logical_w <= 0 || view.logical_h <= 0 || view.window_w <= 0 || view.window_h <= 0) {
    *wx = x;
    *wy = y;
    return;
  }
  const float sx = static_cast<float>(view.window_w) / static_cast<float>(view.logical_w);
  const float sy = static_cast<float>(view.window_h) / static_cast<float>(view.logical_h);
  const float scale = sx < sy ? sx : sy;
  // The drawn area is centred: the bars share what the scaled size leaves.
  const float left = std::floor((static_cast<float>(view.window_w) - std::floor(view.logical_w * scale)) / 2.0f);
  const float top = std::floor((static_cast<float>(view.window_h) - std::floor(view.logical_h * scale)) / 2.0f);
  *wx = static_cast<int32_t>(left + static_cast<float>(x) * scale);
  *wy = static_cast<int32_t>(top + static_cast<float>(y) * scale);
}

void Window::LogicalToWindow(int32_t* x, int32_t* y) const {
  SDL_Renderer* renderer = window_ ? SDL_GetRenderer(window_) : nullptr;
  if (!renderer) return;
  Letterbox view{0, 0, 0, 0};
  SDL_RenderGetLogicalSize(renderer, &view.logical_w, &view.logical_h);
  SDL_GetWindowSize(window_, &view.window_w, &view.window_h);
  platform::LogicalToWindow(view, *x, *y, x, y);
}

void Window::SetMouseRect(const Rect* rect) {
  if (!rect) {
    SDL_SetWindowMouseRect(window_, nullptr);
    mouse_rect_.reset();
    return;
  }
  const SDL_Rect r{rect->x, rect->y, rect->w, rect->h};
  if (SDL_SetWindowMouseRect(window_, &r) != 0) LogF("Window: cannot confine the mouse (%s)", SDL_GetError());
  mouse_rect_ = *rect;
}

void Window::SetMouseCapture(bool capture) {
  // Capture needs input focus; without it (or on drivers without capture) it is skipped.
  if (SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE) != 0 && capture) {
    captured_ = false;
    return;
  }
  captured_ = capture;
}

}  // namespace platform
