/*
 * Answers where figures stand and where points fall on the screen, from snapshot slots and camera
 * values, without drawing. GetFigurePose checks the slot and feeds GetEntityWorldPoints, which
 * scales whole rink units to 16.16; ProjectWorldPointToScreen takes points in that scale and
 * measures them along the camera's own axes. Each returns false when it has no answer, and the
 * projection needs eye, target and field of view all set.
 */
#include "present/headless_scene.h"

#include <algorithm>
#include <cstdlib>

#include "core/fixed_math.h"
#include "game/snapshot.h"

namespace present {

namespace {

constexpr std::int32_t kOne = 0x10000;
// Head height of a skater, in rink units.
constexpr std::int32_t kHeadHeight = 600;

// With one vector of length 1.0 in 16.16 and the other in whole units, the shift leaves whole
// units.
std::int64_t Dot(const std::int64_t a[3], const std::int64_t b[3]) {
  return (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) >> 16;
}

// A whole-unit vector scaled to length 1.0 (16.16).
bool Normalise(const std::int64_t in[3], std::int64_t out[3]) {
  const std::int32_t length = core::Length3D(static_cast<std::int32_t>(in[0]), static_cast<std::int32_t>(in[1]),
                                             static_cast<std::int32_t>(in[2]));
  if (length == 0) return false;
  for (int i = 0; i < 3; ++i) out[i] = in[i] * kOne / length;
  return true;
}

}  // namespace

bool HeadlessScene::GetFigurePose(std::uint32_t figure, FigurePose& out) const {
  if (figure == 0 || figure > static_cast<std::uint32_t>(game::kSnapshotSlotCount)) return false;
  const int slot = static_cast<int>(figure) - 1;
  if (!slots_.IsPresent(slot)) return false;
  const game::SnapshotEntry* entry = const_cast<game::SnapshotSlots&>(slots_).GetSlot(slot);
  // The slot must still hold the id asked for, or the pose is refused with out untouched.
  if (entry == nullptr || entry->figure != figure) return false;
  out.x = entry->x;
  out.y = entry->y;
  out.z = entry->z;
  out.heading = entry->heading;
  out.state_word = slots_.type_code(slot);
  out.kind = slot < game::kOfficialSnapshotSlot    ? 1
             : slot == game::kOfficialSnapshotSlot ? 3
             : slot == game::kPuckSnapshotSlot     ? 2
                                                   : 4;
  return true;
}

bool HeadlessScene::GetEntityWorldPoints(std::uint32_t figure, std::int32_t out[3][3]) const {
  FigurePose pose;
  if (!GetFigurePose(figure, pose)) return false;
  const std::int32_t base[3] = {pose.x, pose.y, pose.z};
  for (int i = 0; i < 3; ++i) out[0][i] = base[i] * kOne;
  // Points 1 and 2 lie 40 units apart along the world's x axis at head height, whatever the
  // heading.
  out[1][0] = (pose.x - 20) * kOne;
  out[2][0] = (pose.x + 20) * kOne;
  out[1][1] = out[2][1] = pose.y * kOne;
  out[1][2] = out[2][2] = (pose.z + kHeadHeight) * kOne;
  return true;
}

bool HeadlessScene::ProjectWorldPointToScreen(const std::int32_t point[3], std::int32_t out[2]) const {
  if (eye_ == nullptr || target_ == nullptr || fov_ == nullptr) return false;
  // Whole rink units from here on: the rink's size fits with room in 64-bit products.
  std::int64_t d[3], p[3];
  for (int i = 0; i < 3; ++i) {
    d[i] = (std::int64_t{target_[i]} - eye_[i]) >> 16;
    p[i] = (std::int64_t{point[i]} - eye_[i]) >> 16;
  }
  std::int64_t forward[3];
  if (!Normalise(d, forward)) return false;
  const std::int64_t side[3] = {forward[1], -forward[0], 0};
  std::int64_t right[3];
  // Looking straight up or down leaves no horizontal side vector, so the x axis stands in.
  if (!Normalise(side, right)) {
    right[0] = kOne;
    right[1] = right[2] = 0;
  }
  const std::int64_t up[3] = {(right[1] * forward[2] - right[2] * forward[1]) >> 16,
                              (right[2] * forward[0] - right[0] * forward[2]) >> 16,
                              (right[0] * forward[1] - right[1] * forward[0]) >> 16};
  const std::int64_t depth = Dot(p, forward);
  if (depth <= 0) return false;
  const std::int32_t half = (*fov_ & 0xFFFF) / 2;
  // Adding a quarter turn, 16384, makes the sine a cosine: a field of view of 16384 has half 8192
  // and tangent 1.0.
  const std::int32_t tangent = core::FixedDiv(core::FixedSin(half), core::FixedSin(half + 16384));
  if (tangent <= 0) return false;
  const std::int64_t across = Dot(p, right), high = Dot(p, up);
  const std::int64_t scale = depth * tangent >> 16;
  if (scale == 0) return false;
  // Half the width is 0.5; the 640 x 480 view is 4/3 as wide as it is high.
  const std::int64_t sx = across * (kOne / 2) / scale;
  // The view's centre is 0 and up is negative: at depth 1000 and tangent 1.0, a point 750 units
  // above gives -0.5, the top edge.
  const std::int64_t sy = -high * (kOne / 2) * 4 / 3 / scale;
  out[0] = static_cast<std::int32_t>(std::clamp<std::int64_t>(sx, -0x7FFFFFFF, 0x7FFFFFFF));
  out[1] = static_cast<std::int32_t>(std::clamp<std::int64_t>(sy, -0x7FFFFFFF, 0x7FFFFFFF));
  return true;
}

}  // namespace present
