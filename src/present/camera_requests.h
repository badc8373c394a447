#pragma once
// The game's camera requests as the camera manager answers them: a mode by name, the
// settings' in-game camera, the fight view, and the name hash the game's events carry.
// Each does nothing while no camera manager exists.
#include <cstdint>

#include "render/scene_snapshot.h"

namespace present {

// CameraSpec::Request(NameHash(name), flag).
void RequestCamera(const char* name, std::int32_t flag);
// The settings' in-game camera, as the running set's camera.
void UseSettingsCamera();
// CameraSpec::RequestFight with the fighters' roster indexes.
void RequestFightCamera(std::int32_t fighter_a, std::int32_t fighter_b);
std::uint32_t CameraNameHash(const char* name);

// A match presentation whose camera calls reach the camera manager, whose scene calls
// reach the scene snapshot while one is set, and whose replay calls reach the replay
// manager; every other call keeps the headless answer.
class CameraPresentation : public render::ScenePresentation {
 public:
  void UseSettingsCamera() override { present::UseSettingsCamera(); }
  void RequestCamera(const char* name, std::int32_t mode) override { present::RequestCamera(name, mode); }
  void RequestFightCamera(std::int32_t a, std::int32_t b) override { present::RequestFightCamera(a, b); }
  std::uint32_t CameraNameHash(const char* name) override { return present::CameraNameHash(name); }
  void ReplayInit() override;
  void ReplayShutdown() override;
  // Records the live frame (not on a network client: its frames are the server's).
  void CaptureFrame() override;
  core::ReplayState ReplayState() const override;
  // Input is held on the frame a start press skipped a replay clip: that press is not
  // also the pause.
  bool InputHeld() const override;
  // A faceoff starts fresh play: the held replay clip goes (not on a network client).
  void DeleteReplayClip() override;
  // The intermission forgets the info boxes' saved box.
  void ClearSavedInfoBox() override;
};

}  // namespace present
