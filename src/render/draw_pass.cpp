#include "render/draw_pass.h"

#include <cmath>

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

}  // namespace render
