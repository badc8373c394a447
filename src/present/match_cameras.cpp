/*
 * Picks the scene by the slot table's real type: a render::SceneSnapshot gets a RenderScene and a
 * publisher that forwards valid poses to the renderer, while another table gets a HeadlessScene
 * and a manager without a publisher.
 */
#include "present/match_cameras.h"

#include <algorithm>

#include "present/headless_scene.h"
#include "present/render_scene.h"
#include "render/scene_snapshot.h"

namespace present {

namespace {

// The renderer's camera follows the manager's pose once it is valid; before that the
// game's own first view stays.
class RendererPosePublisher final : public CameraPosePublisher {
 public:
  void Publish(const std::int32_t eye[3], const std::int32_t target[3], std::int32_t fov, bool valid) override {
    if (!valid) return;
    render::CameraPose pose;
    pose.valid = true;
    std::copy(eye, eye + 3, pose.eye.begin());
    std::copy(target, target + 3, pose.target.begin());
    pose.field_of_view = static_cast<std::uint16_t>(fov);
    render::GetCameraPoseSnapshot().Publish(pose);
  }
};

}  // namespace

MatchCameras CreateMatchCameras(game::SnapshotSlots& slots) {
  MatchCameras made;
  if (auto* drawn = dynamic_cast<render::SceneSnapshot*>(&slots)) {
    made.scene = std::make_unique<RenderScene>(*drawn);
    made.publisher = std::make_unique<RendererPosePublisher>();
    made.manager = std::make_unique<CameraManager>(made.scene.get(), made.publisher.get());
    return made;
  }
  auto headless = std::make_unique<HeadlessScene>(slots);
  made.manager = std::make_unique<CameraManager>(headless.get());
  // The manager takes the scene in its constructor, so the scene can be given the manager's pose
  // fields only now. This has to happen before the move below, which leaves headless empty; the
  // manager's raw scene pointer stays good because the move hands over ownership without moving
  // the object.
  headless->SetCamera(made.manager->eye, made.manager->target, &made.manager->fov);
  made.scene = std::move(headless);
  return made;
}

render::CameraPose CameraPoseOf(const CameraManager& cameras) {
  render::CameraPose pose;
  pose.valid = cameras.pose_valid != 0;
  std::copy(cameras.eye, cameras.eye + 3, pose.eye.begin());
  std::copy(cameras.target, cameras.target + 3, pose.target.begin());
  pose.field_of_view = static_cast<std::uint16_t>(cameras.fov);
  return pose;
}

}  // namespace present
