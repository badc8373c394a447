#pragma once
// HeadlessScene: the scene as simrun and the tests see it, with no renderer. Figures are
// the match's snapshot entries (handle = slot + 1), a figure's world points stand at its
// base and head height, and points project through the camera last published onto a
// fixed 640 x 480 view, all in fixed point so runs replay exactly.
#include <cstdint>

#include "game/snapshot.h"
#include "present/present_scene.h"

namespace present {

class HeadlessScene final : public PresentScene {
 public:
  explicit HeadlessScene(const game::SnapshotSlots& slots) : slots_(slots) {}
  // The published pose the projection uses: eye and target (16.16 rink units) and the
  // field of view (16-bit angle across the 640 pixels).
  void SetCamera(const std::int32_t* eye, const std::int32_t* target, const std::int32_t* fov) {
    eye_ = eye;
    target_ = target;
    fov_ = fov;
  }

  bool GetFigurePose(std::uint32_t figure, FigurePose& out) const override;
  bool GetEntityWorldPoints(std::uint32_t figure, std::int32_t out[3][3]) const override;
  bool ProjectWorldPointToScreen(const std::int32_t point[3], std::int32_t out[2]) const override;
  void SetSceneFlag(std::uint8_t flag) override { scene_flag_ = flag; }
  std::uint8_t scene_flag() const override { return scene_flag_; }

 private:
  const game::SnapshotSlots& slots_;
  const std::int32_t* eye_ = nullptr;
  const std::int32_t* target_ = nullptr;
  const std::int32_t* fov_ = nullptr;
  std::uint8_t scene_flag_ = 0;
};

}  // namespace present
