#pragma once
// The engine side of the render driver: starting and stopping it, the frame and
// scene brackets, the 20-entry render-state stack whose entries carry the active
// light directions with their matrix, and the projection of the current viewport.
// Window thread only.
#include <cstdint>
#include <string>

#include "opal3d/matrix.h"
#include "opal3d/oddi.h"

namespace opal3d {

class tViewport;

struct tDisplayParams {
  void* window = nullptr;  // the platform window, null off-screen
  OddiDisplaySetup setup{};
  uint32_t displayChoice = 0;  // non-zero: display 0; zero: first display whose primary word is 0
  std::string driver;          // driver name, resolved inside <exe dir>/oddi/
};

// Loads the named driver, creates the device and goes on as InitRenderDriverWith.
void InitRenderDriver(const tDisplayParams& params);
// Starts the engine on a device made in-process (tests) or by InitRenderDriver.
// The engine releases the device at ShutdownRenderDriver. Both start-ups first
// shut down a driver that is still live.
void InitRenderDriverWith(OddiDevice* device, const tDisplayParams& params);
void PostInitRenderDriver();
void ShutdownRenderDriver();
bool IsRenderDriverReady();

void BeginFrame();
void EndFrame(int present);
void PresentFrame();
void ApplyViewport();
void EndScene();
void EndRender();
void SetCurrentViewport(tViewport* viewport);
tViewport* GetCurrentViewport();

// Render-state stack. The operations that change the top matrix or the active
// light vectors do not call the driver at once: the render context from
// GetRenderContext sends the changes before the next call that reaches the driver,
// so the driver holds at every call what it would hold had each been sent at once.
constexpr int kRenderStackDepth = 20;
constexpr int kMaxActiveLights = 5;
void LoadCameraMatrix(const Matrix& view);
void UploadMatrix();
// A push at the last entry and a pop at entry 0 are ignored with a warning.
void PushMatrix();
void PopMatrix();
void LoadMatrix(const Matrix& m);
Matrix* GetTopMatrix();
int GetMatrixIndex();
void MultMatrix(const Matrix& m);
void TranslateV(const Vec3& v);
void Translate(float x, float y, float z);
void RotateY(uint16_t a);
void RotateZ(uint16_t a);
void RotateYZX(uint16_t ax, uint16_t ay, uint16_t az);
void Scale(float x, float y, float z);
void ApplyLights();
int GetActiveLightCount();
// Slots 5 and above are ignored.
void SetLightVector(uint32_t slot, const Vec3& v);
void TransformToView(const Vec3& p, Vec3* out);
void ProjectPoint(const Vec3& view, Vec3* out);
void ProjectPointInPlace(Vec3* p);
void GetProjectionFactors(float* scaleX, float* scaleY, float* offsetX, float* offsetY);

// Driver services.
// The engine's render context: every call goes to the driver's own after the
// pending render state. Null while there is none.
OddiRenderContext* GetRenderContext();
OddiDisplay* GetRenderDisplay();
OddiDevice* GetRenderDevice();
void GetDeviceInfo(const OddiDeviceInfo** out);
uint32_t GetScreenWidth();
uint32_t GetScreenHeight();
void SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel);
void DrawDebugText(int32_t x, int32_t y, const char* text, uint32_t argb);
void SendDriverEscape();
intptr_t ForwardWindowMessage(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam);

}  // namespace opal3d
