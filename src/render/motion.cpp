/*
 * Blends pairs of time-stamped transforms and tests spheres against a view volume. Push picks the
 * pair to blend, and Evaluate writes the result to output_, which the next Push measures its jump
 * from and starts at. Build stores the sines and cosines of the side planes that TestSphere uses.
 */
#include "render/motion.h"

#include <cmath>

#include "core/fixed_math.h"

namespace render {

void MotionInterpolator::Push(const TransformSample& sample) {
  float d2 = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float d = sample.position[i] - output_.position[i];
    d2 += d * d;
  }
  // Squares are compared, which saves a root. At a snap distance of 30, a move of (18, 24, 0)
  // gives 900 and is still interpolated.
  if (d2 <= snap_distance * snap_distance) {
    previous_ = output_;
    current_ = sample;
  } else {
    previous_ = current_ = output_ = sample;
  }
}

const TransformSample& MotionInterpolator::Evaluate(uint32_t now) {
  const uint32_t t = now - kDelayMs;
  output_.time = t;
  // Equal times, as after a jump, would make the span below zero and the division invalid.
  if (!enabled || previous_.time == current_.time) {
    output_ = current_;
    return output_;
  }
  // Differences of the 32-bit clock read as signed, so a sample pair on either side
  // of the clock's wrap keeps its true spacing.
  const int32_t since = static_cast<int32_t>(t - previous_.time);
  const int32_t span = static_cast<int32_t>(current_.time - previous_.time);
  const float f = static_cast<float>(since) / static_cast<float>(span);
  // With samples at 1000 and 1033, the last output is held from t = 1165 on.
  if (!(f < kFreezeFraction)) return output_;
  for (int i = 0; i < 3; ++i) {
    if (flags & kAngles) {
      // The short way round: the difference as a signed 16-bit turn.
      const int16_t d = static_cast<int16_t>(static_cast<uint16_t>(current_.angles[i] - previous_.angles[i]));
      // From 65000 to 500 the difference is 1036, not -64500; half way gives 65518, and the cast
      // wraps results past 65535.
      output_.angles[i] = static_cast<uint16_t>(core::FastFloatToInt(previous_.angles[i] + d * f));
    } else {
      output_.angles[i] = current_.angles[i];
    }
    output_.position[i] = (flags & kPosition)
                              ? previous_.position[i] + (current_.position[i] - previous_.position[i]) * f
                              : current_.position[i];
    output_.scale[i] =
        (flags & kScale) ? previous_.scale[i] + (current_.scale[i] - previous_.scale[i]) * f : current_.scale[i];
  }
  return output_;
}

void ViewFrustum::Build(float width, float height, float near_distance, float far_distance) {
  if (!std::isfinite(width) || !(width > 0.0f) || !std::isfinite(height) || !(height > 0.0f) ||
      !std::isfinite(near_distance))
    return;
  // The sine and cosine form the side plane's inward unit normal: for width 0.4 and near 1, the
  // edge point x = -0.2, z = 1 gives distance 0.
  const float theta_x = std::atan(near_distance / (width * 0.5f));
  const float theta_y = std::atan(near_distance / (height * 0.5f));
  sx_ = std::sin(theta_x);
  cx_ = std::cos(theta_x);
  sy_ = std::sin(theta_y);
  cy_ = std::cos(theta_y);
  near_ = near_distance;
  far_ = far_distance;
}

// Each side test compares a signed distance with -r, so a sphere that only touches a plane passes.
bool ViewFrustum::TestSphere(float x, float y, float z, float r) const {
  return z + r >= near_ && z - r <= far_ && x * sx_ + z * cx_ >= -r && -x * sx_ + z * cx_ >= -r &&
         y * sy_ + z * cy_ >= -r && -y * sy_ + z * cy_ >= -r;
}

}  // namespace render
