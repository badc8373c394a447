#pragma once
// MatchScene: the default league's match (team 7 at home to team 5, computer teams)
// played tick by tick beside the game's renderer without a window. The renderer is
// dressed as game start dresses it (the clubs' art, their name colours, the scene, the
// player art) and follows the match through the stand-in scene feed. Used by matchshot
// and the frame benchmark.
#include <memory>
#include <string>

#include "app/scene_feed.h"

class OddiDevice;

namespace render {
class ArenaRenderer;
}
namespace simrun {
class MatchRunner;
}

namespace matchshot {

struct SceneOptions {
  std::string driver = "oddisftr";  // in oddi/ beside the program
  OddiDevice* device = nullptr;     // instead of the driver: a device made in-process
  int width = 640;
  int height = 480;
  int frames = 400;
};

class MatchScene {
 public:
  static constexpr uint32_t kTickMs = 33;
  static constexpr uint32_t kFrameOffsetMs = 17;

  MatchScene();
  ~MatchScene();
  MatchScene(const MatchScene&) = delete;
  MatchScene& operator=(const MatchScene&) = delete;

  // False, with a message, when the driver or the match cannot start.
  bool Start(const SceneOptions& options, std::string& error);
  // Game tick `tick` (from 1): camera clock 33 tick, the match, the feed; then the scene
  // clock of the frame that follows it, 17 ms later. False once the match is over.
  bool Tick(int tick);
  // Only the scene load, timed by the benchmark: unloads and loads the scene again.
  void ReloadScene();

  render::ArenaRenderer& renderer() { return *renderer_; }
  const app::SceneFeedFrame& frame() const { return frame_; }

 private:
  std::unique_ptr<render::ArenaRenderer> renderer_;
  std::unique_ptr<simrun::MatchRunner> match_;
  app::SceneFeed feed_;
  app::SceneFeedFrame frame_;
};

}  // namespace matchshot
