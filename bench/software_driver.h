// The software render driver opened off-screen at a size, 16 bits, for the benchmarks that
// draw or load art, and shut again (with the inventory's loaded sections) when this goes.
#pragma once

#include <cstdint>

#include "opal3d/inventory.h"
#include "opal3d/render_state.h"
#include "opal3d/screen2d.h"
#include "platform/log.h"
#include "software/driver.h"

namespace bench {

class SoftwareDriver {
 public:
  SoftwareDriver(std::uint32_t width, std::uint32_t height) {
    platform::SetLogQuiet(true);
    OddiDevice* device = nullptr;
    oddisw::Create(ODDI_VERSION, ODDI_SUBVERSION, &device);
    opal3d::tDisplayParams params;
    params.setup = OddiDisplaySetup{width, height, 16, 1, 0, 0, 0, 0};
    opal3d::InitRenderDriverWith(device, params);
    opal3d::InitInventory();
  }
  ~SoftwareDriver() {
    opal3d::ResetScreenState2D();
    opal3d::g_Inventory.RemoveDynamicSections();
    opal3d::ShutdownRenderDriver();
    platform::SetLogQuiet(false);
  }
  SoftwareDriver(const SoftwareDriver&) = delete;
  SoftwareDriver& operator=(const SoftwareDriver&) = delete;
  bool open() const { return opal3d::GetRenderContext() != nullptr && opal3d::GetRenderDisplay() != nullptr; }
};

}  // namespace bench
