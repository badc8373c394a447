#pragma once
// The OpenGL render driver. The shared front end turns every draw into screen
// polygons exactly as the software driver does; this driver rasterises them
// through OpenGL 3.3 core into a persistent RGB565 back framebuffer object with
// a float depth buffer. Present copies it to the front object and, with a
// window, draws that through the gamma pass and swaps. Without a window the
// context is EGL's surfaceless one on Mesa, so tests and screenshots need no
// window system. Window thread only.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "common/front_end.h"
#include "opengl/gl_api.h"

struct SDL_Window;

namespace oddigl {

using oddicommon::DrawSetup;
using oddicommon::ScreenVertex;
using oddicommon::Texture;
using oddicommon::TextureSet;

// One vertex as the shaders take it: pixel position, depth value and w (1/rhw,
// or 1 when affine), colour, uv, and the true 1/w for the fog's view distance.
struct GpuVertex {
  float x, y, depth, w;
  float c[4];
  float u, v;
  float rhw;
};

// The GL context and every GL object of one device. Shared by the device, its
// display, contexts and textures; Close() ends the context, after which every
// draw is a no-op.
class Gpu {
 public:
  ~Gpu() { Close(); }
  // Makes the context: on the window (SDL GL) or, when null, surfaceless EGL.
  bool Open(SDL_Window* window, uint32_t width, uint32_t height);
  void Close();
  bool ready() const { return ready_; }
  // Makes this device's context current (several devices may share a process).
  void Use();
  bool Resize(uint32_t width, uint32_t height);
  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  uint32_t maxTextureSize() const { return maxTexture_; }
  const Api& gl() const { return gl_; }
  SDL_Window* window() const { return window_; }
  // GL's own messages go to the log (debug builds with KHR_debug only).
  bool debugOutput() const { return debugOutput_; }

  // Raised whenever the back (0) or front (1) frame may have changed.
  uint64_t frameVersion(bool front) const { return frameVersion_[front ? 1 : 0]; }
  // The back or front frame as top-down RGB565 rows.
  void Read(bool front, std::vector<uint16_t>* out);
  // Writes top-down RGB565 rows into the back or front frame (front frame: the
  // copy kept there until the next present).
  void Write(bool front, const std::vector<uint16_t>& pixels);
  // Clears a rectangle (pixels, top-down, right/bottom exclusive) of colour and depth.
  void ClearRect(int left, int top, int right, int bottom, uint32_t argb);
  // Draws a batch with the setup's states: triangles, then single-pixel points.
  void Draw(const DrawSetup& setup, const std::vector<GpuVertex>& triangles, const std::vector<GpuVertex>& points);
  // Debug text points: unblended, undithered, untested, clipped to the screen only.
  void DrawPoints(const std::vector<GpuVertex>& points);
  // Copies the back frame to the front one; with a window, shows it through gamma.
  void Present(const float* gamma);
  // Forgets the GL texture made for a texture that is going away.
  void Forget(const Texture* texture);
  // The window's pixels (ARGB8888, top-down) as the last present showed them, for
  // checks: the first call starts keeping them and answers false.
  bool ReadWindow(std::vector<uint32_t>* out, int* width, int* height);

 private:
  bool MakeContext(SDL_Window* window);
  bool MakeObjects();
  bool MakeFrames();
  void DropFrames();
  unsigned BindTexture(const Texture* texture);
  unsigned Sampler(uint32_t filter, uint32_t address);
  void Upload(const std::vector<GpuVertex>& vertices);
  void KeepWindowPixels(int width, int height);

  bool ready_ = false;
  bool debugOutput_ = false;
  Api gl_;
  SDL_Window* window_ = nullptr;
  void* sdlContext_ = nullptr;
  void* eglDisplay_ = nullptr;
  void* eglContext_ = nullptr;
  uint32_t width_ = 0, height_ = 0, maxTexture_ = oddicommon::kMaxTextureSide;
  unsigned program_ = 0, gammaProgram_ = 0, vao_ = 0, emptyVao_ = 0, vbo_ = 0;
  unsigned frameFbo_[2] = {0, 0}, frameTexture_[2] = {0, 0}, depth_ = 0;
  unsigned samplers_[5][3] = {};
  struct Uniforms {
    int screen, texture, hasTexture, blend, alphaTest, alphaRef, fog, fogColour, fogRange, dither, quantise;
  } u_{};
  int gammaTexture_ = -1, gamma_ = -1;
  struct GpuTexture {
    unsigned name = 0;
    uint64_t generation = 0;
    std::vector<uint64_t> versions;
  };
  std::unordered_map<const Texture*, GpuTexture> textures_;
  uint64_t frameVersion_[2] = {1, 1};
  bool keepWindow_ = false;
  std::vector<uint32_t> windowPixels_;
  int windowWidth_ = 0, windowHeight_ = 0;
};

class Display;

// A frame surface reads the frame back when locked and writes it again at
// unlock; a surface from CreateSurface is plain memory.
class Surface final : public OddiSurface {
 public:
  Surface(std::shared_ptr<Gpu> gpu, int frame, uint32_t width, uint32_t height);
  void Release() override;
  void GetDesc(OddiSurfaceDesc* out) override;
  void* Lock() override;
  void Unlock() override;
  int CopyScaled(OddiSurface* source, const OddiRect* sourceRect, const OddiRect* destRect) override;

  // Its current pixels, top-down: read back first for a frame surface.
  const std::vector<uint16_t>& Pixels();
  uint32_t width() const;
  uint32_t height() const;

 private:
  std::shared_ptr<Gpu> gpu_;
  int frame_;  // 0 the back frame, 1 the front frame, -1 memory
  uint32_t width_, height_;
  std::vector<uint16_t> pixels_;
  uint64_t seen_ = 0;  // the frame version pixels_ holds
};

class Display final : public OddiDisplay {
 public:
  explicit Display(std::shared_ptr<Gpu> gpu);
  void Release() override;
  intptr_t HandleMessage(void*, uint32_t, uintptr_t, intptr_t) override { return 0; }
  int Open(void* window) override;
  int ChangeMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) override;
  int Setup(const OddiDisplaySetup* setup) override;
  OddiSurface* GetDrawSurface() override { return &back_; }
  OddiSurface* GetFrontSurface() override { return &front_; }
  uint32_t GetHeight() override { return height_; }
  uint32_t GetWidth() override { return width_; }
  void Present(uint32_t flags) override;
  OddiSurface* CreateSurface(uint32_t width, uint32_t height, uint32_t bitsPerPixel, uint32_t, uint32_t) override;
  int DrawSurface(OddiSurface* source, const OddiRect* sourceRect, const OddiRect* destRect, uint32_t flags) override;

  void SetGamma(const float* rgb);
  const float* gamma() const { return gamma_; }
  const std::shared_ptr<Gpu>& gpu() const { return gpu_; }

 private:
  ~Display();
  std::shared_ptr<Gpu> gpu_;
  uint32_t width_ = 640, height_ = 480;
  bool windowed_ = true;
  float gamma_[3] = {1.0f, 1.0f, 1.0f};
  Surface back_, front_;
};

class Context final : public oddicommon::FrontEnd {
 public:
  Context(Display* display, std::shared_ptr<TextureSet> live)
      : FrontEnd(kOddiKindOpenGL, std::move(live)), display_(display), gpu_(display->gpu()) {}
  void Release() override { delete this; }
  void BeginScene() override;
  void DrawText(const char* text, int32_t x, int32_t y, uint32_t argb) override;
  uint32_t GetMaxTextureSize() override { return gpu_->maxTextureSize(); }

 protected:
  uint32_t FrameWidth() const override { return gpu_->width(); }
  uint32_t FrameHeight() const override { return gpu_->height(); }
  void SetGamma(const float* rgb) override { display_->SetGamma(rgb); }
  void DrawScreenPolygon(const DrawSetup& setup, const ScreenVertex* v, int n) override;
  void EndDraw(const DrawSetup& setup) override;

 private:
  ~Context() = default;
  Display* display_;
  std::shared_ptr<Gpu> gpu_;
  std::vector<GpuVertex> triangles_, points_;
};

class Device final : public oddicommon::DeviceBase {
 public:
  Device();
  void Release() override { delete this; }
  OddiDisplay* OpenDisplay(int index) override;
  OddiRenderContext* NewRenderContext(OddiDisplay* display) override;
  OddiTexture* NewTexture() override { return new Texture(live_); }

 private:
  ~Device();
  std::shared_ptr<Gpu> gpu_ = std::make_shared<Gpu>();
  std::shared_ptr<TextureSet> live_ = std::make_shared<TextureSet>();
};

// oddiCreate's work: version check, then a new device (no window, no context).
int Create(int version, int sub, OddiDevice** out);

// The largest power of two not above min(limit, the shared texture limit); a GL
// limit that is not a power of two would otherwise size textures wrongly.
uint32_t PowerOfTwoTextureLimit(int limit);

}  // namespace oddigl
