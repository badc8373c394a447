/*
 * Keeps camera, viewport and light settings and sends them to the render state when a viewport is
 * rendered. A camera supplies the view matrix and projection factors; a viewport ties a camera to
 * a rectangle, colours and a list of lights. Setters on cameras and viewports store the value and
 * raise a dirty flag, while a light's setters apply the change at once.
 */
#include "opal3d/camera.h"

#include "opal3d/engine_debug.h"
#include "opal3d/render_state.h"

namespace opal3d {

// ---- tCamera ----

tCamera::tCamera() {
  MatrixIdentity(&view_);
  ComputeProjection();
}

// With scale 1 and a field of 0.5, kx_ is 4 and invKx_ 0.25. The fields and scale_ must not be
// zero, since each ends up as a divisor.
void tCamera::ComputeProjection() {
  kx_ = 2.0f * scale_ / fovH_;
  ky_ = 2.0f * scale_ / fovV_;
  invKx_ = 1.0f / kx_;
  invKy_ = 1.0f / ky_;
  dirty_ = 1;
}

void tCamera::SetFieldOfView(float horizontal, float vertical) {
  fovH_ = horizontal;
  fovV_ = vertical;
  ComputeProjection();
}

void tCamera::GetFieldOfView(float* horizontal, float* vertical) const {
  *horizontal = fovH_;
  *vertical = fovV_;
}

// The far distance is no part of the four factors, so they are not recomputed.
void tCamera::SetFarPlane(float far) {
  far_ = far;
  dirty_ = 1;
}

void tCamera::GetProjection(float* kx, float* ky, float* invKx, float* invKy) const {
  if (kx) *kx = kx_;
  if (ky) *ky = ky_;
  if (invKx) *invKx = invKx_;
  if (invKy) *invKy = invKy_;
}

// ---- tMatrixCamera ----

tMatrixCamera::tMatrixCamera(const Matrix* world) {
  if (world) MatrixCopy(*world, &world_);
  else MatrixIdentity(&world_);
}

void tMatrixCamera::GetPosition(Vec3* out) { MatrixGetTranslation(world_, out); }

// The view matrix undoes the camera's placement in the world. It goes stale when world_ changes,
// until the next Update.
void tMatrixCamera::Update() { MatrixInverse(world_, &view_); }

// ---- tViewport ----

tViewport::tViewport() : settings_{0.0f, 0.0f, 1.0f, 1.0f, nullptr, nullptr, 0xFFFFFFFF, 0} {}

tViewport::~tViewport() {
  // Else a viewport made later at this address would count as already current
  // and its lights would not be switched in.
  if (GetCurrentViewport() == this) SetCurrentViewport(nullptr);
}

void tViewport::SetRect(float x, float y, float width, float height) {
  settings_.x = x;
  settings_.y = y;
  settings_.width = width;
  settings_.height = height;
  dirty_ = 1;
}

void tViewport::SetCamera(tCamera* camera) {
  settings_.camera = camera;
  dirty_ = 1;
}

void tViewport::SetClearColour(uint32_t argb) {
  settings_.clear = argb;
  dirty_ = 1;
}

void tViewport::SetAmbientColour(uint32_t argb) {
  settings_.ambient = argb;
  dirty_ = 1;
}

// A null light is accepted and takes up a place; Render skips it. Repeats are not detected.
bool tViewport::AddLight(tLightBase* light) {
  if (lightCount_ >= kMaxLights) {
    EngineDebugPrint("Opal3D warning: tViewport holds 32 lights; light '", light ? light->GetName() : "",
                     "' not added.\n");
    return false;
  }
  lights_[lightCount_++] = light;
  dirty_ = 1;
  return true;
}

// Without a camera nothing changes, not even the current viewport. Update must precede
// LoadCameraMatrix, which would otherwise get the previous view.
void tViewport::Render() {
  if (!settings_.camera) return;
  SetCurrentViewport(this);
  settings_.camera->Update();
  ApplyViewport();
  LoadCameraMatrix(*settings_.camera->GetViewMatrix());
  for (int i = 0; i < lightCount_; ++i)
    if (lights_[i]) lights_[i]->Apply();
}

// ---- tLight ----

tLight::tLight(uint32_t slot) : tLightBase(slot) { Apply(); }

void tLight::SetVector(float x, float y, float z) {
  vector_ = Vec3{x, y, z};
  Apply();
}

void tLight::SetColour(uint32_t argb) {
  colour_ = argb;
  Apply();
}

// Without a render context only the vector is passed on; the Apply from a later Render delivers
// colour and enabled state.
void tLight::Apply() {
  if (slot_ >= kUnbound) return;
  SetLightVector(slot_, vector_);
  if (OddiRenderContext* rc = GetRenderContext()) {
    rc->SetLightColour(slot_, colour_);
    rc->EnableLight(slot_, enabled_);
  }
}

}  // namespace opal3d
