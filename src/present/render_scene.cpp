/*
 * Answers the presentation's questions about figures from the renderer's scene entities. Pose and
 * world point queries first pass through Figure, which turns a handle into an entity or null;
 * projection instead reads the published view snapshot, and the scene flag lives in the scene's
 * shared entities.
 */
#include "present/render_scene.h"

#include "game/snapshot.h"
#include "render/scene_entities.h"
#include "render/scene_snapshot.h"

namespace present {

const render::SceneEntity* RenderScene::Figure(std::uint32_t figure) const {
  // Handle 1 is slot 0, so 0 must be refused before the subtraction and the highest valid handle
  // equals the slot count.
  if (figure == 0 || figure > static_cast<std::uint32_t>(game::kSnapshotSlotCount)) return nullptr;
  return scene_.entity(static_cast<int>(figure) - 1);
}

bool RenderScene::GetFigurePose(std::uint32_t figure, FigurePose& out) const {
  const render::SceneEntity* entity = Figure(figure);
  if (entity == nullptr) return false;
  out.x = entity->pose.x;
  out.y = entity->pose.y;
  out.z = entity->pose.z;
  out.heading = entity->pose.heading;
  out.state_word = entity->state;
  switch (entity->type()) {
    case render::kEntitySkater:
    case render::kEntityGoalie:
      out.kind = 1;
      break;
    case render::kEntityPuck:
      out.kind = 2;
      break;
    case render::kEntityOfficial:
      out.kind = 3;
      break;
    // Any type not named above is reported as a net.
    default:
      out.kind = 4;
      break;
  }
  return true;
}

bool RenderScene::GetEntityWorldPoints(std::uint32_t figure, std::int32_t out[3][3]) const {
  const render::SceneEntity* entity = Figure(figure);
  if (entity == nullptr) return false;
  std::int32_t points[9];
  render::GetEntityWorldPoints(*entity, points);
  // Unpacks the flat array by point, then axis: point 1's third coordinate is points[5].
  for (int p = 0; p < 3; ++p)
    for (int i = 0; i < 3; ++i) out[p][i] = points[p * 3 + i];
  return true;
}

bool RenderScene::ProjectWorldPointToScreen(const std::int32_t point[3], std::int32_t out[2]) const {
  return render::ProjectWorldPointToScreen(render::GetViewSnapshot().Read(), point, out);
}

void RenderScene::SetSceneFlag(std::uint8_t flag) { scene_.entities().offscreen_arrows.store(flag); }

std::uint8_t RenderScene::scene_flag() const { return scene_.entities().offscreen_arrows.load(); }

}  // namespace present
