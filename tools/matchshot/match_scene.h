#pragma once
// MatchScene: the default league's match (team 7 at home to team 5, computer teams)
// played tick by tick beside the game's renderer without a window. The renderer is
// dressed as game start dresses it (the clubs' art, their name colours, the scene, the
// player art) and follows the match as glacier's does: the match's scene entities queue
// their commands, and each tick the queue runs them after queuing the clocks, the lens
// and the camera's view as the render bridge does: the side camera following the puck,
// or with `cameras` the broadcast cameras framing the drawn scene. Used by matchshot and
// the frame benchmark.
#include <memory>
#include <string>

#include "present/camera_requests.h"
#include "render/scene_snapshot.h"

class OddiDevice;

namespace render {
class ArenaRenderer;
class SceneCommandQueue;
}  // namespace render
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
  bool cameras = false;  // the broadcast cameras in place of the side camera
  void* window = nullptr;  // a platform::Window the frames are presented on (none: off-screen)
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
  // Game tick `tick` (from 1): camera clock 33 tick, the match; then the queue runs with
  // the scene clock of the frame that follows it, 17 ms later. False once the match is
  // over.
  bool Tick(int tick);
  // Tick's two halves: the game thread's (the match advanced, its commands posted)...
  bool Advance(int tick);
  // ... and the window thread's (the posted commands run).
  void RunQueue();
  // Only the scene load, timed by the benchmark: unloads and loads the scene again.
  // The seconds of each step: the unload, the manifest's load, the players' pose art.
  struct ReloadSeconds {
    double unload = 0, scene = 0, pose_art = 0;
  };
  ReloadSeconds ReloadScene();

  render::ArenaRenderer& renderer() { return *renderer_; }
  // The match's scene entities (null before Start).
  render::SceneSnapshot* scene() { return presentation_.scene(); }

 private:
  static void FrameHook(render::SceneCommandQueue* queue);

  std::unique_ptr<render::SceneCommandQueue> queue_;
  render::ArenaRenderer* renderer_ = nullptr;  // owned by the queue
  present::CameraPresentation presentation_;
  std::unique_ptr<simrun::MatchRunner> match_;
  uint32_t frame_clock_ = 0;
};

}  // namespace matchshot
