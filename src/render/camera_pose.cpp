/*
 * Keeps one shared camera pose behind a mutex and turns a pose into a view matrix and lens
 * factors. Publish and Withdraw change the pose and its live flag under one lock, so Read never
 * pairs a pose with another moment's flag. The matrix comes from LookAtMatrix, after the rink
 * points are scaled and their axes reordered.
 */
#include "render/camera_pose.h"

#include <cmath>

#include "core/fixed_math.h"
#include "render/broadcast_camera.h"

namespace render {

void CameraPoseSnapshot::Publish(const CameraPose& pose) {
  std::lock_guard<std::mutex> lock(mutex_);
  pose_ = pose;
  live_ = true;
}

void CameraPoseSnapshot::Withdraw() {
  std::lock_guard<std::mutex> lock(mutex_);
  pose_ = CameraPose{};
  live_ = false;
}

bool CameraPoseSnapshot::Read(CameraPose& out) const {
  std::lock_guard<std::mutex> lock(mutex_);
  out = pose_;
  return live_;
}

CameraPoseSnapshot& GetCameraPoseSnapshot() {
  static CameraPoseSnapshot snapshot;
  return snapshot;
}

namespace {

// A 16.16 rink point (x, along, height) as a render point (x, height, along).
opal3d::Vec3 RenderPoint(const std::array<int32_t, 3>& p) {
  constexpr float kScale = 0.1f / 65536.0f;
  return opal3d::Vec3{static_cast<float>(p[0]) * kScale, static_cast<float>(p[2]) * kScale,
                      static_cast<float>(p[1]) * kScale};
}

}  // namespace

opal3d::Matrix BuildCameraViewMatrix(const CameraPose& pose) {
  if (!pose.valid) return LookAtMatrix(opal3d::Vec3{0.0f, 0.0f, 10000.0f}, opal3d::Vec3{0.0f, 0.0f, 11000.0f});
  return LookAtMatrix(RenderPoint(pose.eye), RenderPoint(pose.target));
}

CameraLens LensFromFieldOfView(uint16_t field_of_view, float screen_width, float screen_height) {
  const int32_t half = field_of_view / 2;
  const float aspect = screen_width != 0.0f ? screen_height / screen_width : 0.0f;
  CameraLens lens;
  // Adding a quarter turn (16384) gives the cosine, so this is twice the tangent: 12743 halves to
  // 6371, about 35 degrees, and yields about 1.40.
  lens.horizontal = std::fabs(2.0f * core::FastSin(half) / core::FastSin(half + 16384));
  lens.vertical = std::fabs(lens.horizontal * aspect);
  return lens;
}

}  // namespace render
