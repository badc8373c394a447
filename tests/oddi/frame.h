#pragma once
// A 64x48 off-screen frame of a render driver, with helpers to draw through the
// render context and read back presented pixels through the front surface's
// format record. Only the driver interface is used.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "opal3d/oddi.h"
#include "support/ppm.h"

namespace oddi_test {

struct Rgb {
  int r, g, b;
};

class Frame {
 public:
  static constexpr uint32_t kWidth = 64, kHeight = 48;
  // Takes over the device: opens display 0 off-screen at 64x48 and makes a context
  // (rc stays null when the driver can make none).
  explicit Frame(OddiDevice* device);
  ~Frame();
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  OddiDevice* device = nullptr;
  OddiDisplay* display = nullptr;
  OddiRenderContext* rc = nullptr;
  uint32_t kind = 0;

  // A shader owned by the frame with colour argb, blend (1,0) and no texture.
  OddiShader* Shader(uint32_t argb = 0xFFFFFFFF);
  // A 32-bit texture owned by the frame; texels row 0 first (v = 0), level 0 only.
  OddiTexture* Texture32(uint32_t w, uint32_t h, const std::vector<uint32_t>& texels, uint32_t mips = 1);
  // A 16-bit texture of the given alpha mode owned by the frame; texels row 0 first.
  OddiTexture* Texture16(uint32_t w, uint32_t h, uint32_t alphaMode, const std::vector<uint16_t>& texels);
  // Clears the frame to black with depth 1 through the clears state.
  void Clear(uint32_t argb = 0xFF000000);
  // An indexed quad in view space at depth z covering [x0,x1] x [y0,y1] (x right, y down).
  void ViewQuad(OddiShader* s, float x0, float y0, float x1, float y1, float z);
  // A screen-space quad in pixels.
  void ScreenQuad(OddiShader* s, float x0, float y0, float x1, float y1, float z, const uint32_t* colours = nullptr);
  // Presents and reads the front surface pixel as 8-bit channels.
  void Present();
  Rgb At(int x, int y) const;
  uint16_t Raw(int x, int y) const;
  // The whole front surface as 8-bit RGB.
  test_support::RgbImage Capture() const;

 private:
  std::vector<OddiShader*> shaders_;
  std::vector<OddiTexture*> textures_;
  std::vector<float> positions_, uvs_;
  std::vector<uint32_t> indices_;
};

// A pixel within `tolerance` of (r, g, b) per 8-bit channel.
::testing::AssertionResult Near(const Rgb& got, int r, int g, int b, int tolerance = 9);

}  // namespace oddi_test
