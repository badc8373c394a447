#pragma once
// The render commands that dress the match scene: loading and unloading it, the
// manifest's variables, team colours and labels, the scene and camera clocks, camera
// cuts, screen wipes, the props and house lights, visibility flags, the jumbotron's
// texts and the penalty-box sitters. Each carries its values by copy (texts included,
// cut to their capacity), so the game thread may rewrite its buffers at once.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "render/hockey_renderer.h"
#include "render/scene_command.h"

namespace render {

// Copies text (null as empty) into a field of `capacity` bytes, always terminated.
void CopyCommandText(char* field, std::size_t capacity, const char* text);

// A command that calls one renderer operation without arguments.
template <void (HockeyRenderer::*Operation)()>
class CallCommand : public SceneCommand {
 public:
  void Apply(HockeyRenderer* renderer) override {
    if (renderer) (renderer->*Operation)();
  }
};

// A command that calls one renderer operation with one value.
template <class Value, void (HockeyRenderer::*Operation)(Value)>
class ValueCommand : public SceneCommand {
 public:
  explicit ValueCommand(Value value) : value_(value) {}
  void Apply(HockeyRenderer* renderer) override {
    if (renderer) (renderer->*Operation)(value_);
  }
  Value value() const { return value_; }

 private:
  Value value_;
};

class LoadSceneCommand final : public SceneCommand {
 public:
  static constexpr std::size_t kPathCapacity = 256;
  explicit LoadSceneCommand(const char* manifest) { CopyCommandText(manifest_, sizeof manifest_, manifest); }
  void Apply(HockeyRenderer* renderer) override;

 private:
  char manifest_[kPathCapacity];
};

// Loads the game's player art (pose skeletons, clips) into the engine.
class LoadPlayerArtCommand final : public SceneCommand {
 public:
  explicit LoadPlayerArtCommand(const char* path) { CopyCommandText(path_, sizeof path_, path); }
  void Apply(HockeyRenderer* renderer) override {
    if (renderer) renderer->LoadPlayerArt(path_);
  }

 private:
  char path_[LoadSceneCommand::kPathCapacity];
};

// Plays a movie (a resolved path) while the owner's flag stays 1.
class PlayMovieCommand final : public SceneCommand {
 public:
  PlayMovieCommand(const char* path, std::atomic<uint8_t>* playing, platform::SoundOutput* sound = nullptr)
      : playing_(playing), sound_(sound) {
    CopyCommandText(path_, sizeof path_, path);
  }
  void Apply(HockeyRenderer* renderer) override {
    if (renderer) {
      renderer->SetMovieSoundOutput(sound_);
      renderer->PlayMovie(path_, playing_);
    } else if (playing_) {
      playing_->store(0);
    }
  }

 private:
  char path_[LoadSceneCommand::kPathCapacity];
  std::atomic<uint8_t>* playing_;
  platform::SoundOutput* sound_;
};

class UnloadSceneCommand final : public CallCommand<&HockeyRenderer::UnloadScene> {};

class SetManifestVariableCommand final : public SceneCommand {
 public:
  static constexpr std::size_t kNameCapacity = 32;
  static constexpr std::size_t kValueCapacity = 64;
  SetManifestVariableCommand(const char* name, const char* value);
  void Apply(HockeyRenderer* renderer) override;

 private:
  char name_[kNameCapacity];
  char value_[kValueCapacity];
};

class SetNameColourCommand final : public SceneCommand {
 public:
  SetNameColourCommand(int32_t side, uint32_t argb) : side_(side), argb_(argb) {}
  void Apply(HockeyRenderer* renderer) override;

 private:
  int32_t side_;
  uint32_t argb_;
};

class SetPlayerLabelsCommand final : public ValueCommand<int32_t, &HockeyRenderer::SetPlayerLabels> {
  using ValueCommand::ValueCommand;
};
class SetSceneClockCommand final : public ValueCommand<uint32_t, &HockeyRenderer::SetSceneClock> {
  using ValueCommand::ValueCommand;
};
class SetCameraClockCommand final : public ValueCommand<uint32_t, &HockeyRenderer::SetCameraClock> {
  using ValueCommand::ValueCommand;
};
class CutCameraCommand final : public CallCommand<&HockeyRenderer::CutCamera> {};
// The camera's horizontal and vertical spread (the lens the frame hook works out).
class SetCameraLensCommand final : public SceneCommand {
 public:
  SetCameraLensCommand(float horizontal, float vertical) : horizontal_(horizontal), vertical_(vertical) {}
  void Apply(HockeyRenderer* renderer) override {
    if (renderer) renderer->SetCameraLens(horizontal_, vertical_);
  }

 private:
  float horizontal_, vertical_;
};
// The camera matrix (three rotation rows, then the eye), a copy, handed to the camera's
// interpolator with the camera clock.
class SetCameraMatrixCommand final : public SceneCommand {
 public:
  explicit SetCameraMatrixCommand(const float* matrix12);
  void Apply(HockeyRenderer* renderer) override {
    if (renderer) renderer->SetCameraTarget(matrix_);
  }

 private:
  float matrix_[12];
};
class SetWipeCommand final : public ValueCommand<int32_t, &HockeyRenderer::SetWipe> {
  using ValueCommand::ValueCommand;
};
// Hands the screen wipes the address of the flag they set once a wipe covers the screen.
class SetWipeDoneFlagCommand final : public ValueCommand<std::atomic<int32_t>*, &HockeyRenderer::SetWipeDoneFlag> {
  using ValueCommand::ValueCommand;
};
class SetPuckScaleCommand final : public ValueCommand<float, &HockeyRenderer::SetPuckScale> {
  using ValueCommand::ValueCommand;
};
class ClearPuckHighlightCommand final : public CallCommand<&HockeyRenderer::ClearPuckHighlight> {};
class StartPropCommand final : public ValueCommand<int32_t, &HockeyRenderer::StartProp> {
  using ValueCommand::ValueCommand;
};
class StopPropCommand final : public ValueCommand<int32_t, &HockeyRenderer::StopProp> {
  using ValueCommand::ValueCommand;
};
class DimHouseLightsCommand final : public CallCommand<&HockeyRenderer::DimHouseLights> {};
class RaiseHouseLightsCommand final : public CallCommand<&HockeyRenderer::RaiseHouseLights> {};
class SetPropsVisibleCommand final : public ValueCommand<uint8_t, &HockeyRenderer::SetPropsVisible> {
  using ValueCommand::ValueCommand;
};
class SetPlayersVisibleCommand final : public ValueCommand<uint8_t, &HockeyRenderer::SetPlayersVisible> {
  using ValueCommand::ValueCommand;
};
class SetOffscreenArrowsCommand final : public ValueCommand<uint8_t, &HockeyRenderer::SetOffscreenArrows> {
  using ValueCommand::ValueCommand;
};
class SetStadiumFlagCommand final : public ValueCommand<uint8_t, &HockeyRenderer::SetStadiumFlag> {
  using ValueCommand::ValueCommand;
};
class LightGoalLampsCommand final : public CallCommand<&HockeyRenderer::LightGoalLamps> {};

// A text of at most 15 characters for jumbotron slot 0..22.
class SetJumbotronTextCommand final : public SceneCommand {
 public:
  static constexpr std::size_t kTextCapacity = 16;
  SetJumbotronTextCommand(int32_t slot, const char* text) : slot_(slot) { CopyCommandText(text_, sizeof text_, text); }
  void Apply(HockeyRenderer* renderer) override;

 private:
  int32_t slot_;
  char text_[kTextCapacity];
};

class SetPenaltyBoxCountsCommand final : public SceneCommand {
 public:
  SetPenaltyBoxCountsCommand(int32_t home, int32_t away) : home_(home), away_(away) {}
  void Apply(HockeyRenderer* renderer) override;

 private:
  int32_t home_, away_;
};

}  // namespace render
