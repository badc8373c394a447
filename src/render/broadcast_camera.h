#pragma once
// The broadcast camera: the side camera a televised match is watched from. It stands at
// the side boards, x = -850 and 300 above the ice, slides along the rink with the puck
// (within +-600) and looks at the puck's point on the ice. It serves the game until the
// presentation's camera manager publishes its own camera.
#include <cstdint>

#include "opal3d/matrix.h"
#include "render/camera_pose.h"

namespace render {

// Render units: x across the rink, y up, z along it. Rows right, up, forward, then the eye.
opal3d::Matrix BroadcastCamera(float puck_x, float puck_z);

// The same camera as a pose for a puck at rink point (x, y) in whole rink units, with the
// field of view of the renderer's starting lens (70 degrees).
CameraPose BroadcastCameraPose(int32_t puck_x, int32_t puck_y);

// Rows right, up, forward and the eye for a camera at `eye` looking at `target` (y up).
opal3d::Matrix LookAtMatrix(const opal3d::Vec3& eye, const opal3d::Vec3& target);

}  // namespace render
