#pragma once
// RenderScene: the scene as glacier draws it. Figures are the live match's scene entities
// (handle = slot + 1): a figure's pose and kind word are what the renderer was last sent
// for it, its world points are its entity's, and points project through the view of the
// last frame the window thread drew, so a camera frames what the player sees. The scene
// flag of each shot is the entities' off-screen-arrow flag, which the render bridge
// forwards to the player visuals.
#include <cstdint>

#include "present/present_scene.h"

namespace render {
class SceneEntity;
class SceneSnapshot;
}  // namespace render

namespace present {

class RenderScene final : public PresentScene {
 public:
  explicit RenderScene(render::SceneSnapshot& scene) : scene_(scene) {}

  bool GetFigurePose(std::uint32_t figure, FigurePose& out) const override;
  bool GetEntityWorldPoints(std::uint32_t figure, std::int32_t out[3][3]) const override;
  bool ProjectWorldPointToScreen(const std::int32_t point[3], std::int32_t out[2]) const override;
  void SetSceneFlag(std::uint8_t flag) override;
  std::uint8_t scene_flag() const override;

 private:
  // The entity a handle names, or null (0, past the table, a free slot, or a slot that
  // got no figure).
  const render::SceneEntity* Figure(std::uint32_t figure) const;

  render::SceneSnapshot& scene_;
};

}  // namespace present
