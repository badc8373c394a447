#pragma once
// The camera kinds: one role (eye or target) of a broadcast shot, built from one database
// record. A fixed or tracking camera (type 0), a path flown through linked nodes (type 1),
// a grid camera that looks its position up in rink-wide grids chosen by possession
// (type 2), and an orbit around a subject or a point, which also serves the person's
// replay camera (type 4). Each writes goals into its role's movers of the current set.
#include <cstdint>

#include "present/camera_manager.h"

namespace present {

class GameCamera {
 public:
  GameCamera(CameraManager& manager, int role, const CameraRecord* record, std::int32_t duration);
  virtual ~GameCamera() = default;
  virtual void Update(bool first) = 0;
  virtual void UpdateMovers();

  CameraManager& manager;
  int role;  // 0 eye, 1 target
  bool first_frame = true;
  CameraMover* movers;     // the set's eye or target movers (three)
  CameraMover* fov_mover;  // the eye's field-of-view mover, null for the target
  const CameraRecord* record;
  std::int32_t countdown = -1;  // -1 runs until replaced

 protected:
  // The eye's shot-wide effects of its record: scoreboard, scene flag, octant lock.
  void BindEye();
  std::int32_t StepOfCountdown(std::int32_t duration) const;
  CameraSet& set() const { return *manager.current(); }
};

class GameCameraKind0 final : public GameCamera {
 public:
  GameCameraKind0(CameraManager& manager, int role, const CameraRecord* record);
  void Update(bool first) override;
};

class GameCameraKind1 final : public GameCamera {
 public:
  GameCameraKind1(CameraManager& manager, int role, const CameraRecord* record);
  void Update(bool first) override;
  std::uint32_t previous = 0;
  CameraMover own[3];
  bool ended = false;
};

class GridTracker {
 public:
  virtual ~GridTracker() = default;
  const CameraGrid* grid = nullptr;
  std::uint32_t grid_id = 0;
  CameraMover movers[3];
};

// The grid, blended at a point: position, field of view, follow fraction and window.
struct GridSample {
  std::int32_t position[3] = {};
  std::int32_t fov = 0;
  std::int32_t follow = 0;
  std::int32_t half_width = 0, half_height = 0;
};
GridSample EvaluateGrid(const CameraGrid& grid, std::int32_t x, std::int32_t y);

class GameCameraKind2 final : public GameCamera {
 public:
  GameCameraKind2(CameraManager& manager, int role, const CameraRecord* record);
  void Update(bool first) override;
  void UpdateMovers() override;
  // Mirrors the camera's distinct grids (Tab in the in-game camera).
  void Mirror();
  // The possession input: 1 attacking end 0, 2 end 1, 3 no team.
  std::int32_t PossessionInput(const CameraSubject* subject, bool resolved, bool mirror_swap) const;
  // One step of the possession state machine for input s.
  void Step(std::int32_t s);

  GridTracker a, b;
  std::int32_t blend = 0;
  std::int32_t state = 0;
  bool last_mirrored = false;

 private:
  void Transition(std::int32_t to);
  void Reversal(std::int32_t to);
  std::uint32_t GridId(std::uint32_t id) const;
  void LoadGrid(GridTracker& tracker, std::uint32_t id);
  void ApplyTracker(GridTracker& tracker, bool first, std::int32_t x, std::int32_t y);
  std::uint32_t ga_ = 0, gb_ = 0;  // the grids A and B take this frame
};

class GameCameraKind4 final : public GameCamera {
 public:
  GameCameraKind4(CameraManager& manager, int role, const CameraRecord* record);
  void Update(bool first) override;
  bool manual() const { return role == 0 && (record->orbit.options & 2) != 0; }
  void PolarDown();
  void PolarUp();
  void AzimuthDown();
  void AzimuthUp();
  void ZoomIn();
  void ZoomOut();

  CameraMover radius, polar, azimuth, heading;

 private:
  std::int32_t ZoomStep() const;
};

}  // namespace present
