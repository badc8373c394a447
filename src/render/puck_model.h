#pragma once
// The puck: the model "PUCK" at a pose interpolated from the game thread's samples, a
// soft shadow and an optional glow on the ice under it, and the glowing ribbon that
// follows a highlighted puck. DrawGround works out the frame's pose and draws on the
// ice; Draw, later in the same frame, draws the model and the ribbon. Window thread
// only; the game side reaches it through render commands.
#include <cstdint>
#include <memory>

#include "opal3d/matrix.h"
#include "opal3d/oddi.h"
#include "render/motion.h"

namespace opal3d {
class tGeometry;
class tMaterial;
}  // namespace opal3d

namespace render {

class PuckModel {
 public:
  static constexpr int32_t kTrailPoints = 16;
  static constexpr int32_t kTrailPointsAfterRelease = 13;
  static constexpr int32_t kStripVertices = 60;
  static constexpr float kSnapDistance = 100.0f;
  static constexpr uint32_t kFastFadeColour = 0x80FF3C63;

  PuckModel();
  ~PuckModel();
  PuckModel(const PuckModel&) = delete;
  PuckModel& operator=(const PuckModel&) = delete;

  void Load();
  void Release();
  void Show() { shown_ = 1; }
  void Hide() { shown_ = 0; }
  // A sample at the camera clock; the angle words hold x and y (low and high half of
  // the first) and z (low half of the second).
  void PushTransform(const float position[3], const uint32_t angleWords[2]);
  void SetScale(float scale) { scale_ = scale; }
  void SetGlow(bool on) { glow_enabled_ = on ? 1 : 0; }
  void SetTrail(bool on) { trail_enabled_ = on ? 1 : 0; }
  void SetTrailColour(uint32_t argb);
  void ClearTrailColour();

  void DrawGround();
  void Draw();
  void DrawTrail();
  void AddTrailPoint();
  void SmoothTrail();

  struct TrailPoint {
    float x, z, height;
  };
  bool IsShown() const { return shown_ != 0; }
  bool IsGlowEnabled() const { return glow_enabled_ != 0; }
  bool IsTrailEnabled() const { return trail_enabled_ != 0; }
  bool trail_active() const { return trail_active_ != 0; }
  uint32_t trail_colour() const { return trail_colour_; }
  float GetScale() const { return scale_; }
  int32_t GetTrailCapacity() const { return trail_capacity_; }
  int32_t GetTrailWriteIndex() const { return trail_write_; }
  bool IsTrailWrapped() const { return trail_wrapped_ != 0; }
  float GetSmoothingFactor() const { return smoothing_factor_; }
  const TrailPoint& Left(int32_t i) const { return left_[i]; }
  const TrailPoint& Right(int32_t i) const { return right_[i]; }
  uint32_t TrailColourAt(int32_t i) const { return colours_[i]; }
  const opal3d::Matrix& GetMatrix() const { return matrix_; }
  opal3d::tMaterial* GetShadowMaterial() const { return shadow_.get(); }
  opal3d::tMaterial* GetGlowMaterial() const { return glow_.get(); }
  MotionInterpolator& motion() { return *motion_; }

 private:
  void GroundQuad(opal3d::tMaterial* material, float half, float height, uint32_t colour);
  void FlushStrip();
  // The ribbon's edges across the travel from (px, pz) toward (x, z), around (ax, az).
  void Across(float x, float z, float px, float pz, float ax, float az, TrailPoint* left, TrailPoint* right) const;

  TrailPoint left_[kTrailPoints] = {};
  TrailPoint right_[kTrailPoints] = {};
  uint32_t colours_[kTrailPoints] = {};
  uint32_t trail_colour_ = 0;
  uint32_t smoothing_phase_ = 0;
  float smoothing_factor_ = 0.09f;
  int32_t trail_capacity_ = kTrailPoints;
  int32_t trail_write_ = 0;
  uint32_t trail_wrapped_ = 0;
  uint16_t strip_count_ = 0;
  opal3d::tGeometry* model_ = nullptr;
  std::unique_ptr<MotionInterpolator> motion_;
  opal3d::Matrix matrix_{};
  uint8_t shown_ = 0;
  uint32_t trail_enabled_ = 1;
  uint8_t trail_active_ = 0;
  uint32_t glow_enabled_ = 1;
  float strip_positions_[kStripVertices][3] = {};
  OddiStripVertex strip_vertices_[kStripVertices] = {};
  std::unique_ptr<opal3d::tMaterial> shadow_, glow_, trail_;
  float scale_ = 1.25f;
  float previous_x_ = 0.0f, previous_z_ = 0.0f;  // the last trail point's place
};

}  // namespace render
