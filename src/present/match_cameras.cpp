#include "present/match_cameras.h"

#include <algorithm>

#include "present/headless_scene.h"
#include "present/render_scene.h"
#include "render/scene_snapshot.h"

namespace present {

MatchCameras CreateMatchCameras(game::SnapshotSlots& slots) {
  MatchCameras made;
  if (auto* drawn = dynamic_cast<render::SceneSnapshot*>(&slots)) {
    made.scene = std::make_unique<RenderScene>(*drawn);
    made.manager = std::make_unique<CameraManager>(made.scene.get());
    return made;
  }
  auto headless = std::make_unique<HeadlessScene>(slots);
  made.manager = std::make_unique<CameraManager>(headless.get());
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
