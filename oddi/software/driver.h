#pragma once
// The software render driver: an RGB565 frame, a float depth buffer and a
// rasteriser for everything the engine draws. One device owns no global state,
// so several devices can live in one process. Window thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "common/common.h"
#include "opal3d/oddi.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace oddisw {

using oddicommon::kLightSlots;
using oddicommon::kMaxSurfaceSide;
using oddicommon::kMaxTextureSide;
using oddicommon::NearestRgb565;
using oddicommon::Shader;
using oddicommon::Texture;
using oddicommon::TextureSet;

class Surface final : public OddiSurface {
 public:
  Surface(uint32_t width, uint32_t height, bool frame) : frame_(frame) { Resize(width, height); }
  void Release() override;
  void GetDesc(OddiSurfaceDesc* out) override;
  void* Lock() override { return pixels_.empty() ? nullptr : pixels_.data(); }
  void Unlock() override {}
  int CopyScaled(OddiSurface* source, const OddiRect* sourceRect, const OddiRect* destRect) override;

  void Resize(uint32_t width, uint32_t height);
  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  uint16_t* pixels() { return pixels_.data(); }
  const uint16_t* pixels() const { return pixels_.data(); }

 private:
  bool frame_;  // a display's frame surface: the display frees it, not Release
  uint32_t width_ = 0, height_ = 0;
  std::vector<uint16_t> pixels_;
};

// Copies a clipped, nearest-scaled rectangle of src into dst.
bool StretchCopy(const Surface& src, const OddiRect* srcRect, Surface& dst, const OddiRect* dstRect);

class Display final : public OddiDisplay {
 public:
  Display();
  ~Display();
  void Release() override { delete this; }
  intptr_t HandleMessage(void*, uint32_t, uintptr_t, intptr_t) override { return 0; }
  int Open(void* window) override;
  int ChangeMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) override;
  int Setup(const OddiDisplaySetup* setup) override;
  OddiSurface* GetDrawSurface() override { return &back_; }
  OddiSurface* GetFrontSurface() override { return &front_; }
  uint32_t GetHeight() override { return back_.height(); }
  uint32_t GetWidth() override { return back_.width(); }
  void Present(uint32_t flags) override;
  OddiSurface* CreateSurface(uint32_t width, uint32_t height, uint32_t bitsPerPixel, uint32_t, uint32_t) override;
  int DrawSurface(OddiSurface* source, const OddiRect* sourceRect, const OddiRect* destRect,
                  uint32_t flags) override;

  Surface& back() { return back_; }
  Surface& front() { return front_; }
  std::vector<float>& depth() { return depth_; }
  // Gamma per channel, each clamped to 0.3..3.0; used only when presenting to the window.
  void SetGamma(const float* rgb);
  const oddicommon::GammaTable& gammaTable() const { return gamma_; }
  // The pixels last shown on the window (ARGB8888), kept for checks; empty off-screen.
  bool ReadWindowPixels(std::vector<uint32_t>* out);

  // What the rasteriser has drawn on this display: triangles that reached the walk (some
  // pixel centre of their box inside the clip rectangle) and pixels that passed the depth
  // test and were shaded. Only counted, never reset by drawing.
  struct DrawCounts {
    uint64_t triangles = 0;
    uint64_t pixels = 0;
  };
  DrawCounts& counts() { return counts_; }

 private:
  void Allocate(uint32_t width, uint32_t height);
  void PresentToWindow();
  void DropWindowObjects();

  Surface back_{0, 0, true};
  Surface front_{0, 0, true};
  std::vector<float> depth_;
  DrawCounts counts_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  uint32_t textureWidth_ = 0, textureHeight_ = 0;
  bool windowed_ = true;
  oddicommon::GammaTable gamma_{};
  std::vector<uint32_t> converted_;
};

class Device final : public oddicommon::DeviceBase {
 public:
  explicit Device(uint32_t kind);
  void Release() override { delete this; }
  OddiDisplay* OpenDisplay(int index) override;
  OddiRenderContext* NewRenderContext(OddiDisplay* display) override;
  OddiTexture* NewTexture() override { return new Texture(live_); }

 private:
  ~Device() = default;
  std::shared_ptr<TextureSet> live_ = std::make_shared<TextureSet>();
};

// The device kind named by GLACIER_ODDI_KIND: "4" gives 4, anything else 1.
uint32_t KindFromEnvironment();
// oddiCreate's work: version check, then a new device.
int Create(int version, int sub, OddiDevice** out);

}  // namespace oddisw
