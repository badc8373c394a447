/*
 * Queues the screenshot as a scene command; the picture is saved when that runs, and a failure is
 * logged.
 */
#include "render/screenshot_command.h"

#include "opal3d/screenshot.h"
#include "platform/log.h"
#include "render/scene_command_queue.h"

namespace render {

void ScreenshotCommand::Apply(HockeyRenderer*) {
  if (!opal3d::SaveScreenshot()) platform::Log("Screenshot not saved");
}

void RequestScreenshot() { PostSceneCommand<ScreenshotCommand>(); }

}  // namespace render
