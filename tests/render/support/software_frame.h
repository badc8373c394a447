#pragma once
// The software driver's last presented frame as an RGB picture, and colour probes over
// it, for the tests that look at what the driver drew.
#include <cfenv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "opal3d/inventory.h"
#include "opal3d/render_state.h"
#include "opal3d/screen2d.h"
#include "platform/log.h"
#include "render/renderer_state.h"
#include "support/frame_compare.h"

namespace render_test {

// The software driver opened at a test's frame size, in the state the window thread
// draws in (floats round toward zero, software rendering on, an empty inventory), and
// every global it touched given back by Close.
class SoftwareDriver {
 public:
  // The render context, or null when the driver did not open.
  OddiRenderContext* Open(int width, int height) {
    platform::SetLogQuiet(true);
    rounding_ = std::fegetround();
    std::fesetround(FE_TOWARDZERO);
    saved_ = render::GetRendererState();
    opal3d::tDisplayParams params;
    params.driver = "oddisftr";
    params.setup = OddiDisplaySetup{static_cast<uint32_t>(width), static_cast<uint32_t>(height), 16, 1, 2, 3, 0, 0};
    opal3d::InitRenderDriver(params);
    opal3d::InitInventory();
    opal3d::ResetScreenState2D();
    render::GetRendererState().software_rendering = 1;
    return opal3d::GetRenderContext();
  }
  // Call after everything drawn with the driver has gone.
  void Close() {
    opal3d::SetCurrentViewport(nullptr);
    opal3d::ResetScreenState2D();
    opal3d::g_Inventory.RemoveDynamicSections();
    opal3d::ShutdownRenderDriver();
    render::GetRendererState() = saved_;
    std::fesetround(rounding_);
    platform::SetLogQuiet(false);
  }

 private:
  int rounding_ = 0;
  render::RendererState saved_;
};

// The front surface (5-6-5, top line first) widened to 8 bits a channel.
inline test_support::RgbImage CaptureFrontSurface(int width, int height) {
  OddiSurface* surface = opal3d::GetRenderDisplay()->GetFrontSurface();
  OddiSurfaceDesc desc{};
  surface->GetDesc(&desc);
  test_support::RgbImage image(width, height);
  const auto* p = static_cast<const uint8_t*>(surface->Lock());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint16_t v;
      std::memcpy(&v, p + y * desc.pitch + x * 2, 2);
      uint8_t* o = image.At(x, y);
      o[0] = static_cast<uint8_t>((v >> 11) * 255 / 31);
      o[1] = static_cast<uint8_t>(((v >> 5) & 63) * 255 / 63);
      o[2] = static_cast<uint8_t>((v & 31) * 255 / 31);
    }
  surface->Unlock();
  return image;
}

// Whether a pixel is within 24 per channel of an ARGB colour.
inline bool NearColour(const test_support::RgbImage& image, int x, int y, uint32_t argb) {
  const uint8_t* p = image.At(x, y);
  const int rgb[3] = {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
                      static_cast<int>(argb & 0xFF)};
  for (int k = 0; k < 3; ++k)
    if (std::abs(p[k] - rgb[k]) > 24) return false;
  return true;
}

// How many pixels of a rectangle are near a colour.
inline int CountNear(const test_support::RgbImage& image, int x0, int y0, int x1, int y1, uint32_t argb) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += NearColour(image, x, y, argb);
  return n;
}

}  // namespace render_test
