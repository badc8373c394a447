#pragma once
// What every render driver shares: textures with their decoded levels, shaders,
// the RGB565 packing with its 4x4 ordered dither, the gamma table, the 8x8
// debug font and the scaled surface copy. Window thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "opal3d/oddi.h"

namespace oddicommon {

// Largest texture side; a power of two so that the loader's log2 stays exact.
constexpr uint32_t kMaxTextureSide = 2048;
constexpr uint32_t kMaxSurfaceSide = 8192;
constexpr uint32_t kLightSlots = 5;

class Texture;

// The live textures of one device, so a pointer from a console command or an
// art file is only trusted when it names one of them. `released` hears of each
// texture as it goes, so a driver can drop what it made for it.
class TextureSet {
 public:
  void insert(const Texture* t) { live_.insert(t); }
  void erase(const Texture* t) {
    live_.erase(t);
    if (released) released(t);
  }
  size_t count(const Texture* t) const { return live_.count(t); }
  std::function<void(const Texture*)> released;

 private:
  std::set<const Texture*> live_;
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
  void GetLockInfo(const OddiLockInfo** out) override {
    if (out) *out = &lockInfo_;
  }
  void* Lock(uint32_t level) override;
  void Unlock(uint32_t level) override;

  struct Level {
    uint32_t width = 0, height = 0, pitch = 0;
    std::vector<uint8_t> bytes;    // as the caller writes them
    std::vector<uint32_t> argb;    // decoded, what the drivers sample
    std::vector<uint16_t> rgb565;  // argb as the frame stores it undithered, for texels drawn unchanged
    uint64_t version = 0;          // raised at every decode, so a copy elsewhere knows it is stale
  };
  const std::vector<Level>& levels() const { return levels_; }
  // Raised whenever the level list is made anew (Create).
  uint64_t generation() const { return generation_; }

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
  uint64_t generation_ = 0;
};

class Shader final : public OddiShader {
 public:
  void Release() override { delete this; }
  void SetTexture(OddiTexture* texture) override { texture_ = static_cast<Texture*>(texture); }
  void SetColour(uint32_t argb) override { colour_ = argb; }
  uint32_t* GetColour(uint32_t* out) override {
    if (out) *out = colour_;
    return out;
  }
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

// The 4x4 ordered dither: a pixel's channel gets (entry + 0.5) / 16 before truncation.
constexpr uint8_t kDither[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// An ARGB colour in RGB565 with the dither bias of row (0..15 the dither entries,
// 16 rounding to nearest), as the pixel pipeline's last step writes it.
uint16_t Quantise(uint32_t argb, int row);
// An ARGB colour in the frame's RGB565, rounded to nearest as the pixel pipeline
// writes an undithered colour.
inline uint16_t NearestRgb565(uint32_t argb) { return Quantise(argb, 16); }

// Presenting gamma per channel, each clamped to 0.3..3.0 (NaN to 0.3), as a table
// from 8-bit channel to 8-bit channel. Null means 1.
using GammaTable = std::array<std::array<uint8_t, 256>, 3>;
void BuildGammaTable(const float* rgb, GammaTable* out, float* clamped = nullptr);

// The built-in 8x8 font: eight row bytes per character 32..127, bit 7 leftmost.
const uint8_t* Glyph(unsigned char c);

// Copies a clipped, nearest-scaled rectangle of an RGB565 picture into another
// (null rectangles mean the whole picture). False when nothing is copied.
bool StretchCopy565(const uint16_t* src, uint32_t srcWidth, uint32_t srcHeight, const OddiRect* srcRect, uint16_t* dst,
                    uint32_t dstWidth, uint32_t dstHeight, const OddiRect* dstRect);

// The modes of a driver's one display: the desktop's (when SDL video is up) and
// 640x480, 800x600 and 1024x768, each at 16 and 32 bits per pixel.
std::vector<OddiMode> DisplayModes();

// The format record of a 16-bit RGB565 surface of the given size.
OddiSurfaceDesc Rgb565Desc(uint32_t width, uint32_t height);

// What every driver's device shares: its information record (mip maps, no other
// capability), its one display's description with the modes above, and the shader
// factory. Making it opens no window and no context.
class DeviceBase : public OddiDevice {
 public:
  DeviceBase(const DeviceBase&) = delete;
  DeviceBase& operator=(const DeviceBase&) = delete;
  void GetInfo(const OddiDeviceInfo** out) override {
    if (out) *out = &info_;
  }
  int EnumDisplays(const OddiDisplayDesc** out) override {
    if (out) *out = &desc_;
    return 1;
  }
  OddiShader* NewShader() override { return new Shader(); }
  const std::vector<OddiMode>& modes() const { return modes_; }

 protected:
  DeviceBase(const char* name, uint32_t kind, bool hardware);
  ~DeviceBase() = default;
  uint32_t kind() const { return info_.kind; }

 private:
  OddiDeviceInfo info_{};
  OddiDisplayDesc desc_{};
  std::vector<OddiMode> modes_;  // desc_ points into it
};

// The body of a driver's one export: checks the interface version, then makes the
// device with make().
template <typename MakeDevice>
int CreateDevice(int version, int sub, OddiDevice** out, MakeDevice make) {
  if (!out) return kOddiCreateFailed;
  *out = nullptr;
  if (version != ODDI_VERSION || sub != ODDI_SUBVERSION) return kOddiCreateBadVersion;
  *out = make();
  return *out ? kOddiCreateOk : kOddiCreateFailed;
}

// Calls plot(x, y) for each lit pixel of a text in the 8x8 debug font with its top-left
// at (x, y), clipped to a width x height screen; characters advance 8 pixels.
template <typename Plot>
void ForEachTextPixel(const char* text, int32_t x, int32_t y, int64_t width, int64_t height, Plot plot) {
  int64_t penX = x;
  for (const char* t = text; *t; ++t, penX += 8) {
    if (penX >= width) break;
    const uint8_t* rows = Glyph(static_cast<unsigned char>(*t));
    for (int r = 0; r < 8; ++r) {
      const int64_t py = int64_t(y) + r;
      if (py < 0 || py >= height) continue;
      for (int b = 0; b < 8; ++b) {
        const int64_t px = penX + b;
        if (px >= 0 && px < width && (rows[r] & (0x80 >> b))) plot(px, py);
      }
    }
  }
}

}  // namespace oddicommon
