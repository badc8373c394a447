#include "render/screen_wipes.h"

#include <algorithm>

#include "opal3d/geometry.h"
#include "opal3d/inventory.h"
#include "opal3d/material.h"
#include "opal3d/names.h"
#include "opal3d/render_state.h"
#include "opal3d/texture.h"
#include "render/manifest.h"
#include "render/renderer_state.h"

namespace render {

namespace {

// Alpha blending: source alpha over one minus source alpha.
constexpr uint32_t kBlendSrcAlpha = 6;
constexpr uint32_t kBlendInvSrcAlpha = 7;

}  // namespace

ScreenWipes::~ScreenWipes() { Unload(); }

void ScreenWipes::BuildQuad() {
  const float w = static_cast<float>(opal3d::GetScreenWidth());
  const float h = static_cast<float>(opal3d::GetScreenHeight());
  // Corners (W, H), (W, 0), (0, 0), (0, H): one polygon over the whole screen.
  for (uint32_t i = 0; i < 4; ++i) {
    const bool left = (i & 2) != 0;
    const bool top = (((i >> 1) ^ i) & 1) != 0;
    quad_[i] =
        Vertex{left ? 0.0f : w, top ? 0.0f : h, 0.0f, 1.0f, 0xFFFF0000u, 0, left ? 0.0f : 1.0f, top ? 0.0f : 1.0f};
  }
}

bool ScreenWipes::Load(Manifest* manifest) {
  manifest_ = manifest;
  start = 0;
  state = kIdle;
  progress = 0.0f;
  if (!quad_) quad_ = std::make_unique<Vertex[]>(4);
  BuildQuad();
  if (!material_) material_ = new opal3d::tMaterial();
  if (!texture_) {
    texture_ = new opal3d::tTexture();
    OddiTexture* driver = texture_->GetDriverTexture();
    if (!driver || !driver->Create(kSnapshotSide, kSnapshotSide, 16, 0, 0)) {
      delete texture_;
      texture_ = nullptr;
      return false;
    }
  }
  if (!surface_) {
    if (OddiDisplay* display = opal3d::GetRenderDisplay())
      surface_ = display->CreateSurface(kSnapshotSide, kSnapshotSide, 16, 0, 0);
  }
  return material_ && texture_ && surface_ && quad_;
}

void ScreenWipes::Unload() {
  state = kIdle;
  start = 0;
  delete material_;
  material_ = nullptr;
  delete texture_;
  texture_ = nullptr;
  if (surface_) surface_->Release();
  surface_ = nullptr;
  quad_.reset();
}

void ScreenWipes::Cover() {
  if (covered) covered->store(1);
}

void ScreenWipes::Update() {
  if (state != kIdle || start == 0) {
    progress += frame_seconds / (state == kBox ? kBoxSeconds : kFadeSeconds);
    if (progress >= 1.0f) {
      state = kIdle;
      progress = 0.0f;
    }
  } else {
    const bool rebuild = requested == 1 || requested == 2;
    if (rebuild && quad_) BuildQuad();
    // The box wipe's snapshot and box are the info boxes' art; until they exist the box
    // wipe plays the white fade, which covers the screen all the same.
    state = requested == 2 ? kBlackFade : kWhiteFade;
    progress = std::min(1.0f, frame_seconds / kFadeSeconds);
  }
  start = 0;
  // Software drivers skip the fades: the screen counts as covered at once.
  if (GetRendererState().software_rendering != 0 && state != kIdle && state != kBox) {
    Cover();
    state = kIdle;
    progress = 0.0f;
  }
}

void ScreenWipes::Draw() {
  if (state != kWhiteFade && state != kBlackFade) return;
  OddiRenderContext* rc = opal3d::GetRenderContext();
  if (!rc || !material_ || !quad_) return;
  uint32_t alpha;
  if (progress < 0.45f) {
    alpha = static_cast<uint32_t>(2.0f * progress * 255.0f);
  } else if (progress < 0.55f) {
    alpha = 255;
    Cover();
  } else {
    alpha = static_cast<uint32_t>(std::max(0.0f, (2.0f - 2.0f * progress) * 255.0f));
  }
  material_->SetTexture(nullptr);
  if (OddiShader* shader = material_->GetShader()) shader->SetBlendFactors(kBlendSrcAlpha, kBlendInvSrcAlpha);
  const uint32_t rgb = state == kWhiteFade ? 0x00FFFFFFu : 0u;
  OddiTLVertex v[4];
  for (int i = 0; i < 4; ++i) {
    const Vertex& q = quad_[i];
    v[i] = OddiTLVertex{q.x, q.y, q.z, q.rhw, (std::min(alpha, 255u) << 24) | rgb, q.specular, q.u, q.v};
  }
  rc->DrawTLPolygon(material_->GetShader(), v, 4);
}

// ---- PointerCursor ----

PointerCursor::~PointerCursor() = default;

void PointerCursor::Load(Manifest* manifest) {
  opal3d::MatrixIdentity(&matrix);
  material_ = nullptr;
  if (!manifest) return;
  auto* texture = dynamic_cast<opal3d::tTexture*>(manifest->FindObject(opal3d::INVTEX, "ircursor"));
  auto* material = new opal3d::tMaterial();
  material->SetName("ircursor");
  material->SetTexture(texture);
  if (OddiShader* shader = material->GetShader()) {
    shader->SetColour(0xFFFFFFFF);
    shader->SetBlendFactors(kBlendSrcAlpha, kBlendInvSrcAlpha);
  }
  material->SetAlpha(0.5f);
  if (opal3d::g_Inventory.Store(opal3d::INVMAT, material, 1) == opal3d::kNoIndex) {
    delete material;
    return;
  }
  material_ = material;
}

void PointerCursor::Release() {
  // The material belongs to the material section, which the scene unload clears.
  material_ = nullptr;
  shown = 0;
}

void PointerCursor::Draw() {
  OddiRenderContext* rc = opal3d::GetRenderContext();
  if (!shown || !material_ || !rc) return;
  opal3d::PushMatrix();
  opal3d::Translate(matrix.m[9], matrix.m[10], matrix.m[11]);
  opal3d::UploadMatrix();
  OddiQuad quad{};
  const float corners[4][3] = {{-30, 0, 30}, {30, 0, 30}, {30, 0, -30}, {-30, 0, -30}};
  const float uvs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 3; ++k) quad.position[i][k] = corners[i][k];
    quad.colour[i] = 0xFFFFFFFF;
    quad.uv[i][0] = uvs[i][0];
    quad.uv[i][1] = uvs[i][1];
  }
  rc->DrawQuad(material_->GetShader(), &quad);
  opal3d::PopMatrix();
  opal3d::UploadMatrix();
}

// ---- PlacedObject ----

PlacedObject::PlacedObject(const char* name) {
  opal3d::MatrixIdentity(&matrix);
  if (name) model = dynamic_cast<opal3d::tGeometry*>(opal3d::g_Inventory.Find(opal3d::INVGEO, opal3d::NameToUid(name)));
}

void PlacedObject::Draw() const {
  if (!visible || !model) return;
  opal3d::PushMatrix();
  opal3d::MultMatrix(matrix);
  opal3d::UploadMatrix();
  model->Draw();
  opal3d::PopMatrix();
  opal3d::UploadMatrix();
}

}  // namespace render
