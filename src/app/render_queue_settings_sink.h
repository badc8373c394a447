#pragma once
// RenderQueueSettingsSink: how the Graphics settings reach the renderer. Each detail key
// and the gamma level become a render command on the game's render-command queue, which
// the window thread applies after its next frame. Safe on any thread that may queue.
#include "app/settings.h"

namespace app {

class RenderQueueSettingsSink : public SettingsRenderSink {
 public:
  void QueueDetail(DetailCommand kind, int value) override;
  void QueueGamma(int level) override;
  // Whether the renderer has been started (and not released): the gamma is only sent
  // to a running driver.
  bool RendererReady() const override;
};

}  // namespace app
