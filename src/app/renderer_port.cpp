/*
 * Manages the 2D recorder through a raw pointer in App, which this port deletes and replaces.
 * While that pointer is null, the clear and flag calls do nothing.
 */
#include "app/renderer_port.h"

#include "app/app.h"
#include "render/arena_renderer.h"
#include "render/recording_renderer_2d.h"
#include "render/scene_command_queue.h"
#include "render/scene_commands.h"

namespace app {

std::unique_ptr<render::HockeyRenderer> RendererShellPort::CreateHockeyRenderer() {
  return std::make_unique<render::ArenaRenderer>(&app_.scripter);
}

void RendererShellPort::CreateCanvas2D(render::SceneCommandQueue* queue) {
  // Deleting null does nothing, so a first call works too. A repeated call replaces the recorder,
  // and a pointer kept to the old one then dangles.
  delete app_.canvas2d;
  app_.canvas2d = new render::RecordingRenderer2D(queue);
}

void RendererShellPort::Canvas2DClearImages() {
  if (app_.canvas2d) app_.canvas2d->ClearImages();
}

void RendererShellPort::Canvas2DSetFlagA(uint8_t value) {
  if (app_.canvas2d) app_.canvas2d->SetUseDirtyRects(value);
}

void RendererShellPort::Canvas2DSetFlagB(uint8_t value) {
  if (app_.canvas2d) app_.canvas2d->SetLoadOption(value);
}

void RendererShellPort::DeleteCanvas2D() {
  delete app_.canvas2d;
  // The null turns later canvas calls and a second delete into no-ops.
  app_.canvas2d = nullptr;
}

void RendererShellPort::QueueSceneReset() {
  render::PostSceneCommand<render::UnloadSceneCommand>();
}

}  // namespace app
