// The default art drawn by the software driver: skipped until oddi/oddisftr.so exists.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "opal3d/art_file.h"
#include "opal3d/inventory.h"
#include "opal3d/material.h"
#include "opal3d/render_state.h"
#include "platform/driver_library.h"
#include "platform/log.h"
#include "platform/mapped_file.h"

using namespace opal3d;

// Draws the material over the whole screen, then counts pixels by their red value to see that both
// checker colours arrived.
TEST(SoftwareDriver, DefaultMaterialShowsBothCheckerColours) {
  if (!std::filesystem::exists(platform::DriverLibrary::PathFor("oddisftr")))
    GTEST_SKIP() << "the software render driver is not built";
  platform::SetLogQuiet(true);
  tDisplayParams params;
  params.driver = "oddisftr";
  params.setup = OddiDisplaySetup{320, 240, 16, 1, 2, 3, 0, 0};
  InitRenderDriver(params);
  ASSERT_TRUE(IsRenderDriverReady());
  InitInventory();
  // Declared ahead of the load because the loaders read straight from the mapped view, which must
  // stay open until LoadArtFile returns.
  platform::MappedFile file;
  const uint8_t* view = file.Open(std::string(GLACIER_DATA_DIR) + "/art/default.o3d");
  ASSERT_NE(view, nullptr);
  tTextureLoader textures;
  tMaterialLoader materials;
  tInventoryLoader* list[] = {&textures, &materials, nullptr};
  ASSERT_EQ(LoadArtFile(list, view, static_cast<uint32_t>(file.Size()), 0), 0u);
  auto* material = static_cast<tMaterial*>(g_Inventory.Find(INVMAT, NameToUid("default")));
  ASSERT_NE(material, nullptr);
  ASSERT_NE(material->GetTexture(), nullptr);

  OddiRenderContext* rc = GetRenderContext();
  const float w = static_cast<float>(GetScreenWidth()), h = static_cast<float>(GetScreenHeight());
  // A full-screen pre-transformed quad as two triangles, uv 0..1 across it.
  const OddiTLVertex v[6] = {
      {0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0, 1}, {w, 0, 0.5f, 1, 0xFFFFFFFF, 0, 1, 1}, {w, h, 0.5f, 1, 0xFFFFFFFF, 0, 1, 0},
      {0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0, 1}, {w, h, 0.5f, 1, 0xFFFFFFFF, 0, 1, 0}, {0, h, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
  };
  // With culling off, the winding of the two triangles does not matter.
  rc->SetCullMode(kOddiCullNone);
  BeginFrame();
  rc->BeginScene();
  rc->DrawTLPolygon(material->GetShader(), v, 3);
  rc->DrawTLPolygon(material->GetShader(), v + 3, 3);
  rc->EndScene();
  // Ending with 0 goes with reading the draw surface below; the skeleton drawing test ends with 1
  // and reads the front surface instead.
  EndFrame(0);

  OddiSurface* surface = GetRenderDisplay()->GetDrawSurface();
  ASSERT_NE(surface, nullptr);
  OddiSurfaceDesc desc{};
  surface->GetDesc(&desc);
  auto* pixels = static_cast<const uint8_t*>(surface->Lock());
  ASSERT_NE(pixels, nullptr);
  int light = 0, dark = 0;
  for (uint32_t y = 0; y < desc.height; ++y) {
    for (uint32_t x = 0; x < desc.width; ++x) {
      uint32_t r = 0;
      if (desc.bitsPerPixel == 16) {
        uint16_t p;
        std::memcpy(&p, pixels + y * desc.pitch + x * 2, 2);
        // Five bits of red widened to eight by a shift, so the values are multiples of 8. The
        // light range 0xB0 to 0xD0 takes in the five-bit values 22 to 26, and the dark range 6 to
        // 10.
        r = (p >> 11) << 3;
      } else {
        r = pixels[y * desc.pitch + x * 4 + 2];
      }
      light += r >= 0xB0 && r <= 0xD0;
      dark += r >= 0x30 && r <= 0x50;
    }
  }
  surface->Unlock();
  // Each colour must fill more than a quarter of the surface, which is 19200 pixels at 320 x 240.
  // This leaves room for pixels that fall in neither range.
  EXPECT_GT(light, static_cast<int>(desc.width * desc.height / 4));
  EXPECT_GT(dark, static_cast<int>(desc.width * desc.height / 4));
  // The textures hold driver objects, so they go before the driver does.
  g_Inventory.RemoveDynamicSections();
  ShutdownRenderDriver();
  platform::SetLogQuiet(false);
}
