#pragma once
// Motion interpolation and view culling. The game thread sends one transform per
// object per tick; the window thread draws as often as it can. Each player model and
// the puck keep a MotionInterpolator that takes the time-stamped samples and hands the
// drawing a transform 34 ms behind the frame's clock, so the two latest samples
// bracket it. ViewFrustum is the camera's view volume that models, the stadium, the
// puck and the bench sitters test their bounding spheres against.
#include <cstdint>

namespace render {

// One object's transform at a time on the render clock (nine 32-bit words).
struct TransformSample {
  uint32_t time = 0;                       // milliseconds
  float position[3] = {0.0f, 0.0f, 0.0f};  // render units
  float scale[3] = {1.0f, 1.0f, 1.0f};
  uint16_t angles[3] = {0, 0, 0};  // 65536 per turn
  uint16_t unused = 0;
};
static_assert(sizeof(TransformSample) == 9 * 4);

class MotionInterpolator {
 public:
  enum : uint32_t { kPosition = 1u << 0, kAngles = 1u << 1, kScale = 1u << 2 };
  static constexpr uint32_t kDelayMs = 34;
  static constexpr float kDefaultSnapDistance = 30.0f;
  static constexpr float kPlayerSnapDistance = 70.0f;
  // A fraction this far past the current sample means the samples stopped arriving.
  static constexpr float kFreezeFraction = 5.0f;

  // Takes a new sample. One within the snap distance of the last output is interpolated
  // towards from there; a farther one is a jump (a cut, a face-off) and is taken at once.
  void Push(const TransformSample& sample);
  // The transform to draw at the render time `now`: 34 ms behind it, between the
  // previous and the current sample (beyond them when the time lies outside).
  const TransformSample& Evaluate(uint32_t now);

  const TransformSample& previous() const { return previous_; }
  const TransformSample& current() const { return current_; }
  const TransformSample& output() const { return output_; }

  float snap_distance = kDefaultSnapDistance;
  uint32_t flags = kPosition | kAngles;
  bool enabled = true;

 private:
  TransformSample previous_;
  TransformSample current_;
  TransformSample output_;
};

class ViewFrustum {
 public:
  // The player visuals' first view: 0.4 by 0.3 at a near distance of 1, far 10000.
  ViewFrustum() { Build(0.4f, 0.3f, 1.0f, 10000.0f); }

  // The planes of a view `width` by `height` across at the `near_distance`. A width or
  // height that is not a finite number above 0, or a near distance that is not finite,
  // keeps the planes already built.
  void Build(float width, float height, float near_distance, float far_distance);
  // Whether a sphere (centre in view space, z forward) may be visible.
  bool TestSphere(float x, float y, float z, float radius) const;

 private:
  float sx_ = 0.0f, cx_ = 0.0f;
  float sy_ = 0.0f, cy_ = 0.0f;
  float near_ = 0.0f, far_ = 0.0f;
};

}  // namespace render
