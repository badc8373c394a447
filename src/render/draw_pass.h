#pragma once
// What the frame's draw pass relies on besides the arena: the camera interpolator that
// smooths the camera between the game thread's camera updates, and the far plane fitted
// to the scene. Window thread only.
#include <cstdint>

#include "opal3d/matrix.h"

namespace render {

// The camera drawn 34 ms behind the scene clock, blended from where it was drawn toward
// the newest target. A jump (a new shot, a replay, a cut asked for) is taken at once.
class CameraInterpolator {
 public:
  enum : uint32_t { kPosition = 1u << 0, kRotation = 1u << 1 };
  static constexpr uint32_t kDelayMs = 34;
  static constexpr float kJumpDistance = 100.0f;
  static constexpr float kJumpTurn = 0.1f;

  struct Sample {
    uint32_t time = 0;
    opal3d::Matrix matrix{};
  };

  CameraInterpolator();
  void SetTarget(const opal3d::Matrix& m, uint32_t time);
  void Evaluate(opal3d::Matrix* out, uint32_t clock);
  void Cut() { cut_ = 1; }

  uint32_t mode = kPosition | kRotation;
  uint8_t enabled = 1;

  const Sample& previous() const { return previous_; }
  const Sample& target() const { return target_; }
  const Sample& output() const { return output_; }

 private:
  Sample previous_, target_, output_;
  uint8_t cut_ = 1;
};

// The high-resolution frame timer over the platform's monotonic counter, scaled to
// 1 MHz so that its low 32 bits wrap every 71 minutes and an unsigned difference of
// two readings stays right across a wrap.
class HiResTimer {
 public:
  static constexpr uint64_t kTicksPerSecond = 1'000'000;
  void Init();
  double ElapsedMs(uint32_t ticks) const { return static_cast<double>(ticks) * ms_per_tick_; }
  // The counter in timer ticks.
  static uint64_t Now();

 private:
  double ms_per_tick_ = 1000.0 / kTicksPerSecond;
  uint64_t start_ = 0;
};

// Fits the far plane one unit behind the farthest corner of the scene's bounding box
// (min x, y, z, then max x, y, z) as the top matrix (the camera's view) sees it, never
// nearer than the near plane; sets it on the render context and the current camera and
// returns it. Corners that are not finite are skipped; with none left, or an empty box
// (a scene without geometry), the camera keeps its far plane, which is returned.
float UpdateFarPlane(const float bounds[6]);

}  // namespace render
