#pragma once
// The arena's own animations, played on the scene clock: the loops that run all match
// long (the banners stirring, the jumbotron's sponsor ring and message band), the goal
// lights played once after each goal, and the two objects that show them and are drawn
// by the engine's own walks: the jumbotron's extras (a draw list) and the goal lights (a
// node tree whose glow a visibility track switches). Everything comes from the stadium's
// manifest sections by name; a missing piece is simply not played or drawn. Window
// thread only; owned by the stadium.
#include <cstdint>
#include <memory>
#include <vector>

namespace opal3d {
class tDrawList;
class tFrameController;
class tNodeTree;
}  // namespace opal3d

namespace render {

class Manifest;

class ArenaAnimations {
 public:
  // Frames advance at 20 a second of scene clock.
  static constexpr uint32_t kFrameMs = 50;
  // A clock jump (a pause, a reload) plays at most this many frames, then catches up.
  static constexpr uint32_t kMaxCatchUp = 4;

  ArenaAnimations();
  ~ArenaAnimations();
  ArenaAnimations(const ArenaAnimations&) = delete;
  ArenaAnimations& operator=(const ArenaAnimations&) = delete;

  // Finds the groups "arena_loops" and "jumbo_loops" (looped), "goal_light" (left dark
  // on its last frame), the draw list "jumbo_extras" and the node tree "goal_lights".
  void Load(Manifest* manifest);
  // Drops the controllers before the art they point into goes.
  void Release();

  // Advances every loop, and the goal light while it plays, by the frames the clock
  // passed since the last call (the first call only starts the count).
  void Update(uint32_t clock);
  // Starts the goal light from its first frame.
  void LightGoalLamps();

  void DrawJumboExtras();
  void DrawGoalLights();

  size_t GetLoopCount() const { return loops_.size(); }
  const opal3d::tFrameController* GetLoop(size_t i) const { return i < loops_.size() ? loops_[i].get() : nullptr; }
  const opal3d::tFrameController* GetGoalLight() const { return goal_.get(); }
  bool IsGoalLightPlaying() const { return goal_playing_; }
  opal3d::tDrawList* GetJumboExtras() const { return extras_; }
  opal3d::tNodeTree* GetGoalLights() const { return lamps_; }

 private:
  void Step();

  std::vector<std::unique_ptr<opal3d::tFrameController>> loops_;
  std::unique_ptr<opal3d::tFrameController> goal_;
  bool goal_playing_ = false;
  bool clock_started_ = false;
  uint32_t last_frame_at_ = 0;
  opal3d::tDrawList* extras_ = nullptr;
  opal3d::tNodeTree* lamps_ = nullptr;
};

}  // namespace render
