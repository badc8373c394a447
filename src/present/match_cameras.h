#pragma once
// The broadcast cameras of a match and the scene they look at, made in one place for
// glacier, simrun and matchshot: a match drawn through the renderer's scene snapshot is
// framed from its scene entities and the last drawn view; any other slot table from its
// snapshot entries on the fixed headless view.
#include <memory>

#include "present/camera_manager.h"
#include "present/present_scene.h"
#include "render/camera_pose.h"

namespace game {
class SnapshotSlots;
}

namespace present {

struct MatchCameras {
  std::unique_ptr<PresentScene> scene;
  // For a drawn match: hands each valid pose the manager publishes to the renderer, in
  // every mode the cameras run (a replay or the pause menu too, when the match itself
  // stands still and captures no frame).
  std::unique_ptr<CameraPosePublisher> publisher;
  std::unique_ptr<CameraManager> manager;  // after the scene and the publisher, so it goes first
};

// The scene for the slot table and the camera manager over it. The caller starts the
// first shot.
MatchCameras CreateMatchCameras(game::SnapshotSlots& slots);

// The manager's pose as the renderer takes it (valid only while the manager's is).
render::CameraPose CameraPoseOf(const CameraManager& cameras);

}  // namespace present
