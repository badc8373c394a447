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

opal3d::Matrix BroadcastCamera(float puck_x, float puck_z) {
  constexpr float kSide = -850.0f, kHeight = 300.0f, kTravel = 600.0f;
  const float z = std::clamp(puck_z, -kTravel, kTravel);
  return LookAtMatrix(opal3d::Vec3{kSide, kHeight, z}, opal3d::Vec3{puck_x, 0.0f, puck_z});
}

}  // namespace render
