/*
 * Turns each settings change into a render command and passes the value on unchanged, so the
 * calling thread does not touch the renderer itself. QueueGamma does not ask RendererReady; that
 * check is left to its caller.
 */
#include "app/render_queue_settings_sink.h"

#include "render/scene_command_queue.h"
#include "render/scene_commands.h"
#include "render/settings_commands.h"

namespace app {

void RenderQueueSettingsSink::QueueDetail(DetailCommand kind, int value) {
  using namespace render;
  // There is no default case: a kind outside this list posts nothing, and a new DetailCommand
  // needs its own case here to take effect.
  switch (kind) {
    case DetailCommand::kStadiumDetail:
      PostSceneCommand<SetStadiumDetailCommand>(value);
      break;
    case DetailCommand::kTextureDetail:
      PostSceneCommand<SetTextureDetailCommand>(value);
      break;
    case DetailCommand::kShadowDetail:
      PostSceneCommand<SetShadowDetailCommand>(value);
      break;
    case DetailCommand::kPlayerDetail:
      PostSceneCommand<SetPlayerDetailCommand>(value);
      break;
    case DetailCommand::kIceTexture:
      PostSceneCommand<SetIceTextureCommand>(value);
      break;
    case DetailCommand::kPuckGlow:
      PostSceneCommand<SetPuckGlowCommand>(value);
      break;
    case DetailCommand::kPuckTrail:
      PostSceneCommand<SetLumitrailCommand>(value);
      break;
    case DetailCommand::kPlayerLabels:
      PostSceneCommand<SetPlayerLabelsCommand>(value);
      break;
  }
}

void RenderQueueSettingsSink::QueueGamma(int level) { render::PostSceneCommand<render::SetGammaCommand>(level); }

// A null queue counts as not ready, so this can be asked before the queue exists.
bool RenderQueueSettingsSink::RendererReady() const {
  const render::SceneCommandQueue* queue = render::g_SceneCommandQueue;
  return queue && queue->renderer_ready();
}

}  // namespace app
