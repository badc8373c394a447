#pragma once
// Draws loaded art on the software render driver off-screen (64 x 48, 16 bits) and
// reads pixels back; also projects points the way the driver does, so a test can
// find where a vertex lands.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "opal3d/art_file.h"
#include "opal3d/inventory.h"
#include "opal3d/matrix.h"
#include "opal3d/render_state.h"
#include "platform/driver_library.h"
#include "platform/log.h"

class SoftwareView {
 public:
  static constexpr int kWidth = 64, kHeight = 48;

  static bool Available() { return std::filesystem::exists(platform::DriverLibrary::PathFor("oddisftr")); }

  SoftwareView() {
    rounding_ = std::fegetround();
    std::fesetround(FE_TOWARDZERO);
    platform::SetLogQuiet(true);
    opal3d::tDisplayParams params;
    params.driver = "oddisftr";
    params.setup = OddiDisplaySetup{kWidth, kHeight, 16, 1, 2, 3, 0, 0};
    opal3d::InitRenderDriver(params);
    opal3d::InitInventory();
    OddiRenderContext* rc = opal3d::GetRenderContext();
    if (!rc) return;
    rc->SetFieldOfView(2.0f, 2.0f);
    rc->SetNearPlane(0.5f);
    rc->SetFarPlane(100.0f);
    rc->SetViewport(0, 0, 1, 1);
    rc->SetCullMode(kOddiCullNormal);
    rc->EnableState(kOddiStateClears, 1);  // each frame starts black
  }
  ~SoftwareView() {
    opal3d::g_Inventory.RemoveDynamicSections();
    opal3d::ShutdownRenderDriver();
    platform::SetLogQuiet(false);
    std::fesetround(rounding_);
  }
  SoftwareView(const SoftwareView&) = delete;
  SoftwareView& operator=(const SoftwareView&) = delete;

  bool Ready() const { return opal3d::IsRenderDriverReady(); }

  uint32_t Load(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> copy = bytes;
    return opal3d::LoadArtFile(opal3d::DefaultLoaderList(), copy.data(), static_cast<uint32_t>(copy.size()), 0);
  }

  // Draws with the world matrix set to `world`, then keeps the frame's pixels.
  void Draw(const opal3d::Matrix& world, const std::function<void()>& draw) {
    opal3d::LoadMatrix(world);
    opal3d::BeginFrame();
    opal3d::GetRenderContext()->BeginScene();
    draw();
    opal3d::GetRenderContext()->EndScene();
    opal3d::EndFrame(1);
    OddiSurface* surface = opal3d::GetRenderDisplay()->GetFrontSurface();
    OddiSurfaceDesc desc{};
    surface->GetDesc(&desc);
    const auto* p = static_cast<const uint8_t*>(surface->Lock());
    pixels_.assign(static_cast<size_t>(kWidth) * kHeight, 0);
    for (int y = 0; y < kHeight; ++y) std::memcpy(&pixels_[static_cast<size_t>(y) * kWidth], p + y * desc.pitch, kWidth * 2);
    surface->Unlock();
  }

  // The pixel's 5-6-5 channels scaled to 0..31.
  struct Rgb {
    int r, g, b;
  };
  Rgb At(int x, int y) const {
    const uint16_t p = pixels_[static_cast<size_t>(y) * kWidth + x];
    return Rgb{p >> 11, ((p >> 5) & 63) >> 1, p & 31};
  }

  // Where a model-space point lands under `world` (view x right, y down, z forward).
  static std::pair<float, float> Project(const opal3d::Matrix& world, float x, float y, float z) {
    opal3d::Vec3 v;
    opal3d::TransformPoint(opal3d::Vec3{x, y, z}, world, &v);
    return {v.x / v.z * kWidth / 2 + kWidth / 2.0f, v.y / v.z * kHeight / 2 + kHeight / 2.0f};
  }

 private:
  int rounding_ = 0;
  std::vector<uint16_t> pixels_;
};
