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

struct DriverState {
  platform::DriverLibrary library;
  OddiDevice* device = nullptr;
  OddiDisplay* display = nullptr;
  OddiRenderContext* context = nullptr;
  uint32_t ready = 0;
  tViewport* viewport = nullptr;
  uint32_t viewportStateDirty = 1;
  uint32_t lastClear = 0;
  Entry stack[kRenderStackDepth];
  int index = 0;
  int activeLights = 0;
  float scaleX = 1.0f, scaleY = 1.0f, offsetX = 320.0f, offsetY = 240.0f;
};

// One per process, window thread only. A plain global: every stack operation reaches it.
DriverState g_state;

inline DriverState& S() { return g_state; }

Entry& Top() { return S().stack[S().index]; }

void SendLight(uint32_t slot, const Vec3& v) {
  if (OddiRenderContext* rc = S().context) {
    float f[3] = {v.x, v.y, v.z};
    rc->SetLightVector(slot, f);
  }
}

}  // namespace

void InitRenderDriver(const tDisplayParams& params) {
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
  InitRenderDriverWith(device, params);
}

void InitRenderDriverWith(OddiDevice* device, const tDisplayParams& params) {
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
    CheckError(s.context != nullptr, "NewRenderContext() failed");
    const OddiDeviceInfo* info = nullptr;
    device->GetInfo(&info);
  }
  PostInitRenderDriver();
}

void PostInitRenderDriver() {
  DriverState& s = S();
  CheckError(s.device != nullptr, "ODDI not initialized.");
  CheckError(s.display != nullptr, "ODDI not initialized.");
  CheckError(s.context != nullptr, "ODDI not initialized.");
  s.lastClear = 0;
  if (s.context) {
    s.context->SetClearColour(0);
    s.context->SetFillMode(0);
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
  if (OddiRenderContext* rc = s.context) {
    s.context = nullptr;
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
  if (S().context) S().context->BeginFrame();
}

void EndFrame(int present) {
  if (S().context) S().context->EndFrame();
  if (present) PresentFrame();
}

void PresentFrame() {
  if (S().display) S().display->Present(1);
}

void EndScene() {
  if (S().context) S().context->EndScene();
}

void EndRender() { EndScene(); }

void SetCurrentViewport(tViewport* viewport) {
  DriverState& s = S();
  if (s.viewport == viewport) return;
  s.viewportStateDirty = 1;
  s.activeLights = 0;
  if (s.context) {
    uint32_t n = s.context->GetLightCount();
    for (uint32_t i = 0; i < n; ++i) s.context->EnableLight(i, 0);
  }
  s.viewport = viewport;
}

tViewport* GetCurrentViewport() { return S().viewport; }

void ApplyViewport() {
  DriverState& s = S();
  OddiRenderContext* rc = s.context;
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

void UploadMatrix() {
  if (S().context) S().context->SetWorldMatrix(Top().matrix.m);
}

void LoadCameraMatrix(const Matrix& view) {
  DriverState& s = S();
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
  Entry& e = Top();
  for (int i = 0; i < s.activeLights; ++i) SendLight(e.lightSlots[i], e.lightVectors[i]);
  UploadMatrix();
}

void LoadMatrix(const Matrix& m) {
  MatrixCopy(m, &Top().matrix);
  UploadMatrix();
}

Matrix* GetTopMatrix() { return &Top().matrix; }

int GetMatrixIndex() { return S().index; }

void MultMatrix(const Matrix& m) {
  DriverState& s = S();
  Entry& e = Top();
  Matrix result;
  MatrixMultiply(m, e.matrix, &result);
  e.matrix = result;
  const float* r = m.m;
  for (int i = 0; i < s.activeLights; ++i) {
    Vec3 v = e.lightVectors[i];
    e.lightVectors[i] = Vec3{v.x * r[0] + v.y * r[1] + v.z * r[2], v.x * r[3] + v.y * r[4] + v.z * r[5],
                             v.x * r[6] + v.y * r[7] + v.z * r[8]};
    SendLight(e.lightSlots[i], e.lightVectors[i]);
  }
  UploadMatrix();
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
  s.activeLights = 0;
  OddiRenderContext* rc = s.context;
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
  SendLight(slot, v);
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

OddiRenderContext* GetRenderContext() { return S().context; }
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
  if (S().context) S().context->DrawText(text, x, y, argb);
}

void SendDriverEscape() {
  if (S().context) S().context->Escape(kOddiEscFrame, 0);
}

intptr_t ForwardWindowMessage(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (!S().display) return 0;
  return S().display->HandleMessage(window, message, wparam, lparam);
}

}  // namespace opal3d
