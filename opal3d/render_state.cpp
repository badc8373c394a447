#include "opal3d/render_state.h"

#include <cstring>

#include "opal3d/camera.h"
#include "opal3d/check_error.h"
#include "opal3d/engine_debug.h"
#include "platform/driver_library.h"

namespace opal3d {
namespace {

struct Entry {
  Matrix matrix;
  Vec3 lightVectors[kMaxActiveLights];
  uint32_t lightSlots[kMaxActiveLights];
};

// Light slots whose last sent vector is remembered; higher slots are always sent.
constexpr uint32_t kShadowLightSlots = 8;

// What the stack has changed since the driver last saw it.
enum : uint32_t { kPendingWorld = 1, kPendingLights = 2 };

// The render context as the rest of the program sees it. The stack operations do
// not call the driver themselves: they mark the world matrix or the active light
// vectors pending, and every call that reaches the driver through this object
// first sends what is pending. So at each driver call the driver holds exactly the
// matrix and light vectors it would hold had every stack operation sent them at
// once, while a push, multiply and pop between two draws costs no driver call,
// and a value the driver already holds is not sent again.
class DeferredContext final : public OddiRenderContext {
 public:
  OddiRenderContext* real = nullptr;

  void Release() override { real->Release(); }
  void BeginFrame() override { Sync()->BeginFrame(); }
  void EndFrame() override { Sync()->EndFrame(); }
  void BeginScene() override { Sync()->BeginScene(); }
  void EndScene() override { Sync()->EndScene(); }
  void EnableState(uint32_t flag, uint32_t on) override { Sync()->EnableState(flag, on); }
  uint32_t IsStateEnabled(uint32_t flag) override { return Sync()->IsStateEnabled(flag); }
  void DrawText(const char* text, int32_t x, int32_t y, uint32_t argb) override {
    Sync()->DrawText(text, x, y, argb);
  }
  void SetStream(uint32_t stream, const void* data, uint32_t stride, uint32_t count) override {
    Sync()->SetStream(stream, data, stride, count);
  }
  void DrawSequential(OddiShader* shader, uint32_t kind, uint32_t count) override {
    Sync()->DrawSequential(shader, kind, count);
  }
  void DrawPrimitives(OddiShader* shader, uint32_t kind, uint32_t count) override {
    Sync()->DrawPrimitives(shader, kind, count);
  }
  void DrawScreenQuads(OddiShader* shader, uint32_t kind, uint32_t count) override {
    Sync()->DrawScreenQuads(shader, kind, count);
  }
  void Joint(uint32_t first, uint32_t count) override { Sync()->Joint(first, count); }
  void PrepareVertices(uint32_t first, uint32_t count) override { Sync()->PrepareVertices(first, count); }
  void DrawQuad(OddiShader* shader, const OddiQuad* quad) override { Sync()->DrawQuad(shader, quad); }
  void DrawStrip(OddiShader* shader, const float* positions, const OddiStripVertex* vertices,
                 uint32_t count) override {
    Sync()->DrawStrip(shader, positions, vertices, count);
  }
  void DrawTLPolygon(OddiShader* shader, const OddiTLVertex* vertices, uint32_t count) override {
    Sync()->DrawTLPolygon(shader, vertices, count);
  }
  void SetAlphaRef(float value) override { Sync()->SetAlphaRef(value); }
  float GetAlphaRef() override { return Sync()->GetAlphaRef(); }
  void SetFillMode(uint32_t mode) override { Sync()->SetFillMode(mode); }
  uint32_t GetFillMode() override { return Sync()->GetFillMode(); }
  void SetDepthWrite(uint32_t on) override { Sync()->SetDepthWrite(on); }
  void SetDepthRange(float nearValue, float farValue) override { Sync()->SetDepthRange(nearValue, farValue); }
  void GetDepthRange(float* nearValue, float* farValue) override { Sync()->GetDepthRange(nearValue, farValue); }
  void SetDepthMode(uint32_t mode) override { Sync()->SetDepthMode(mode); }
  uint32_t GetDepthMode() override { return Sync()->GetDepthMode(); }
  uint32_t GetLightCount() override { return Sync()->GetLightCount(); }
  void SetAmbient(const uint32_t* argb) override { Sync()->SetAmbient(argb); }
  void EnableLight(uint32_t slot, uint32_t on) override { Sync()->EnableLight(slot, on); }
  uint32_t IsLightEnabled(uint32_t slot) override { return Sync()->IsLightEnabled(slot); }
  void SetLightColour(uint32_t slot, uint32_t argb) override { Sync()->SetLightColour(slot, argb); }
  void SetLightVector(uint32_t slot, const float* vector) override {
    Sync()->SetLightVector(slot, vector);
    Remember(slot, vector);
  }
  void GetLightVector(uint32_t slot, float* out) override {
    Sync()->GetLightVector(slot, out);
    Remember(slot, out);
  }
  void SetTextureBlend(uint32_t mode) override { Sync()->SetTextureBlend(mode); }
  uint32_t GetTextureBlend() override { return Sync()->GetTextureBlend(); }
  void SetTextureAddress(uint32_t mode) override { Sync()->SetTextureAddress(mode); }
  uint32_t GetTextureAddress() override { return Sync()->GetTextureAddress(); }
  void SetFilter(uint32_t mode) override { Sync()->SetFilter(mode); }
  uint32_t GetFilter() override { return Sync()->GetFilter(); }
  void SetFog(uint32_t enable, float start, float end, const uint32_t* argb) override {
    Sync()->SetFog(enable, start, end, argb);
  }
  void SetClearColour(uint32_t argb) override { Sync()->SetClearColour(argb); }
  void SetWorldMatrix(const float* matrix12) override {
    Sync()->SetWorldMatrix(matrix12);
    RememberWorld(matrix12);
  }
  void SetViewport(float x, float y, float width, float height) override {
    Sync()->SetViewport(x, y, width, height);
  }
  void SetFieldOfView(float horizontal, float vertical) override { Sync()->SetFieldOfView(horizontal, vertical); }
  void SetNearPlane(float value) override { Sync()->SetNearPlane(value); }
  float GetNearPlane() override { return Sync()->GetNearPlane(); }
  void SetFarPlane(float value) override { Sync()->SetFarPlane(value); }
  float GetFarPlane() override { return Sync()->GetFarPlane(); }
  void SetCullMode(uint32_t mode) override { Sync()->SetCullMode(mode); }
  uint32_t GetCullMode() override { return Sync()->GetCullMode(); }
  void SetClipRect2D(int32_t left, int32_t top, int32_t right, int32_t bottom) override {
    Sync()->SetClipRect2D(left, top, right, bottom);
  }
  uint32_t GetMaxTextureSize() override { return Sync()->GetMaxTextureSize(); }
  intptr_t Escape(uint32_t code, intptr_t value) override { return Sync()->Escape(code, value); }
  intptr_t EscapeWithPointer(uint32_t code, const void* payload) override {
    return Sync()->EscapeWithPointer(code, payload);
  }

  // Forgets what the driver holds: everything pending is sent the next time.
  void Forget() {
    worldKnown_ = false;
    for (bool& k : lightKnown_) k = false;
  }
  // Sends the world matrix when it differs from what the driver holds. Without a
  // driver context (none started, start-up failed, or shut down) there is nothing to send.
  void SendWorld(const Matrix& m) {
    if (!real) return;
    if (worldKnown_ && std::memcmp(world_.m, m.m, sizeof world_.m) == 0) return;
    real->SetWorldMatrix(m.m);
    RememberWorld(m.m);
  }
  // Sends a light vector when it differs from what the driver holds for the slot.
  void SendLight(uint32_t slot, const Vec3& v) {
    if (!real) return;
    float f[3] = {v.x, v.y, v.z};
    if (slot < kShadowLightSlots && lightKnown_[slot] && std::memcmp(lights_[slot], f, sizeof f) == 0) return;
    real->SetLightVector(slot, f);
    Remember(slot, f);
  }

 private:
  inline OddiRenderContext* Sync();
  void RememberWorld(const float* m) {
    worldKnown_ = m != nullptr;
    if (m) std::memcpy(world_.m, m, sizeof world_.m);
  }
  void Remember(uint32_t slot, const float* v) {
    if (slot >= kShadowLightSlots) return;
    lightKnown_[slot] = v != nullptr;
    if (v) std::memcpy(lights_[slot], v, sizeof lights_[slot]);
  }

  Matrix world_{};
  bool worldKnown_ = false;
  float lights_[kShadowLightSlots][3] = {};
  bool lightKnown_[kShadowLightSlots] = {};
};

struct DriverState {
  platform::DriverLibrary library;
  OddiDevice* device = nullptr;
  OddiDisplay* display = nullptr;
  OddiRenderContext* context = nullptr;  // the driver's own
  DeferredContext deferred;              // what the engine and the game call
  uint32_t ready = 0;
  tViewport* viewport = nullptr;
  uint32_t viewportStateDirty = 1;
  uint32_t lastClear = 0;
  Entry stack[kRenderStackDepth];
  int index = 0;
  int activeLights = 0;
  uint32_t pending = 0;  // kPending* bits
  float scaleX = 1.0f, scaleY = 1.0f, offsetX = 320.0f, offsetY = 240.0f;
};

// One per process, window thread only. A plain global: every stack operation reaches it.
DriverState g_state;

inline DriverState& S() { return g_state; }

Entry& Top() { return S().stack[S().index]; }

// Sends the pending light vectors of the top entry, as the last stack operation
// that changed them would have.
void FlushLights() {
  DriverState& s = S();
  s.pending &= ~kPendingLights;
  const Entry& e = Top();
  for (int i = 0; i < s.activeLights; ++i) s.deferred.SendLight(e.lightSlots[i], e.lightVectors[i]);
}

// Sends everything pending: the light vectors first, then the world matrix, the
// order in which the stack operations send them.
void FlushPending() {
  DriverState& s = S();
  if (s.pending & kPendingLights) FlushLights();
  if (s.pending & kPendingWorld) {
    s.pending &= ~kPendingWorld;
    s.deferred.SendWorld(Top().matrix);
  }
}

inline OddiRenderContext* DeferredContext::Sync() {
  if (S().pending) FlushPending();
  return real;
}

// The render context every caller uses, null while there is none.
OddiRenderContext* RC() { return S().context ? &S().deferred : nullptr; }

// Starts on the device without looking at what was live before.
void StartWith(OddiDevice* device, const tDisplayParams& params);

}  // namespace

void InitRenderDriver(const tDisplayParams& params) {
  // A live driver is shut down first: its objects are released while the code
  // behind them is still loaded, and only then is the library opened again.
  ShutdownRenderDriver();
  DriverState& s = S();
  bool loaded = s.library.Open(params.driver);
  CheckError(loaded, "Can't load ODDI library");
  if (!loaded) return;
  auto create = reinterpret_cast<OddiCreateFn>(s.library.Symbol("oddiCreate"));
  CheckError(create != nullptr, "Can't find DLL export function: oddiCreate()");
  if (!create) return;
  OddiDevice* device = nullptr;
  int result = create(ODDI_VERSION, ODDI_SUBVERSION, &device);
  if (result == kOddiCreateBadVersion) CheckError(0, "Cannot initialize ODDI library due to an incorrect version");
  else if (result != kOddiCreateOk) CheckError(0, "Cannot initialize ODDI library, unknown error.");
  if (result != kOddiCreateOk || !device) return;
  StartWith(device, params);
}

void InitRenderDriverWith(OddiDevice* device, const tDisplayParams& params) {
  // The live driver's context, device and display would otherwise be lost.
  ShutdownRenderDriver();
  StartWith(device, params);
}

namespace {

void StartWith(OddiDevice* device, const tDisplayParams& params) {
  DriverState& s = S();
  s.device = device;
  if (device) {
    const OddiDisplayDesc* displays = nullptr;
    int count = device->EnumDisplays(&displays);
    int choice = 0;
    if (params.displayChoice == 0 && displays) {
      for (int i = 0; i < count; ++i) {
        if (displays[i].primary == 0) {
          choice = i;
          break;
        }
      }
    }
    s.display = count > 0 ? device->OpenDisplay(choice) : nullptr;
    if (s.display) {
      s.display->Open(params.window);
      s.display->Setup(&params.setup);
    }
    s.context = device->NewRenderContext(s.display);
    s.deferred.real = s.context;
    s.deferred.Forget();
    CheckError(s.context != nullptr, "NewRenderContext() failed");
    const OddiDeviceInfo* info = nullptr;
    device->GetInfo(&info);
  }
  PostInitRenderDriver();
}

}  // namespace

void PostInitRenderDriver() {
  DriverState& s = S();
  CheckError(s.device != nullptr, "ODDI not initialized.");
  CheckError(s.display != nullptr, "ODDI not initialized.");
  CheckError(s.context != nullptr, "ODDI not initialized.");
  s.lastClear = 0;
  s.pending = 0;
  if (OddiRenderContext* rc = RC()) {
    rc->SetClearColour(0);
    rc->SetFillMode(0);
  }
  for (Entry& e : s.stack) MatrixIdentity(&e.matrix);
  s.index = 0;
  s.activeLights = 0;
  s.viewport = nullptr;
  s.viewportStateDirty = 1;
  s.scaleX = 1.0f, s.scaleY = 1.0f, s.offsetX = 320.0f, s.offsetY = 240.0f;
  s.ready = 1;
}

void ShutdownRenderDriver() {
  DriverState& s = S();
  s.pending = 0;
  if (OddiRenderContext* rc = s.context) {
    s.context = nullptr;
    s.deferred.real = nullptr;
    rc->Release();
  }
  if (OddiDevice* d = s.device) {
    s.device = nullptr;
    d->Release();
  }
  if (OddiDisplay* d = s.display) {
    s.display = nullptr;
    d->Release();
  }
  s.library.Close();
  s.viewport = nullptr;
  s.ready = 0;
}

bool IsRenderDriverReady() { return S().ready != 0; }

void BeginFrame() {
  if (OddiRenderContext* rc = RC()) rc->BeginFrame();
}

void EndFrame(int present) {
  if (OddiRenderContext* rc = RC()) rc->EndFrame();
  if (present) PresentFrame();
}

void PresentFrame() {
  if (S().display) S().display->Present(1);
}

void EndScene() {
  if (OddiRenderContext* rc = RC()) rc->EndScene();
}

void EndRender() { EndScene(); }

void SetCurrentViewport(tViewport* viewport) {
  DriverState& s = S();
  if (s.viewport == viewport) return;
  // The light vectors pending for the old active lights go out first.
  if (s.pending) FlushPending();
  s.viewportStateDirty = 1;
  s.activeLights = 0;
  if (OddiRenderContext* rc = RC()) {
    uint32_t n = rc->GetLightCount();
    for (uint32_t i = 0; i < n; ++i) rc->EnableLight(i, 0);
  }
  s.viewport = viewport;
}

tViewport* GetCurrentViewport() { return S().viewport; }

void ApplyViewport() {
  DriverState& s = S();
  OddiRenderContext* rc = RC();
  tViewport* vp = s.viewport;
  if (!rc || !vp) return;
  ApplyLights();
  const float W = static_cast<float>(GetScreenWidth());
  const float H = static_cast<float>(GetScreenHeight());
  tViewportSettings* set = vp->GetSettings();
  tCamera* camera = set->camera;
  if ((camera && camera->IsDirty()) || s.viewportStateDirty || vp->IsDirty()) {
    if (camera) {
      float fh, fv;
      camera->GetFieldOfView(&fh, &fv);
      rc->SetFieldOfView(fh, fv);
      rc->SetNearPlane(camera->GetNearPlane());
      rc->SetFarPlane(camera->GetFarPlane());
      camera->ClearDirty();
    }
    rc->SetViewport(set->x, set->y, set->width, set->height);
    if (set->fog) {
      rc->SetFog(1, set->fog->start, set->fog->end, &set->fog->colour);
      rc->EnableState(kOddiStateFog, 1);
    } else {
      rc->SetFog(0, 0.0f, 0.0f, nullptr);
      rc->EnableState(kOddiStateFog, 0);
    }
    rc->SetAmbient(&set->ambient);
    if (set->clear != s.lastClear) {
      rc->SetClearColour(set->clear);
      s.lastClear = set->clear;
    }
    float kx = 1.0f, ky = 1.0f;
    if (camera) camera->GetProjection(&kx, &ky, nullptr, nullptr);
    s.scaleX = kx * W * set->width / 2.0f;
    s.scaleY = -(ky * H * set->height / 2.0f);
    s.offsetX = W * (set->x + set->width / 2.0f);
    s.offsetY = H * (set->y + set->height / 2.0f);
    vp->ClearDirty();
    s.viewportStateDirty = 0;
  }
  rc->BeginScene();
}

// ---- render-state stack ----
//
// Each operation that changes the top matrix or the active light vectors marks
// them pending; the deferred context sends them before the next driver call.

void UploadMatrix() { S().pending |= kPendingWorld; }

void LoadCameraMatrix(const Matrix& view) {
  DriverState& s = S();
  // The light vectors pending belong to the entry being left.
  if (s.pending & kPendingLights) FlushLights();
  s.index = 0;
  Matrix& m = Top().matrix;
  MatrixCopy(view, &m);
  // The driver's view space has y pointing down the screen.
  m.m[1] = -m.m[1];
  m.m[4] = -m.m[4];
  m.m[7] = -m.m[7];
  m.m[10] = -m.m[10];
  UploadMatrix();
}

void PushMatrix() {
  DriverState& s = S();
  if (s.index + 1 >= kRenderStackDepth) {
    EngineDebugPrint("Opal3D warning: render-state push beyond 20 entries ignored.\n");
    return;
  }
  s.stack[s.index + 1] = s.stack[s.index];
  ++s.index;
}

void PopMatrix() {
  DriverState& s = S();
  if (s.index == 0) {
    EngineDebugPrint("Opal3D warning: render-state pop below the first entry ignored.\n");
    return;
  }
  --s.index;
  s.pending |= kPendingWorld | (s.activeLights ? kPendingLights : 0u);
}

void LoadMatrix(const Matrix& m) {
  MatrixCopy(m, &Top().matrix);
  UploadMatrix();
}

Matrix* GetTopMatrix() {
  // A caller may change the top through the pointer without uploading it: the
  // driver must first get the matrix as it stands.
  if (S().pending & kPendingWorld) FlushPending();
  return &Top().matrix;
}

int GetMatrixIndex() { return S().index; }

void MultMatrix(const Matrix& m) {
  DriverState& s = S();
  Entry& e = Top();
  // The product goes straight into the entry: copying a just-written result
  // back would stall on the stores still in flight.
  // m may be the top itself (a caller passing *GetTopMatrix()): the lights are
  // turned and the product formed from the top as it was.
  const Matrix top = e.matrix;
  const Matrix& a = &m == &e.matrix ? top : m;
  const float* r = a.m;
  for (int i = 0; i < s.activeLights; ++i) {
    Vec3 v = e.lightVectors[i];
    e.lightVectors[i] = Vec3{v.x * r[0] + v.y * r[1] + v.z * r[2], v.x * r[3] + v.y * r[4] + v.z * r[5],
                             v.x * r[6] + v.y * r[7] + v.z * r[8]};
  }
  MatrixMultiply(a, top, &e.matrix);
  s.pending |= kPendingWorld | (s.activeLights ? kPendingLights : 0u);
}

void TranslateV(const Vec3& v) {
  Matrix& m = Top().matrix;
  Vec3 t;
  TransformPoint(v, m, &t);
  MatrixSetTranslationV(t, &m);
  UploadMatrix();
}

void Translate(float x, float y, float z) { TranslateV(Vec3{x, y, z}); }

void RotateY(uint16_t a) {
  Matrix r;
  MatrixRotationY(a, &r);
  MultMatrix(r);
}

void RotateZ(uint16_t a) {
  Matrix r;
  MatrixRotationZ(a, &r);
  MultMatrix(r);
}

void RotateYZX(uint16_t ax, uint16_t ay, uint16_t az) {
  Matrix r;
  MatrixRotationYZX(ax, ay, az, &r);
  MultMatrix(r);
}

void Scale(float x, float y, float z) {
  MatrixScale3x3(x, y, z, &Top().matrix);
  UploadMatrix();
}

void ApplyLights() {
  DriverState& s = S();
  // What is pending refers to the active lights about to be replaced.
  if (s.pending) FlushPending();
  s.activeLights = 0;
  OddiRenderContext* rc = RC();
  if (!rc) return;
  Entry& e = Top();
  uint32_t n = rc->GetLightCount();
  for (uint32_t i = 0; i < n && s.activeLights < kMaxActiveLights; ++i) {
    if (!rc->IsLightEnabled(i)) continue;
    float v[3] = {0, 0, 0};
    rc->GetLightVector(i, v);
    e.lightSlots[s.activeLights] = i;
    e.lightVectors[s.activeLights] = Vec3{v[0], v[1], v[2]};
    ++s.activeLights;
  }
}

int GetActiveLightCount() { return S().activeLights; }

void SetLightVector(uint32_t slot, const Vec3& v) {
  DriverState& s = S();
  if (slot >= static_cast<uint32_t>(kMaxActiveLights)) return;
  if (OddiRenderContext* rc = RC()) {
    float f[3] = {v.x, v.y, v.z};
    rc->SetLightVector(slot, f);
  }
  Entry& e = Top();
  for (int i = 0; i < s.activeLights; ++i)
    if (e.lightSlots[i] == slot) e.lightVectors[i] = v;
}

void TransformToView(const Vec3& p, Vec3* out) {
  TransformPoint(p, Top().matrix, out);
  out->y = -out->y;
}

void ProjectPoint(const Vec3& view, Vec3* out) {
  const DriverState& s = S();
  Vec3 p = view;
  out->x = p.x / p.z * s.scaleX + s.offsetX;
  out->y = p.y / p.z * s.scaleY + s.offsetY;
  out->z = p.z;
}

void ProjectPointInPlace(Vec3* p) { ProjectPoint(*p, p); }

void GetProjectionFactors(float* scaleX, float* scaleY, float* offsetX, float* offsetY) {
  const DriverState& s = S();
  *scaleX = s.scaleX;
  *scaleY = s.scaleY;
  *offsetX = s.offsetX;
  *offsetY = s.offsetY;
}

// ---- driver services ----

OddiRenderContext* GetRenderContext() { return RC(); }
OddiDisplay* GetRenderDisplay() { return S().display; }
OddiDevice* GetRenderDevice() { return S().device; }

void GetDeviceInfo(const OddiDeviceInfo** out) {
  *out = nullptr;
  if (S().device) S().device->GetInfo(out);
}

uint32_t GetScreenWidth() { return S().display ? S().display->GetWidth() : 0; }
uint32_t GetScreenHeight() { return S().display ? S().display->GetHeight() : 0; }

void SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
  DriverState& s = S();
  if (!s.ready || !s.display) return;
  s.display->ChangeMode(width, height, bitsPerPixel);
  s.viewportStateDirty = 1;
}

void DrawDebugText(int32_t x, int32_t y, const char* text, uint32_t argb) {
  if (OddiRenderContext* rc = RC()) rc->DrawText(text, x, y, argb);
}

void SendDriverEscape() {
  if (OddiRenderContext* rc = RC()) rc->Escape(kOddiEscFrame, 0);
}

intptr_t ForwardWindowMessage(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (!S().display) return 0;
  return S().display->HandleMessage(window, message, wparam, lparam);
}

}  // namespace opal3d
