#pragma once
// The software render driver: an RGB565 frame, a float depth buffer and a
// rasteriser for everything the engine draws. One device owns no global state,
// so several devices can live in one process. Window thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "opal3d/oddi.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace oddisw {

// Largest texture side; a power of two so that the loader's log2 stays exact.
constexpr uint32_t kMaxTextureSide = 2048;
constexpr uint32_t kMaxSurfaceSide = 8192;
constexpr uint32_t kLightSlots = 5;

class Texture;
using TextureSet = std::set<const Texture*>;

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
  const std::array<std::array<uint8_t, 256>, 3>& gammaTable() const { return gamma_; }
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
  std::array<std::array<uint8_t, 256>, 3> gamma_{};
  std::vector<uint32_t> converted_;
};

class Texture final : public OddiTexture {
 public:
  explicit Texture(std::shared_ptr<TextureSet> live) : live_(std::move(live)) { live_->insert(this); }
  void Release() override;
  uint32_t GetLastError() override { return lastError_; }
  int Create(uint32_t width, uint32_t height, uint32_t bits, uint32_t mipLevels, uint32_t alphaMode) override;
  uint32_t GetAlphaMode() override { return alphaMode_; }
  uint32_t GetPixelFormat() override { return format_; }
  uint32_t GetWidth() override { return levels_.empty() ? 0 : levels_[0].width; }
  uint32_t GetHeight() override { return levels_.empty() ? 0 : levels_[0].height; }
  uint32_t GetBitsPerPixel() override { return bits_; }
  uint32_t GetMipLevels() override { return static_cast<uint32_t>(levels_.size()); }
  void SetPalette(uint32_t count, const uint32_t* argb) override;
  void SetPaletteOption(int value) override { paletteOption_ = value; }
  void SetPaletteOptions(int, int) override {}
  void GetLockInfo(const OddiLockInfo** out) override { if (out) *out = &lockInfo_; }
  void* Lock(uint32_t level) override;
  void Unlock(uint32_t level) override;

  struct Level {
    uint32_t width = 0, height = 0, pitch = 0;
    std::vector<uint8_t> bytes;  // as the caller writes them
    std::vector<uint32_t> argb;  // decoded, what the rasteriser samples
    std::vector<uint16_t> rgb565;  // argb as the frame stores it undithered, for texels drawn unchanged
  };
  const std::vector<Level>& levels() const { return levels_; }

 private:
  ~Texture() = default;
  void Decode(Level& level);

  std::shared_ptr<TextureSet> live_;
  uint32_t lastError_ = kOddiTexOk;
  uint32_t format_ = 0, bits_ = 0, alphaMode_ = 0;
  int paletteOption_ = 0;
  std::vector<Level> levels_;
  std::array<uint32_t, 256> palette_{};
  OddiLockInfo lockInfo_{};
};

class Shader final : public OddiShader {
 public:
  void Release() override { delete this; }
  void SetTexture(OddiTexture* texture) override { texture_ = static_cast<Texture*>(texture); }
  void SetColour(uint32_t argb) override { colour_ = argb; }
  uint32_t* GetColour(uint32_t* out) override { if (out) *out = colour_; return out; }
  void SetShaderMode(uint32_t mode) override { mode_ = mode; }
  uint32_t GetShaderMode() override { return mode_; }
  void SetBlendFactors(uint32_t source, uint32_t dest) override;
  void GetBlendFactors(uint32_t* source, uint32_t* dest) override;
  void SetShaderSwitch(uint32_t on) override { switch_ = on; }
  uint32_t GetShaderSwitch() override { return switch_; }
  void SetShaderOption(uint32_t bit, uint32_t value) override;
  uint32_t GetShaderOption(uint32_t bit) override { return (options_ & bit) ? 1u : 0u; }

  Texture* texture_ = nullptr;
  uint32_t colour_ = 0xFFFFFFFF;
  uint32_t mode_ = 0;
  uint32_t source_ = kOddiBlendOne, dest_ = kOddiBlendZero;
  uint32_t switch_ = 0;
  uint32_t options_ = 0;

 private:
  ~Shader() = default;
};

// Option bits of a shader.
enum : uint32_t { kOptionClamp = 2, kOptionAlphaTest = 4, kOptionNoDepthWrite = 8 };

class Device final : public OddiDevice {
 public:
  explicit Device(uint32_t kind);
  void Release() override { delete this; }
  void GetInfo(const OddiDeviceInfo** out) override { if (out) *out = &info_; }
  int EnumDisplays(const OddiDisplayDesc** out) override;
  OddiDisplay* OpenDisplay(int index) override;
  OddiRenderContext* NewRenderContext(OddiDisplay* display) override;
  OddiTexture* NewTexture() override { return new Texture(live_); }
  OddiShader* NewShader() override { return new Shader(); }

  const std::vector<OddiMode>& modes() const { return modes_; }

 private:
  ~Device() = default;
  OddiDeviceInfo info_{};
  OddiDisplayDesc desc_{};
  std::vector<OddiMode> modes_;
  std::shared_ptr<TextureSet> live_ = std::make_shared<TextureSet>();
};

// The device kind named by GLACIER_ODDI_KIND: "4" gives 4, anything else 1.
uint32_t KindFromEnvironment();
// oddiCreate's work: version check, then a new device.
int Create(int version, int sub, OddiDevice** out);

// An ARGB colour in the frame's RGB565, rounded to nearest as the pixel pipeline
// writes an undithered colour.
uint16_t NearestRgb565(uint32_t argb);

// The built-in 8x8 font: eight row bytes per character 32..127, bit 7 leftmost.
const uint8_t* Glyph(unsigned char c);

}  // namespace oddisw
