#pragma once
// The console's "screenshot": a render command, so the display surface is read on
// the window thread after the frame it was asked in has been presented.
#include "render/scene_command.h"

namespace render {

class ScreenshotCommand : public SceneCommand {
 public:
  void Apply(HockeyRenderer* renderer) override;
};

// Queues a screenshot of the next presented frame into the screenshot folder
// (the next free "img%.4d.tga"). Any thread.
void RequestScreenshot();

}  // namespace render
