/*
 * Answers through an installed handler if there is one; otherwise logs the text and tries an SDL
 * box, with Cancel as the answer when none can be shown. MarkWindowThread must have run on the
 * window's thread first: until then g_window_thread matches no running thread and a box without a
 * handler is cancelled.
 */
#include "platform/error_box.h"

#include <SDL.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/log.h"

namespace platform {
namespace {

std::mutex g_handler_mutex;
ErrorBoxHandler g_handler;
std::atomic<std::thread::id> g_window_thread{};

bool CanShowBox() {
  if (!IsWindowThread()) return false;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

}  // namespace

void MarkWindowThread() { g_window_thread.store(std::this_thread::get_id()); }

bool IsWindowThread() { return g_window_thread.load() == std::this_thread::get_id(); }

ErrorBoxHandler SetErrorBoxHandler(ErrorBoxHandler handler) {
  std::lock_guard<std::mutex> lock(g_handler_mutex);
  ErrorBoxHandler previous = std::move(g_handler);
  g_handler = std::move(handler);
  return previous;
}

ErrorBoxAnswer ShowErrorBox(const std::string& caption, const std::string& text) {
  {
    // Held through the handler's call, so SetErrorBoxHandler on another thread waits until the
    // answer is in.
    std::lock_guard<std::mutex> lock(g_handler_mutex);
    if (g_handler) return g_handler(caption, text);
  }
  LogF("%s: %s", caption.c_str(), text.c_str());
  if (!CanShowBox()) return ErrorBoxAnswer::kCancel;

  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
      {0, 1, "OK"},
  };
  SDL_MessageBoxData data{};
  data.flags = SDL_MESSAGEBOX_ERROR;
  data.title = caption.c_str();
  data.message = text.c_str();
  data.numbuttons = 2;
  data.buttons = buttons;
  int pressed = 0;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) return ErrorBoxAnswer::kCancel;
  // Closing the box without a button leaves pressed at something other than 1, which counts as
  // Cancel.
  return pressed == 1 ? ErrorBoxAnswer::kOk : ErrorBoxAnswer::kCancel;
}

}  // namespace platform
