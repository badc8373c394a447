#pragma once
// The broadcast camera's pose as the game thread's camera last published it, and the
// view matrix the window thread builds from it. The game thread writes the whole pose
// at once under a small lock; the window thread's frame hook reads a whole copy, so an
// eye of one tick never meets the target of another.
#include <array>
#include <cstdint>
#include <mutex>

#include "opal3d/matrix.h"

namespace render {

// Eye and target are rink points in 16.16 rink units, each x (across), y (along the
// rink) and height. The field of view is a 16-bit angle (65536 a turn).
struct CameraPose {
  bool valid = false;
  std::array<int32_t, 3> eye{};
  std::array<int32_t, 3> target{};
  uint16_t field_of_view = 0;
  bool operator==(const CameraPose&) const = default;
};

class CameraPoseSnapshot {
 public:
  // Game thread: the camera's pose this tick; the camera exists from now on.
  void Publish(const CameraPose& pose);
  // Game thread: the camera is gone (game end); readers find none.
  void Withdraw();
  // Any thread: a whole copy of the last pose. False while no camera exists.
  bool Read(CameraPose& out) const;

 private:
  mutable std::mutex mutex_;
  CameraPose pose_;
  bool live_ = false;
};

// The program's one camera pose, written by the match's camera.
CameraPoseSnapshot& GetCameraPoseSnapshot();

// The view matrix of a pose (rows right, up, forward, then the eye, in render units: x
// across, y up, z along the rink). A pose without a valid camera looks along the rink
// from (0, 0, 10000).
opal3d::Matrix BuildCameraViewMatrix(const CameraPose& pose);

// The lens of a field of view for a screen of that size: the horizontal spread
// |2 sin(a) / sin(a + quarter turn)| with a half the angle, and the vertical one scaled
// by height / width. Both come from the game's fast sine table.
struct CameraLens {
  float horizontal = 0.0f;
  float vertical = 0.0f;
};
CameraLens LensFromFieldOfView(uint16_t field_of_view, float screen_width, float screen_height);

}  // namespace render
