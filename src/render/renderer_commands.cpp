/*
 * Carries renderer start, stop and mode changes from the game thread to the window thread. Start
 * and stop go through the queue that was current when the command was built, so its released and
 * ready flags change along with the renderer; the others act on the renderer they are handed and
 * do nothing without one.
 */
#include "render/renderer_commands.h"

#include <cstring>

#include "render/hockey_renderer.h"
#include "render/scene_command_queue.h"

namespace render {

InitRendererCommand::InitRendererCommand(void* console, void* window, const char* driver, int32_t width, int32_t height,
                                         int32_t bits_per_pixel, int32_t windowed, int32_t display)
    : queue_(g_SceneCommandQueue),
      console_(console),
      window_(window),
      width_(width),
      height_(height),
      bits_per_pixel_(bits_per_pixel),
      windowed_(windowed),
      display_(display) {
  // At most 255 bytes are copied, leaving room for the terminator; a null name becomes empty.
  const std::size_t n = driver ? strnlen(driver, kDriverCapacity - 1) : 0;
  if (n) std::memcpy(driver_, driver, n);
  driver_[n] = '\0';
}

void InitRendererCommand::Apply(HockeyRenderer* /*renderer*/) {
  if (queue_)
    queue_->InitRenderer(console_, window_, driver_, width_, height_, bits_per_pixel_, windowed_, 1, display_);
}

ReleaseRendererCommand::ReleaseRendererCommand() : queue_(g_SceneCommandQueue) {}

void ReleaseRendererCommand::Apply(HockeyRenderer* /*renderer*/) {
  if (queue_) queue_->ReleaseRenderer();
}

void SetDisplayModeCommand::Apply(HockeyRenderer* renderer) {
  if (renderer) renderer->SetDisplayMode(width_, height_, bits_per_pixel_);
}

void SetClearsCommand::Apply(HockeyRenderer* renderer) {
  if (renderer) renderer->SetClears(on_);
}

void SetSceneShownCommand::Apply(HockeyRenderer* renderer) {
  if (renderer) renderer->SetSceneShown(on_);
}

}  // namespace render
