#pragma once
// The render commands that move the match's figures: the players' and referees' models,
// the puck, the placed objects (the nets) and the replay pointer. Each carries its values
// by copy (poses, matrices, angles and names included), so the game thread may rewrite
// its own at once. A slot outside its table (24 player models, 3 referee models, 32
// placed objects) or without a model does nothing.
#include <cstddef>
#include <cstdint>

#include "render/pose_copy.h"
#include "render/scene_command.h"

namespace render {

class PlayerModel;
class RefereeModel;

// The player model in a slot, or null (no renderer, no scene, slot out of range or empty).
PlayerModel* PlayerModelAt(HockeyRenderer* renderer, int32_t slot);
RefereeModel* RefereeModelAt(HockeyRenderer* renderer, int32_t slot);

class CreatePlayerModelCommand final : public SceneCommand {
 public:
  explicit CreatePlayerModelCommand(int32_t slot) : slot_(slot) {}
  void Apply(HockeyRenderer* renderer) override;

 private:
  int32_t slot_;
};

class DeletePlayerModelCommand final : public SceneCommand {
 public:
  explicit DeletePlayerModelCommand(int32_t slot) : slot_(slot) {}
  void Apply(HockeyRenderer* renderer) override;

 private:
  int32_t slot_;
};

class ShowPlayerModelCommand final : public SceneCommand {
 public:
  explicit ShowPlayerModelCommand(int32_t slot) : slot_(slot) {}
  void Apply(HockeyRenderer* renderer) override;

 private:
  int32_t slot_;
};

class HidePlayerModelCommand final : public SceneCommand {
 public:
  explicit HidePlayerModelCommand(int32_t slot) : slot_(slot) {}
  void Apply(HockeyRenderer* renderer) override;

 private:
  int32_t slot_;
};

// Who the model shows: player id, side, goalie flag, last name (at most 63 characters),
// jersey number, face choice and visor.
class SetPlayerCommand final : public SceneCommand {
 public:
  static constexpr std::size_t kNameCapacity = 64;
  SetPlayerCommand(int32_t slot, uint32_t player_id, uint32_t side, uint32_t goalie, const char* name,
                   uint32_t number, uint32_t face, bool visor);
  void Apply(HockeyRenderer* renderer) override;

 private:
  int32_t slot_;
  uint32_t player_id_, side_, goalie_;
  char name_[kNameCapacity];
  uint32_t number_, face_;
  bool visor_;
};

// One transform sample (position, three 16-bit angles, scale), stamped with the camera
// clock when it executes.
class PushPlayerTransformCommand final : public SceneCommand {
 public:
  PushPlayerTransformCommand(int32_t slot, const float position[3], const uint16_t angles[3], const float scale[3]);
  void Apply(HockeyRenderer* renderer) override;

 private:
  int32_t slot_;
  float position_[3];
  uint16_t angles_[3];
  float scale_[3];
};

// A copy of the evaluated pose: the game thread re-evaluates its own every tick.
class SetPlayerPoseCommand final : public SceneCommand {
 public:
  SetPlayerPoseCommand(int32_t slot, const PoseCopy& pose) : slot_(slot), pose_(pose) {}
  void Apply(HockeyRenderer* renderer) override;
  const PoseCopy& pose() const { return pose_; }

 private:
  int32_t slot_;
  PoseCopy pose_;
};

class SetPlayerMarkerCommand final : public SceneCommand {
 public:
  SetPlayerMarkerCommand(int32_t slot, uint32_t mode, uint32_t colour) : slot_(slot), mode_(mode), colour_(colour) {}
  void Apply(HockeyRenderer* renderer) override;

 private:
  int32_t slot_;
  uint32_t mode_, colour_;
};

class ClearPlayerMarkerCommand final : public SceneCommand {
 public:
  explicit ClearPlayerMarkerCommand(int32_t slot) : slot_(slot) {}
  void Apply(HockeyRenderer* renderer) override;

 private:
  int32_t slot_;
};

// The pass arrows: at most five 16-bit angles (more are dropped).
class SetPlayerArrowsCommand final : public SceneCommand {
 public:
  static constexpr uint32_t kMaxArrows = 5;
  SetPlayerArrowsCommand(int32_t slot, uint32_t count, const uint16_t* angles);
  void Apply(HockeyRenderer* renderer) override;

 private:
  int32_t slot_;
  uint32_t count_;
  uint16_t angles_[kMaxArrows];
};

class SetPlayerFighterCommand final : public SceneCommand {
 public:
  SetPlayerFighterCommand(int32_t slot, uint8_t on) : slot_(slot), on_(on) {}
  void Apply(HockeyRenderer* renderer) override;

 private:
  int32_t slot_;
  uint8_t on_;
};

class CreateRefereeModelCommand final : public SceneCommand {
 public:
  explicit CreateRefereeModelCommand(int32_t slot) : slot_(slot) {}
  void Apply(HockeyRenderer* renderer) override;

 private:
  int32_t slot_;
};

class DeleteRefereeModelCommand final : public SceneCommand {
 public:
  explicit DeleteRefereeModelCommand(int32_t slot) : slot_(slot) {}
  void Apply(HockeyRenderer* renderer) override;

 private:
  int32_t slot_;
};

class ShowRefereeModelCommand final : public SceneCommand {
 public:
  explicit ShowRefereeModelCommand(int32_t slot) : slot_(slot) {}
  void Apply(HockeyRenderer* renderer) override;

 private:
  int32_t slot_;
};

class HideRefereeModelCommand final : public SceneCommand {
 public:
  explicit HideRefereeModelCommand(int32_t slot) : slot_(slot) {}
  void Apply(HockeyRenderer* renderer) override;

 private:
  int32_t slot_;
};

class SetRefereeMatrixCommand final : public SceneCommand {
 public:
  SetRefereeMatrixCommand(int32_t slot, const float matrix12[12]);
  void Apply(HockeyRenderer* renderer) override;

 private:
  int32_t slot_;
  float matrix_[12];
};

class SetRefereePoseCommand final : public SceneCommand {
 public:
  SetRefereePoseCommand(int32_t slot, const PoseCopy& pose) : slot_(slot), pose_(pose) {}
  void Apply(HockeyRenderer* renderer) override;

 private:
  int32_t slot_;
  PoseCopy pose_;
};

// ---- The puck ----

class LoadPuckCommand final : public SceneCommand {
 public:
  void Apply(HockeyRenderer* renderer) override;
};
// The puck entity is gone: the puck is no longer drawn.
class ReleasePuckCommand final : public SceneCommand {
 public:
  void Apply(HockeyRenderer* renderer) override;
};
class ShowPuckCommand final : public SceneCommand {
 public:
  void Apply(HockeyRenderer* renderer) override;
};
class HidePuckCommand final : public SceneCommand {
 public:
  void Apply(HockeyRenderer* renderer) override;
};
// The puck's trail in a colour (ARGB).
class SetPuckHighlightCommand final : public SceneCommand {
 public:
  explicit SetPuckHighlightCommand(uint32_t colour) : colour_(colour) {}
  void Apply(HockeyRenderer* renderer) override;

 private:
  uint32_t colour_;
};
// Position and two words of three 16-bit angles (spin first), stamped with the camera clock.
class PushPuckTransformCommand final : public SceneCommand {
 public:
  PushPuckTransformCommand(const float position[3], const uint32_t angle_words[2]);
  void Apply(HockeyRenderer* renderer) override;

 private:
  float position_[3];
  uint32_t angle_words_[2];
};

// ---- Placed objects and the pointer ----

// Replaces slot 0..31 with a placed object of the named geometry (at most 31 characters).
class CreatePlacedObjectCommand final : public SceneCommand {
 public:
  static constexpr std::size_t kNameCapacity = 32;
  CreatePlacedObjectCommand(int32_t slot, const char* name);
  void Apply(HockeyRenderer* renderer) override;

 private:
  int32_t slot_;
  char name_[kNameCapacity];
};

class DeletePlacedObjectCommand final : public SceneCommand {
 public:
  explicit DeletePlacedObjectCommand(int32_t slot) : slot_(slot) {}
  void Apply(HockeyRenderer* renderer) override;

 private:
  int32_t slot_;
};

class ShowPlacedObjectCommand final : public SceneCommand {
 public:
  explicit ShowPlacedObjectCommand(int32_t slot) : slot_(slot) {}
  void Apply(HockeyRenderer* renderer) override;

 private:
  int32_t slot_;
};

class SetPlacedObjectMatrixCommand final : public SceneCommand {
 public:
  SetPlacedObjectMatrixCommand(int32_t slot, const float matrix12[12]);
  void Apply(HockeyRenderer* renderer) override;

 private:
  int32_t slot_;
  float matrix_[12];
};

class ShowPointerCommand final : public SceneCommand {
 public:
  void Apply(HockeyRenderer* renderer) override;
};
class HidePointerCommand final : public SceneCommand {
 public:
  void Apply(HockeyRenderer* renderer) override;
};
class SetPointerMatrixCommand final : public SceneCommand {
 public:
  explicit SetPointerMatrixCommand(const float matrix12[12]);
  void Apply(HockeyRenderer* renderer) override;

 private:
  float matrix_[12];
};

}  // namespace render
