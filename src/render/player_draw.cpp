// Player update and drawing: placing and culling each model once a frame, choosing
// its level of detail from the screen area it covers, drawing the skinned skeletons,
// and the passes for players, shadows, ice reflections, markers, pass arrows, labels,
// the off-screen arrow and the referees.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/fixed_math.h"
#include "opal3d/bitmap_font.h"
#include "opal3d/camera.h"
#include "opal3d/geometry.h"
#include "opal3d/material.h"
#include "opal3d/render_state.h"
#include "opal3d/screen2d.h"
#include "opal3d/skeleton.h"
#include "render/player_visuals.h"
#include "render/renderer_state.h"

namespace render {

namespace {

// One radius serves twice: Update tests this sphere against the frustum and Draw measures its
// screen area to pick the detail.
constexpr float kCullRadius = 40.0f;
constexpr uint32_t kMirrorTint = 0xFF141414;
constexpr uint32_t kEscDetail = 0x100F;
constexpr int kMaxAttachments = 4;

bool Software() { return GetRendererState().software_rendering != 0; }

uint32_t ColourOf(const opal3d::tMaterial* m) {
  uint32_t c = 0xFFFFFFFF;
  if (m && m->GetShader()) m->GetShader()->GetColour(&c);
  return c;
}

void SetColourAndBlend(opal3d::tMaterial* m, uint32_t colour, uint32_t source, uint32_t dest) {
  if (!m || !m->GetShader()) return;
  m->GetShader()->SetColour(colour);
  m->GetShader()->SetBlendFactors(source, dest);
}

// The reflection under the ice: the model lowered and mirrored in y.
void MirrorBelowIce() {
  opal3d::Translate(0.0f, -5.0f, 0.0f);
  // Negating y reverses the winding of the triangles, so the mirror passes draw with
  // kOddiCullInverted; normal culling would show the inner sides.
  opal3d::Scale(1.0f, -1.0f, 1.0f);
}

}  // namespace

// Poses the skeleton from the instance, then draws the skin groups and the attachments. The joint
// matrices are written into the shared skeleton, so they describe just the model drawn last.
// LoadMatrix replaces the current matrix, so callers wrap this in PushMatrix and PopMatrix.
void DrawSkinnedModel(opal3d::tSkeleton* skeleton, const opal3d::tNodeArray* instance, MatrixMultiplyFn multiply) {
  if (!skeleton || !instance) return;
  if (!multiply) multiply = opal3d::MatrixMultiply;
  opal3d::tGeometry* geometry = skeleton->GetGeometry();
  if (geometry) geometry->BindStreams();
  const uint32_t count = skeleton->GetNodeCount();
  // Extra instance nodes are ignored; with too few, the loops below would read past its end.
  if (count == 0 || instance->GetNodeCount() < count) return;
  // A parent at or after its joint would read a stale or missing matrix.
  for (uint32_t i = 1; i < count; ++i)
    if (skeleton->GetJoint(i)->jointValue >= i) return;
  opal3d::tJoint* root = skeleton->GetJoint(0);
  // The root hangs from the current matrix, which carries the caller's placement, mirroring or
  // flattening down to each joint.
  multiply(instance->GetNodeAt(0)->matrix, *opal3d::GetTopMatrix(), &root->matrix);
  // One forward pass is enough, since the check above proved that parents come first: joint 5 with
  // parent 2 finds joint 2 already done.
  for (uint32_t i = 1; i < count; ++i) {
    opal3d::tJoint* j = skeleton->GetJoint(i);
    multiply(instance->GetNodeAt(i)->matrix, skeleton->GetJoint(j->jointValue)->matrix, &j->matrix);
  }
  // Loaded whether or not the root has the skin flag; the loop relies on it and skips the load for
  // joint 0.
  opal3d::LoadMatrix(root->matrix);
  OddiRenderContext* rc = opal3d::GetRenderContext();
  const opal3d::tJoint* attached[kMaxAttachments];
  int attachments = 0;
  for (uint32_t i = 0; i < count; ++i) {
    opal3d::tJoint* j = skeleton->GetJoint(i);
    if (j->flags & opal3d::kJointSkin) {
      // The root's matrix is already loaded.
      if (i > 0) opal3d::LoadMatrix(j->matrix);
      if (rc) rc->Joint(static_cast<uint32_t>(j->drawFirst), static_cast<uint32_t>(j->drawSecond));
    }
    // Drawn after the skin groups; once four are kept, a further attachment is dropped.
    if (j->attachment && attachments < kMaxAttachments) attached[attachments++] = j;
  }
  if (geometry) geometry->DrawGroups();
  for (int k = 0; k < attachments; ++k) {
    opal3d::LoadMatrix(attached[k]->matrix);
    attached[k]->attachment->Draw();
  }
}

// ---- per frame ----

void PlayerVisuals::UpdateModels() {
  // The frustum comes first because each model's Update tests against it. Without a viewport or
  // camera the previous frustum stays in use.
  if (opal3d::tViewport* viewport = opal3d::GetCurrentViewport())
    if (const opal3d::tCamera* camera = viewport->GetCamera()) {
      float h = 0, v = 0;
      camera->GetFieldOfView(&h, &v);
      frustum.Build(h, v, camera->GetNearPlane(), camera->GetFarPlane());
    }
  for (uint32_t slot = 0; slot < kPlayerSlots; ++slot)
    if (PlayerModel* p = GetPlayerModel(slot)) p->Update();
}

// Derives world, rootWorld, viewPosition and inView, which the passes then read unchanged until
// the next call, so it has to run before them. Nothing happens before the first SetPose has made
// the instance.
void PlayerModel::Update() {
  if (!instance) return;
  const TransformSample& s = motion.Evaluate(GetRendererState().scene_clock);
  opal3d::MatrixSetRotationXYZ(s.angles[0], s.angles[1], s.angles[2], &world);
  opal3d::MatrixSetTranslation(s.position[0], s.position[1], s.position[2], &world);
  opal3d::MatrixScale3x3(s.scale[0], s.scale[1], s.scale[2], &world);
  // Culling, blob and marker follow the posed root. Skeleton drawing starts from world instead,
  // because DrawSkinnedModel applies node 0 itself and would otherwise apply it twice.
  owner->multiply(instance->GetNodeAt(0)->matrix, world, &rootWorld);
  const opal3d::Vec3 ground{rootWorld.m[9], rootWorld.m[10], rootWorld.m[11]};
  opal3d::TransformToView(ground, &viewPosition);
  inView = owner->frustum.TestSphere(viewPosition.x, viewPosition.y, viewPosition.z, kCullRadius) ? 1 : 0;
}

// Projects a view-space sphere, takes the ellipse it covers as a share of the screen and maps
// low..high to 0..1. With low 0.01 and high 0.4, a share of 0.205 gives 0.195 / 0.39 = 0.5.
float PlayerVisuals::GetDetailFactor(const opal3d::Vec3& c, float r, float low, float high) const {
  // SetPlayerDetail(0) sets both limits to 0; leaving here means least detail and avoids a
  // division by zero below.
  if (high == 0.0f) return 0.0f;
  if (low == 1.0f) return 1.0f;
  opal3d::Vec3 centre, below, side;
  opal3d::ProjectPoint(c, &centre);
  opal3d::ProjectPoint({c.x, c.y - r, c.z}, &below);
  opal3d::ProjectPoint({c.x + r, c.y, c.z}, &side);
  const float area = 3.14159265f * std::fabs((below.y - centre.y) * (side.x - centre.x));
  const float screen = static_cast<float>(opal3d::GetScreenWidth()) * static_cast<float>(opal3d::GetScreenHeight());
  if (!(screen > 0.0f)) return 0.0f;
  const float t = (area / screen - low) / (high - low);
  if (!(t > 0.0f)) return 0.0f;  // a point at the eye gives no number: least detail
  return std::min(t, 1.0f);
}

// Maps t onto a list that runs from least to most detail, so 0 gives the first entry. The bias
// touches skaters alone, and a fighter has one model whatever t is. The pointer stays owned here
// and is null when no such model was loaded.
PlayerLOD* PlayerVisuals::PickLOD(bool goalie, bool fighter, float t, bool ignoreBias) const {
  const int32_t bias = ignoreBias ? 0 : lodBias;
  if (goalie) {
    if (goalieLODs.empty()) return nullptr;
    const int32_t last = static_cast<int32_t>(goalieLODs.size()) - 1;
    const int32_t i = std::clamp(core::FastFloatToInt(static_cast<float>(last) * t + 0.5f), 0, last);
    return goalieLODs[static_cast<size_t>(i)].get();
  }
  if (fighter) return fighterLOD.get();
  if (skaterLODs.empty()) return nullptr;
  const int32_t last = static_cast<int32_t>(skaterLODs.size()) - 1;
  int32_t i = core::FastFloatToInt(static_cast<float>(last) * t + 0.5f);
  // A negative bias is a cap: with four models and bias -1, index 3 becomes 2. A positive one is a
  // floor: bias 1 lifts index 0 to 1. A list of one model still ends at 0 either way.
  if (bias < 0) i = std::max(std::min(i, bias + last), 0);
  if (bias > 0) i = std::min(std::max(i, bias), last);
  return skaterLODs[static_cast<size_t>(std::clamp(i, 0, last))].get();
}

// ---- models ----

void PlayerModel::Draw() {
  if (!visible || !instance) return;
  if (!inView) {
    if (markerMode >= 2 && markerMode <= 4) DrawOffScreenArrow();
    return;
  }
  const float t = owner->GetDetailFactor(viewPosition, kCullRadius, owner->detailAreaLow, owner->detailAreaHigh);
  OddiRenderContext* rc = opal3d::GetRenderContext();
  if (Software() && rc) {
    // Uses its own fixed limits, whatever the detail setting: a model covering 35 percent of the
    // screen or more sends 0, a tiny one 3.
    const float t2 = owner->GetDetailFactor(viewPosition, kCullRadius, 0.0001f, 0.35f);
    rc->Escape(kEscDetail, core::FastFloatToInt((1.0f - t2) * 3.0f));
  }
  PlayerLOD* lod = owner->PickLOD(goalie != 0, fighter != 0, t, false);
  if (!lod) return;
  // Detail models are shared between players, so these four are set before each draw; a skipped
  // one would show the last player's.
  lod->SelectSide(side);
  lod->SetFaceTexture(faceTexture.get());
  lod->SetBackTexture(backTexture.get());
  lod->SetHeadAttachment(headAttachment);
  opal3d::PushMatrix();
  opal3d::MultMatrix(world);
  lod->Draw(instance.get(), owner->multiply);
  opal3d::PopMatrix();
  if (Software() && rc) rc->Escape(kEscDetail, 0);
}

// Level 1 draws a blob; levels 2 and 3 draw the flattened skeleton, with a blob as well in
// hardware rendering. DrawPlayerShadows sets culling and depth mode around it.
void PlayerModel::DrawShadow() {
  if (!visible || !inView || !instance || !blobMaterial) return;
  const uint32_t detail = owner->shadowDetail;
  auto blob = [&] {
    // Without its picture the blob would be a solid quad: no blob then.
    if (!owner->blob) return;
    opal3d::PushMatrix();
    opal3d::Translate(rootWorld.m[9], 0.0f, rootWorld.m[11]);
    PlayerVisuals::DrawFlatQuad(40.0f, 20.0f, blobMaterial.get());
    opal3d::PopMatrix();
  };
  if (detail == 1) {
    blob();
    return;
  }
  if ((detail != 2 && detail != 3) || !owner->skaterShadow) return;
  OddiRenderContext* rc = opal3d::GetRenderContext();
  if (!Software()) {
    // Equal ends pin the blob to one depth, behind the projected shadows, which start at 0.95.
    if (rc) rc->SetDepthRange(0.99f, 0.99f);
    blob();
  }
  owner->DrawProjectedShadows(owner->skaterShadow, world, instance.get());
  if (rc) rc->SetDepthRange(0.0f, 1.0f);
}

// Draws the shadow skeleton once for each enabled projection, in that projection's colour. It
// leaves its last depth range set, so callers go back to 0..1 afterwards.
void PlayerVisuals::DrawProjectedShadows(opal3d::tSkeleton* shadow, const opal3d::Matrix& placement,
                                         const opal3d::tNodeArray* instance) {
  OddiRenderContext* rc = opal3d::GetRenderContext();
  opal3d::tGeometry* g = shadow->GetGeometry();
  opal3d::tMaterial* first = g && g->GetGroupCount() > 0 ? g->GetGroupMaterial(0) : nullptr;
  float f = 0.95f;
  for (const ShadowProjection& p : projections) {
    if (rc) rc->SetDepthRange(f, f);
    if (!p.enabled) continue;
    if (first && first->GetShader()) first->GetShader()->SetColour(p.colour);
    opal3d::Matrix flattened;
    multiply(placement, p.matrix, &flattened);
    opal3d::PushMatrix();
    opal3d::MultMatrix(flattened);
    DrawSkinnedModel(shadow, instance, multiply);
    opal3d::PopMatrix();
    // Stepped after a drawn shadow, so a disabled slot uses up no depth: after one at 0.95, the
    // next enabled slot gets 0.90 even if disabled ones lie between.
    f -= 0.05f;
  }
}

// The sizes are half extents along x and z: 40 and 20 give a quad of 80 by 40, flat at height 0 of
// the current matrix.
void PlayerVisuals::DrawFlatQuad(float a, float b, opal3d::tMaterial* m) {
  OddiRenderContext* rc = opal3d::GetRenderContext();
  if (!rc || !m || !m->GetShader()) return;
  // Corners under the current matrix, which the driver applies.
  const float corners[4][3] = {{-a, 0, b}, {a, 0, b}, {a, 0, -b}, {-a, 0, -b}};
  const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  OddiQuad q{};
  const uint32_t colour = ColourOf(m);
  for (int i = 0; i < 4; ++i) {
    std::copy(corners[i], corners[i] + 3, q.position[i]);
    q.colour[i] = colour;
    q.uv[i][0] = uv[i][0];
    q.uv[i][1] = uv[i][1];
  }
  rc->DrawQuad(m->GetShader(), &q);
}

void PlayerModel::DrawMarker() {
  if (!inView || markerMode == 0 || !markerMaterial) return;
  OddiRenderContext* rc = opal3d::GetRenderContext();
  opal3d::PushMatrix();
  opal3d::Translate(rootWorld.m[9], 0.0f, rootWorld.m[11]);
  const bool software = Software();
  if (software && rc) rc->Escape(kOddiEscQuadColour, static_cast<intptr_t>(ColourOf(markerMaterial.get())));
  PlayerVisuals::DrawFlatQuad(20.0f, 20.0f, markerMaterial.get());
  if (software && rc) rc->Escape(kOddiEscQuadColour, static_cast<intptr_t>(0xFFFFFFFFu));
  if (arrowCount > 0 && rc && arrowMaterial->GetShader()) {
    // A triangle pointing along z, its tip at 38 and its base at 27, so it lies outside the marker
    // quad, which reaches 20.
    const float shape[3][3] = {{0, 0.5f, 38}, {8, 0.5f, 27}, {-8, 0.5f, 27}};
    for (uint32_t k = 0; k < arrowCount; ++k) {
      // A quarter turn is 16384, so the second sine is the cosine. For angle 16384, s is 1 and c
      // is 0, which takes the tip from z 38 to x -38.
      const float s = core::FastSin(arrowAngles[k]), c = core::FastSin(arrowAngles[k] + 16384);
      float positions[9];
      OddiStripVertex corners[3]{};
      for (int i = 0; i < 3; ++i) {
        positions[3 * i] = shape[i][0] * c - shape[i][2] * s;
        positions[3 * i + 1] = shape[i][1];
        positions[3 * i + 2] = shape[i][2] * c + shape[i][0] * s;
        corners[i].colour = markerColour;
      }
      rc->DrawStrip(arrowMaterial->GetShader(), positions, corners, 3);
    }
  }
  if (owner->labelMode != 0) {
    // The 16 extra bytes cover a number of up to ten digits, the space and the terminator.
    char text[PlayerModel::kNameMax + 16];
    if (owner->labelMode == 2)
      std::snprintf(text, sizeof text, "%u", number);
    else if (owner->labelMode == 3)
      std::snprintf(text, sizeof text, "%u %s", number, name);
    else
      std::snprintf(text, sizeof text, "%s", name);
    const opal3d::Matrix& top = *opal3d::GetTopMatrix();
    opal3d::Vec3 projected;
    opal3d::ProjectPoint({top.m[9], -top.m[10], top.m[11]}, &projected);
    if (owner->labelFont && projected.z > 0.0f) {
      opal3d::tMatrixStack* screen = opal3d::GetScreenMatrixStack();
      screen->Push();
      screen->Translate(std::floor(projected.x), std::floor(projected.y + 25.0f), 0.0f);
      // The label stands at its player's depth; the 2D layers drawn after the scene keep
      // theirs (left here, it hid the score box's texts behind the crowd in some frames).
      const float saved_depth = opal3d::GetScreenDepth();
      opal3d::SetScreenDepth(projected.z);
      owner->labelFont->DrawStringAligned(text, 3);
      opal3d::SetScreenDepth(saved_depth);
      screen->Pop();
    }
  }
  opal3d::PopMatrix();
}

// Places a spinning arrow near the screen edge, in the direction of a player out of view. Draw
// calls it for marker modes 2 to 4.
void PlayerModel::DrawOffScreenArrow() {
  if (!owner->offScreenArrows || !owner->arrow) return;
  opal3d::tViewport* viewport = opal3d::GetCurrentViewport();
  opal3d::tCamera* camera = viewport ? viewport->GetCamera() : nullptr;
  OddiRenderContext* rc = opal3d::GetRenderContext();
  const float sw = static_cast<float>(opal3d::GetScreenWidth()), sh = static_cast<float>(opal3d::GetScreenHeight());
  if (!camera || !rc || !(sw > 0.0f) || !(sh > 0.0f) || viewPosition.z == 0.0f) return;
  opal3d::Vec3 p;
  opal3d::ProjectPoint(viewPosition, &p);
  float nx = 2.0f * p.x / sw - 1.0f, ny = 2.0f * p.y / sh - 1.0f;
  // A point behind the eye projects mirrored through the centre, so both signs are turned back.
  if (viewPosition.z < 0.0f) {
    nx = -nx;
    ny = -ny;
  }
  const float ax = std::fabs(nx), ay = std::fabs(ny);
  const float larger = std::max(ax, ay);
  // At the screen centre there is no direction to point along.
  if (!(larger > 0.0f) || !std::isfinite(larger)) return;
  const float r = std::min(ax, ay) / larger;
  // Stretches the unit direction until its larger part is 0.95, just inside the edge. For (3,
  // -1.5), r is 0.5 and k about 1.062, which gives (0.95, -0.475).
  const float k = std::sqrt(r * r + 1.0f) * 0.95f;
  const float length = std::sqrt(nx * nx + ny * ny);
  const float dx = nx / length, dy = ny / length;
  const float x = dx * k, y = dy * k;
  arrowSpin = static_cast<uint16_t>(arrowSpin + 200);
  // Turned about its own vertical by the spin, then in the screen plane to point out.
  opal3d::Matrix spin, turn, m;
  opal3d::MatrixRotationY(arrowSpin, &spin);
  opal3d::MatrixIdentity(&turn);
  // Takes the arrow's own y axis to (dx, dy); for a player straight along y this is the identity.
  turn.m[0] = dy;
  turn.m[1] = -dx;
  turn.m[3] = dx;
  turn.m[4] = dy;
  opal3d::MatrixMultiply(spin, turn, &m);
  float kx = 1, ky = 1, ix = 1, iy = 1;
  camera->GetProjection(&kx, &ky, &ix, &iy);
  // Just beyond the near plane, so the arrow's centre is not clipped. The position is scaled by
  // this depth to cancel the perspective division.
  const float depth = camera->GetNearPlane() + 0.2f;
  opal3d::MatrixSetTranslation(x * depth * ix, y * depth * iy, depth, &m);
  const uint32_t lighting = rc->IsStateEnabled(kOddiStateLighting);
  float light[3] = {0, 0, 0};
  rc->GetLightVector(0, light);
  rc->EnableState(kOddiStateLighting, 1);
  const float s = core::FastSin(arrowSpin), c = core::FastSin(arrowSpin + 16384);
  const float turned[3] = {light[0], light[1] * c - light[2] * s, light[2] * c + light[1] * s};
  rc->SetLightVector(0, turned);
  rc->SetLightColour(0, 0xFFFFFF00);
  if (owner->arrow->GetGroupCount() > 0)
    if (opal3d::tMaterial* a = owner->arrow->GetGroupMaterial(0); a && a->GetShader())
      a->GetShader()->SetColour(markerColour);
  opal3d::PushMatrix();
  // Loaded, not multiplied: the arrow is placed in view space, so the camera's matrix must not
  // apply.
  opal3d::LoadMatrix(m);
  owner->arrow->Draw();
  opal3d::PopMatrix();
  rc->SetLightVector(0, light);
  rc->EnableState(kOddiStateLighting, lighting);
  opal3d::UploadMatrix();
}

// Referees are not culled, and their placement is used exactly as SetMatrix stored it, without
// interpolation.
void RefereeModel::Draw() {
  if (!visible || !instance || !owner->referee) return;
  opal3d::PushMatrix();
  opal3d::MultMatrix(placement);
  DrawSkinnedModel(owner->referee, instance.get(), owner->multiply);
  opal3d::PopMatrix();
}

void RefereeModel::DrawShadow() {
  if (!visible || !instance) return;
  OddiRenderContext* rc = opal3d::GetRenderContext();
  if (!rc) return;
  rc->SetCullMode(kOddiCullNone);
  const uint32_t depthMode = rc->GetDepthMode();
  rc->SetDepthMode(2);
  if ((owner->shadowDetail == 2 || owner->shadowDetail == 3) && owner->refereeShadow) {
    owner->DrawProjectedShadows(owner->refereeShadow, placement, instance.get());
    rc->SetDepthRange(0.0f, 1.0f);
  }
  rc->SetDepthMode(depthMode);
  rc->SetCullMode(kOddiCullNormal);
}

// ---- passes ----

void PlayerVisuals::DrawPlayers() {
  OddiRenderContext* rc = opal3d::GetRenderContext();
  if (!playersDrawn || !rc) return;
  const uint32_t addressing = rc->GetTextureAddress();
  rc->SetTextureAddress(kOddiAddressClamp);
  for (auto& p : players_)
    if (p) p->Draw();
  rc->SetTextureAddress(addressing);
}

void PlayerVisuals::DrawPlayerShadows() {
  OddiRenderContext* rc = opal3d::GetRenderContext();
  if (!playersDrawn || !rc) return;
  // Flattened triangles can end up facing either way, so culling would leave holes in the shadows.
  rc->SetCullMode(kOddiCullNone);
  const uint32_t depthMode = rc->GetDepthMode();
  rc->SetDepthMode(2);
  for (auto& p : players_)
    if (p) p->DrawShadow();
  rc->SetDepthMode(depthMode);
  rc->SetCullMode(kOddiCullNormal);
}

// Runs at shadow level 3 in hardware rendering alone. The tint goes into shared materials, so it
// has to be undone before anything else draws with them.
void PlayerVisuals::DrawPlayerMirrors() {
  OddiRenderContext* rc = opal3d::GetRenderContext();
  if (!playersDrawn || !rc || !fullShadows || Software() || !skaterSet || !goalieSet) return;
  // Both saved before either is tinted: the skins share materials.
  skaterSet->Save();
  goalieSet->Save();
  for (MaterialSet* set : {skaterSet.get(), goalieSet.get()}) {
    set->SetColour(kMirrorTint);
    set->SetBlendFactors(1, 1);
  }
  SetColourAndBlend(stick, kMirrorTint, 1, 1);
  SetColourAndBlend(fist, kMirrorTint, 1, 1);
  rc->SetCullMode(kOddiCullInverted);
  for (auto& p : players_) {
    if (!p || !p->visible || !p->inView || !p->instance) continue;
    // Factor 0 without the bias gives the first, least detailed model, which is enough for a dim
    // reflection.
    PlayerLOD* lod = PickLOD(p->goalie != 0, p->fighter != 0, 0.0f, true);
    if (!lod) continue;
    lod->SelectSide(p->side);
    lod->SetFaceTexture(p->faceTexture.get());
    lod->SetBackTexture(p->backTexture.get());
    lod->SetHeadAttachment(nullptr);
    opal3d::PushMatrix();
    opal3d::MultMatrix(p->world);
    MirrorBelowIce();
    lod->Draw(p->instance.get(), multiply);
    opal3d::PopMatrix();
  }
  rc->SetCullMode(kOddiCullNormal);
  // Stick and fist are not saved beforehand: they go back to fixed values, whatever they held.
  SetColourAndBlend(stick, 0xFFFFFFFF, 1, 0);
  SetColourAndBlend(fist, 0xFFFFFFFF, 1, 0);
  goalieSet->Restore();
  skaterSet->Restore();
}

void PlayerVisuals::DrawMarkers() {
  if (!playersDrawn) return;
  for (auto& p : players_)
    if (p) p->DrawMarker();
}

void PlayerVisuals::DrawReferees() {
  if (!playersDrawn) return;
  for (auto& r : referees_)
    if (r) r->Draw();
}

void PlayerVisuals::DrawRefereeShadows() {
  if (!playersDrawn) return;
  for (auto& r : referees_)
    if (r) r->DrawShadow();
}

void PlayerVisuals::DrawRefereeMirrors() {
  OddiRenderContext* rc = opal3d::GetRenderContext();
  if (!playersDrawn || !rc || !fullShadows || Software() || !refereeSet || !referee) return;
  // With no visible referee the materials need not be saved, tinted and restored.
  const bool any =
      std::any_of(std::begin(referees_), std::end(referees_), [](const auto& r) { return r && r->visible; });
  if (!any) return;
  refereeSet->Save();
  refereeSet->SetColour(kMirrorTint);
  refereeSet->SetBlendFactors(1, 1);
  rc->SetCullMode(kOddiCullInverted);
  for (auto& r : referees_) {
    if (!r || !r->visible || !r->instance) continue;
    opal3d::PushMatrix();
    opal3d::MultMatrix(r->placement);
    MirrorBelowIce();
    DrawSkinnedModel(referee, r->instance.get(), multiply);
    opal3d::PopMatrix();
  }
  rc->SetCullMode(kOddiCullNormal);
  refereeSet->Restore();
}

}  // namespace render
