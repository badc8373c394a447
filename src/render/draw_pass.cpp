#include "render/draw_pass.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "opal3d/camera.h"
#include "opal3d/render_state.h"

namespace render {

CameraInterpolator::CameraInterpolator() {
  opal3d::MatrixIdentity(&previous_.matrix);
  opal3d::MatrixIdentity(&target_.matrix);
  opal3d::MatrixIdentity(&output_.matrix);
}

void CameraInterpolator::SetTarget(const opal3d::Matrix& m, uint32_t time) {
  bool cut = cut_ != 0;
  for (int row = 0; row < 3; ++row) {
    const float* a = &output_.matrix.m[row * 3];
    const float* b = &m.m[row * 3];
    const float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    if (1.0f - std::fabs(d) > kJumpTurn) cut = true;
  }
  const float dx = output_.matrix.m[9] - m.m[9], dy = output_.matrix.m[10] - m.m[10],
              dz = output_.matrix.m[11] - m.m[11];
  if (std::sqrt(dx * dx + dy * dy + dz * dz) > kJumpDistance) cut = true;
  if (cut) {
    cut_ = 0;
    previous_ = target_ = output_ = Sample{time, m};
  } else {
    previous_ = output_;
    target_ = Sample{time, m};
  }
}

void CameraInterpolator::Evaluate(opal3d::Matrix* out, uint32_t clock) {
  output_.time = clock - kDelayMs;
  // Times as signed wrap-around differences. A target not later than the previous
  // sample (the ticks stopped while frames went on) is shown as it is: blending toward
  // it would run the camera away from it frame by frame.
  const int32_t span = static_cast<int32_t>(target_.time - previous_.time);
  if (!enabled || span <= 0) {
    output_.matrix = target_.matrix;
  } else {
    const double f = static_cast<double>(static_cast<int32_t>(output_.time - previous_.time)) / span;
    for (int i = 0; i < 12; ++i) {
      const bool position = i >= 9;
      const bool blend = position ? (mode & kPosition) != 0 : (mode & kRotation) != 0;
      const float p = previous_.matrix.m[i], t = target_.matrix.m[i];
      output_.matrix.m[i] = blend ? static_cast<float>(p + (t - p) * f) : t;
    }
  }
  if (out) *out = output_.matrix;
}

float UpdateFarPlane(const float bounds[6]) {
  OddiRenderContext* rc = opal3d::GetRenderContext();
  opal3d::tViewport* viewport = opal3d::GetCurrentViewport();
  opal3d::tCamera* camera = viewport ? viewport->GetCamera() : nullptr;
  const float kept = camera ? camera->GetFarPlane() : (rc ? rc->GetFarPlane() : 0.0f);
  if (!rc) return kept;
  // An empty scene's bounds run from the largest float down to the lowest: its corners
  // would make the far plane infinite or NaN and the depth test would drop every pixel.
  for (int axis = 0; axis < 3; ++axis)
    if (!(bounds[axis] <= bounds[axis + 3])) return kept;
  float d = FLT_MIN;
  bool any = false;
  for (int corner = 0; corner < 8; ++corner) {
    const opal3d::Vec3 p{bounds[(corner & 1) ? 3 : 0], bounds[(corner & 2) ? 4 : 1], bounds[(corner & 4) ? 5 : 2]};
    opal3d::Vec3 v{};
    opal3d::TransformToView(p, &v);
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) continue;
    any = true;
    d = std::max(d, v.z);
  }
  if (!any) return kept;
  const float nearPlane = rc->GetNearPlane();
  if (!(d > nearPlane)) d = nearPlane;
  const float far = d + 1.0f;
  if (!std::isfinite(far)) return kept;
  rc->SetFarPlane(far);
  if (camera) camera->SetFarPlane(far);
  return far;
}

}  // namespace render
