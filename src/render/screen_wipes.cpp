/*
 * Hides the screen behind a fade or a turning box that shows a snapshot of it, and draws the
 * pointer and single placed models. Load prepares the resources, Update starts a wipe and advances
 * its progress from 0 to 1, and Draw paints whatever state Update left. During a fade's opaque
 * stretch a flag tells others that the screen is covered. The pointer and models work on the
 * shared matrix stack and give the device its old matrix back after drawing.
 */
#include "render/screen_wipes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "opal3d/camera.h"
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
constexpr float kPi = 3.14159265358979f;

}  // namespace

ScreenWipes::~ScreenWipes() { Unload(); }

// Needs quad_ allocated. Load calls it, and so does Update when kind 1 or 2 starts, so the corners
// follow a changed screen size.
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

// Can be called again: what exists is kept and only missing parts are made. The result doesn't
// depend on the box's art; without the model DrawBox draws nothing.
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
  SetUpBox();
  return material_ && texture_ && surface_ && quad_;
}

void ScreenWipes::SetUpBox() {
  box_ = nullptr;
  box_logo_ = nullptr;
  box_screen_ = box_logo_material_ = nullptr;
  if (!manifest_) return;
  box_logo_ = dynamic_cast<opal3d::tTexture*>(manifest_->FindObject(opal3d::INVTEX, kBoxLogoTexture));
  box_ = dynamic_cast<opal3d::tGeometry*>(manifest_->FindObject(opal3d::INVGEO, kBoxModel));
  box_screen_ = dynamic_cast<opal3d::tMaterial*>(manifest_->FindObject(opal3d::INVMAT, kBoxScreenMaterial));
  box_logo_material_ = dynamic_cast<opal3d::tMaterial*>(manifest_->FindObject(opal3d::INVMAT, kBoxLogoMaterial));
  for (opal3d::tMaterial* m : {box_screen_, box_logo_material_})
    if (m && m->GetShader()) m->GetShader()->SetColour(0xFFFFFFFFu);
  if (box_screen_) box_screen_->SetTexture(texture_);
  // The art's box stands in its own units; the wipe draws it straight in view space, a
  // little beyond the near plane, so its vertices are brought into that frame once.
  if (box_ && box_ != box_rewritten_) {
    // Done once per model, which box_rewritten_ remembers, because a second pass would shrink and
    // turn it again. A vertex (20, 10, 36) becomes (-1, 1, -0.5); the copies are needed as y is
    // read after p[1] is overwritten.
    float* p = box_->GetPositions();
    for (uint32_t i = 0; p && i < box_->GetPositionCount(); ++i, p += 3) {
      const float x = p[0], y = p[1], z = p[2];
      p[0] = -0.05f * x;
      p[1] = 0.05f * (z - 16.0f);
      p[2] = -0.05f * y;
    }
    box_rewritten_ = box_;
  }
}

// Scales the front surface, the picture now on show, into surface_ and copies that into the
// texture line by line. Each lock is released only if it was obtained, even when nothing could be
// copied.
void ScreenWipes::CaptureScreen() {
  OddiDisplay* display = opal3d::GetRenderDisplay();
  OddiTexture* driver = texture_ ? texture_->GetDriverTexture() : nullptr;
  if (!display || !surface_ || !driver) return;
  if (OddiSurface* frame = display->GetFrontSurface()) surface_->CopyScaled(frame, nullptr, nullptr);
  OddiSurfaceDesc desc{};
  surface_->GetDesc(&desc);
  const auto* from = static_cast<const uint8_t*>(surface_->Lock());
  auto* to = static_cast<uint8_t*>(driver->Lock(0));
  const OddiLockInfo* info = nullptr;
  driver->GetLockInfo(&info);
  if (from && to && info) {
    const uint32_t rows = std::min(desc.height, info->height);
    const bool convert = desc.bitsPerPixel == 16 && desc.format == kOddiFormatRGB565 && info->bitsPerTexel == 16 &&
                         (info->format == kOddiFormatARGB1555 || info->format == kOddiFormatRGB555);
    // The smallest of both line widths and pitches, so a copied line runs over neither buffer.
    const uint32_t bytes = std::min({desc.width * (desc.bitsPerPixel / 8), info->width * (info->bitsPerTexel / 8),
                                     desc.pitch, info->pitch});
    // The surface's first line is the picture's top, the texture's its bottom.
    for (uint32_t r = 0; r < rows; ++r) {
      const uint8_t* line = from + static_cast<size_t>(rows - 1 - r) * desc.pitch;
      uint8_t* out = to + static_cast<size_t>(r) * info->pitch;
      if (!convert) {
        std::memcpy(out, line, bytes);
        continue;
      }
      for (uint32_t x = 0; x + 1 < bytes; x += 2) {
        uint16_t p;
        std::memcpy(&p, line + x, 2);
        // Turns 5-6-5 into 5-5-5 by dropping green's lowest bit: red and green move down one
        // place, blue stays. 0xFFFF becomes 0x7FFF, so the top bit is left 0.
        const uint16_t q = static_cast<uint16_t>(((p >> 1) & 0x7FE0) + (p & 0x1F));
        std::memcpy(out + x, &q, 2);
      }
    }
  }
  if (to) driver->Unlock(0);
  if (from) surface_->Unlock();
}

opal3d::Matrix ScreenWipes::BoxMatrix(float progress, float near_plane, float kx, float ky) {
  const float p = progress;
  uint16_t angle;
  float tx, ty;
  if (p < 0.5f) {
    const float c = std::cos(kPi * p);
    // A full turn is 65536, and 1 - c * c eases the angle from 0 to 90 degrees: p = 0.25 gives
    // 0.5, so 45 degrees or 8192. Towards p = 0.5 it reaches 16384, where the other branch holds
    // it.
    angle = static_cast<uint16_t>((1.0f - c * c) * 90.0f * 65536.0f / 360.0f);
    tx = 0.0f;
    ty = 0.28f + 0.085f * std::sin(2.0f * kPi * p);
  } else {
    angle = 16384;
    const float d = 2.0f * (p - 0.25f);
    tx = d * d;
    ty = 0.28f;
  }
  opal3d::Matrix m;
  opal3d::MatrixScaling(kx != 0.0f ? 1.0f / kx : 1.0f, ky != 0.0f ? 1.0f / ky : 1.0f, 1.0f, &m);
  opal3d::MatrixRotateX(angle, &m);
  opal3d::MatrixSetTranslation(tx, 0.39f, near_plane + ty, &m);
  return m;
}

void ScreenWipes::Unload() {
  state = kIdle;
  start = 0;
  // The box's art goes with the scene.
  if (box_screen_) box_screen_->SetTexture(nullptr);
  box_ = box_rewritten_ = nullptr;
  box_logo_ = nullptr;
  box_screen_ = box_logo_material_ = nullptr;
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
  // Also taken when idle with nothing asked for; progress then has no effect, as a start sets it
  // anew. A start that arrives during a wipe is dropped below.
  if (state != kIdle || start == 0) {
    progress += frame_seconds / (state == kBox ? kBoxSeconds : kFadeSeconds);
    if (progress >= 1.0f) {
      state = kIdle;
      progress = 0.0f;
    }
  } else {
    const bool rebuild = requested == 1 || requested == 2;
    if (rebuild && quad_) BuildQuad();
    // Any other kind plays the white fade.
    state = requested == 2 ? kBlackFade : requested == 3 ? kBox : kWhiteFade;
    progress = std::min(1.0f, frame_seconds / (state == kBox ? kBoxSeconds : kFadeSeconds));
    // Taken once at the start, before the box is drawn, so the snapshot holds the last shown
    // frame.
    if (state == kBox) CaptureScreen();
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
  if (state == kBox) {
    DrawBox();
    return;
  }
  if (state != kWhiteFade && state != kBlackFade) return;
  OddiRenderContext* rc = opal3d::GetRenderContext();
  if (!rc || !material_ || !quad_) return;
  uint32_t alpha;
  // Alpha climbs, holds and falls: progress 0.25 gives 127, 0.45 up to 0.55 gives 255, and 0.75
  // gives 127 again.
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
    // The stored corners keep their colour; the copy gets the current alpha over white or black,
    // such as 0x7FFFFFFF at alpha 127 in a white fade.
    v[i] = OddiTLVertex{q.x, q.y, q.z, q.rhw, (std::min(alpha, 255u) << 24) | rgb, q.specular, q.u, q.v};
  }
  rc->DrawTLPolygon(material_->GetShader(), v, 4);
}

void ScreenWipes::DrawBox() {
  OddiRenderContext* rc = opal3d::GetRenderContext();
  opal3d::tViewport* viewport = opal3d::GetCurrentViewport();
  opal3d::tCamera* camera = viewport ? viewport->GetCamera() : nullptr;
  if (!rc || !box_ || !camera) return;
  float kx = 1.0f, ky = 1.0f;
  camera->GetProjection(&kx, &ky, nullptr, nullptr);
  const opal3d::Matrix m = BoxMatrix(progress, camera->GetNearPlane(), kx, ky);
  rc->SetWorldMatrix(m.m);
  box_->Draw();
  // The matrix stack's top goes back to the device for whatever draws next.
  opal3d::UploadMatrix();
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
  // On success the inventory owns the material and material_ only borrows it. If storing fails,
  // material_ stays null and Draw shows nothing.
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
  // Only the position part of matrix is used, so whatever rotation it holds is ignored and the
  // square lies flat around that position, 60 units a side.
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
  // The pop restores only the stack; this upload is what gives the device the old matrix back.
  opal3d::UploadMatrix();
}

// ---- PlacedObject ----

PlacedObject::PlacedObject(const char* name) {
  opal3d::MatrixIdentity(&matrix);
  // An object of another type gives null, and Draw then does nothing. The model stays the
  // inventory's and isn't deleted here.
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
