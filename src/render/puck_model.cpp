/*
 * Draws the puck, its shadow and glow on the ice, and a fading trail behind it. PushTransform
 * feeds timed samples to the interpolator; DrawGround evaluates them at the scene clock and leaves
 * the result in matrix_, which Draw and the trail read, so DrawGround has to run before Draw in a
 * frame. The trail is a ring of left and right edge points: each DrawTrail adds one pair, narrows
 * and fades the older ones, and sends them oldest first as a strip.
 */
#include "render/puck_model.h"

#include <algorithm>

#include "core/fixed_math.h"
#include "opal3d/geometry.h"
#include "opal3d/inventory.h"
#include "opal3d/material.h"
#include "opal3d/render_state.h"
#include "opal3d/texture.h"
#include "render/renderer_state.h"

namespace render {

namespace {

// The cast is unchecked, so T must match the kind of object the section holds.
template <typename T>
T* Find(uint32_t section, const char* name) {
  return static_cast<T*>(opal3d::g_Inventory.Find(section, opal3d::NameToUid(name)));
}

}  // namespace

PuckModel::PuckModel() : motion_(std::make_unique<MotionInterpolator>()) {
  motion_->snap_distance = kSnapDistance;
  motion_->flags = MotionInterpolator::kPosition | MotionInterpolator::kAngles;
  opal3d::MatrixIdentity(&matrix_);
}

PuckModel::~PuckModel() { Release(); }

// Makes only what is missing, so a repeated call keeps the existing materials. The puck's geometry
// is looked up together with the shadow, hence again only after Release.
void PuckModel::Load() {
  if (!shadow_) {
    shadow_ = std::make_unique<opal3d::tMaterial>();
    model_ = Find<opal3d::tGeometry>(opal3d::INVGEO, "PUCK");
    if (OddiShader* s = shadow_->GetShader()) {
      s->SetColour(GetRendererState().software_rendering ? 0x80B2B2B2 : 0x7FD2D2D2);
      s->SetBlendFactors(6, 7);
    }
    shadow_->SetTexture(Find<opal3d::tTexture>(opal3d::INVTEX, "puckshadow"));
  }
  if (!glow_) {
    glow_ = std::make_unique<opal3d::tMaterial>();
    glow_->SetTexture(Find<opal3d::tTexture>(opal3d::INVTEX, "puckhigh"));
    if (OddiShader* s = glow_->GetShader()) {
      s->SetColour(0xC0969696);
      s->SetBlendFactors(6, 7);
    }
  }
  if (!trail_) {
    trail_ = std::make_unique<opal3d::tMaterial>();
    if (OddiShader* s = trail_->GetShader()) s->SetBlendFactors(6, 7);
  }
}

void PuckModel::Release() {
  shadow_.reset();
  glow_.reset();
  trail_.reset();
  model_ = nullptr;
  trail_write_ = 0;
  trail_wrapped_ = 0;
  strip_count_ = 0;
  // The ring indices wrap at this capacity, so it changes only here, where the ring has just been
  // emptied.
  trail_capacity_ = kTrailPointsAfterRelease;
}

// The first word packs two 16-bit angles, low half first: 0x40002000 gives 0x2000, then 0x4000.
// The third angle is the second word's low half; its high half is ignored.
void PuckModel::PushTransform(const float position[3], const uint32_t angleWords[2]) {
  TransformSample s;
  s.time = GetRendererState().camera_clock;
  std::copy(position, position + 3, s.position);
  s.angles[0] = static_cast<uint16_t>(angleWords[0] & 0xFFFF);
  s.angles[1] = static_cast<uint16_t>(angleWords[0] >> 16);
  s.angles[2] = static_cast<uint16_t>(angleWords[1] & 0xFFFF);
  motion_->Push(s);
}

void PuckModel::SetTrailColour(uint32_t argb) {
  trail_colour_ = argb;
  trail_active_ = 1;
}

// Emptying the ring keeps the next trail from joining up with the place where this one ended.
void PuckModel::ClearTrailColour() {
  trail_active_ = 0;
  trail_write_ = 0;
  trail_wrapped_ = 0;
  strip_count_ = 0;
}

void PuckModel::GroundQuad(opal3d::tMaterial* material, float half, float height, uint32_t colour) {
  OddiRenderContext* rc = opal3d::GetRenderContext();
  if (!rc || !material) return;
  OddiQuad quad{};
  const float corners[4][3] = {
      {-half, height, half}, {half, height, half}, {half, height, -half}, {-half, height, -half}};
  const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    std::copy(corners[i], corners[i] + 3, quad.position[i]);
    quad.colour[i] = colour;
    std::copy(uv[i], uv[i] + 2, quad.uv[i]);
  }
  rc->Escape(kOddiEscQuadColour, static_cast<intptr_t>(colour));
  rc->DrawQuad(material->GetShader(), &quad);
  rc->Escape(kOddiEscQuadColour, static_cast<intptr_t>(0xFFFFFFFFu));
}

void PuckModel::DrawGround() {
  if (!shown_) return;
  const TransformSample& pose = motion_->Evaluate(GetRendererState().scene_clock);
  opal3d::MatrixSetRotationXYZ(pose.angles[0], pose.angles[1], pose.angles[2], &matrix_);
  opal3d::MatrixSetTranslation(pose.position[0], pose.position[1], pose.position[2], &matrix_);
  opal3d::PushMatrix();
  // Height 0 and no rotation keep the quads flat on the ice while the puck flies or tumbles.
  opal3d::TranslateV({pose.position[0], 0.0f, pose.position[2]});
  bool shadow = true;
  if (glow_enabled_) {
    uint32_t colour = 0xC0969696;
    if (glow_ && glow_->GetShader()) glow_->GetShader()->GetColour(&colour);
    GroundQuad(glow_.get(), 15.0f, 0.0f, colour);
    // In software the glow replaces the shadow instead of lying under it.
    if (GetRendererState().software_rendering) shadow = false;
  }
  if (shadow && shadow_) {
    uint32_t colour = 0;
    if (shadow_->GetShader()) shadow_->GetShader()->GetColour(&colour);
    GroundQuad(shadow_.get(), 5.0f, 0.1f, colour);
  }
  opal3d::PopMatrix();
}

void PuckModel::Draw() {
  if (!shown_ || !model_) return;
  opal3d::PushMatrix();
  opal3d::MultMatrix(matrix_);
  opal3d::Scale(scale_, scale_, scale_);
  model_->Draw();
  opal3d::PopMatrix();
  // Trail points are already in world space, so they are drawn after the puck's matrix is popped.
  DrawTrail();
}

// Puts two edge points 5 units either side of (ax, az), at right angles to the move from (px, pz)
// to (x, z). A move of (3, 4) gives m = -0.75 and h = 4, so the offset is (4, -3), of length 5.
// Equal z values would divide by zero and are handled apart. Heights come back as 0 for the caller
// to fill in.
void PuckModel::Across(float x, float z, float px, float pz, float ax, float az, TrailPoint* left,
                       TrailPoint* right) const {
  if (z == pz) {
    *left = {ax, az + 5, 0};
    *right = {ax, az - 5, 0};
    return;
  }
  const float m = (x - px) / (pz - z);
  const float h = core::FastSqrtf(25.0f / (m * m + 1.0f));
  *left = {ax + h, az + h * m, 0};
  *right = {ax - h, az - h * m, 0};
}

void PuckModel::AddTrailPoint() {
  const float x = matrix_.m[9], y = matrix_.m[10], z = matrix_.m[11];
  const int32_t slot = trail_write_;
  if (trail_write_ != 0 || trail_wrapped_) {
    Across(x, z, previous_x_, previous_z_, x, z, &left_[slot], &right_[slot]);
    // The first point had no direction and was stored with both edges together. The second point
    // supplies one, so point 0 is widened now, its height saved because Across clears it.
    if (trail_write_ == 1 && !trail_wrapped_) {
      const float h0 = left_[0].height;
      Across(x, z, previous_x_, previous_z_, previous_x_, previous_z_, &left_[0], &right_[0]);
      left_[0].height = right_[0].height = h0;
    }
  } else {
    left_[slot] = right_[slot] = {x, z, 0};
  }
  previous_x_ = x;
  previous_z_ = z;
  left_[slot].height = right_[slot].height = y;
  colours_[slot] = trail_colour_;
  if (++trail_write_ >= trail_capacity_) {
    trail_write_ = 0;
    trail_wrapped_ = 1;
  }
  smoothing_phase_ = 0;
  smoothing_factor_ = trail_colour_ == kFastFadeColour ? 0.15f : 0.09f;
}

// Pulls one edge toward the other by the factor, so at 0.09 a gap of 10 becomes 9.1, and takes 8
// off the alpha, stopping at 0: 0xC0 is gone after 24 calls. The newest point is left out and
// keeps its full width and colour.
void PuckModel::SmoothTrail() {
  if (smoothing_factor_ == 0.0f) return;
  smoothing_phase_ ^= 1;
  const int32_t count = trail_wrapped_ ? trail_capacity_ : trail_write_;
  const int32_t oldest = trail_wrapped_ ? trail_write_ : 0;
  for (int32_t k = 0; k + 1 < count; ++k) {
    const int32_t i = (oldest + k) % trail_capacity_;
    TrailPoint& moving = smoothing_phase_ ? left_[i] : right_[i];
    const TrailPoint& toward = smoothing_phase_ ? right_[i] : left_[i];
    moving.x += (toward.x - moving.x) * smoothing_factor_;
    moving.z += (toward.z - moving.z) * smoothing_factor_;
    moving.height += (toward.height - moving.height) * smoothing_factor_;
    const uint32_t alpha = colours_[i] >> 24;
    colours_[i] = (colours_[i] & 0x00FFFFFF) | ((alpha > 8 ? alpha - 8 : 0) << 24);
  }
}

void PuckModel::FlushStrip() {
  OddiRenderContext* rc = opal3d::GetRenderContext();
  if (strip_count_ == 0 || !rc || !trail_) {
    strip_count_ = 0;
    return;
  }
  rc->SetCullMode(kOddiCullNone);
  rc->DrawStrip(trail_->GetShader(), &strip_positions_[0][0], strip_vertices_, strip_count_);
  rc->SetCullMode(kOddiCullNormal);
  strip_count_ = 0;
}

void PuckModel::DrawTrail() {
  if (!trail_enabled_ || !trail_active_) return;
  AddTrailPoint();
  SmoothTrail();
  const int32_t count = trail_wrapped_ ? trail_capacity_ : trail_write_;
  if (count < 2) return;
  // Once wrapped, the next slot to overwrite holds the oldest point.
  const int32_t oldest = trail_wrapped_ ? trail_write_ : 0;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t i = (oldest + k) % trail_capacity_;
    const TrailPoint* edges[2] = {&left_[i], &right_[i]};
    for (int e = 0; e < 2; ++e) {
      float* p = strip_positions_[strip_count_];
      p[0] = edges[e]->x;
      p[1] = edges[e]->height;
      p[2] = edges[e]->z;
      strip_vertices_[strip_count_] = {colours_[i], e == 0 ? 1.0f : 0.0f, 0.0f, 0.0f};
      ++strip_count_;
    }
    if (strip_count_ > kStripVertices - 1) FlushStrip();
  }
  FlushStrip();
}

}  // namespace render
