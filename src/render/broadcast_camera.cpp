/*
 * Places the side camera for a puck position, as a float matrix in render units or as a
 * fixed-point pose in units ten times finer, so -8500 in one and -850 in the other are the same
 * place.
 */
#include "render/broadcast_camera.h"

#include <algorithm>

namespace render {

opal3d::Matrix LookAtMatrix(const opal3d::Vec3& eye, const opal3d::Vec3& target) {
  opal3d::Matrix m;
  opal3d::MatrixFromForwardUp(opal3d::Vec3{target.x - eye.x, target.y - eye.y, target.z - eye.z},
                              opal3d::Vec3{0.0f, 1.0f, 0.0f}, &m);
  opal3d::MatrixSetTranslation(eye.x, eye.y, eye.z, &m);
  return m;
}

CameraPose BroadcastCameraPose(int32_t puck_x, int32_t puck_y) {
  constexpr int32_t kSide = -8500, kHeight = 3000, kTravel = 6000, kOne = 65536;
  constexpr uint16_t kSeventyDegrees = 12743;
  // The pose's 16.16 words hold whole units of at most 15 bits.
  puck_x = std::clamp(puck_x, -32767, 32767);
  puck_y = std::clamp(puck_y, -32767, 32767);
  CameraPose pose;
  pose.valid = true;
  pose.eye = {kSide * kOne, std::clamp(puck_y, -kTravel, kTravel) * kOne, kHeight * kOne};
  // The bound above keeps these products inside int32_t: 32767 * 65536 is 2147418112 and fits,
  // while 32768 * 65536 would overflow.
  pose.target = {puck_x * kOne, puck_y * kOne, 0};
  pose.field_of_view = kSeventyDegrees;
  return pose;
}

opal3d::Matrix BroadcastCamera(float puck_x, float puck_z) {
  constexpr float kSide = -850.0f, kHeight = 300.0f, kTravel = 600.0f;
  const float z = std::clamp(puck_z, -kTravel, kTravel);
  return LookAtMatrix(opal3d::Vec3{kSide, kHeight, z}, opal3d::Vec3{puck_x, 0.0f, puck_z});
}

}  // namespace render
