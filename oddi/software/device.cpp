// The device: its kind (from GLACIER_ODDI_KIND) and the factories of displays,
// contexts and textures.
#include <cstdlib>
#include <cstring>
#include <new>

#include "software/context.h"
#include "software/driver.h"

namespace oddisw {

uint32_t KindFromEnvironment() {
  const char* value = std::getenv("GLACIER_ODDI_KIND");
  // The whole string must match, so "04" or "4 " still gives the software kind.
  if (value && std::strcmp(value, "4") == 0) return kOddiKindOther;
  return kOddiKindSoftware;
}

int Create(int version, int sub, OddiDevice** out) {
  return oddicommon::CreateDevice(version, sub, out, [] { return new (std::nothrow) Device(KindFromEnvironment()); });
}

Device::Device(uint32_t kind) : DeviceBase("Software rasteriser", kind, false) {}

OddiDisplay* Device::OpenDisplay(int index) { return index == 0 ? new (std::nothrow) Display() : nullptr; }

OddiRenderContext* Device::NewRenderContext(OddiDisplay* display) {
  if (!display) return nullptr;
  // The context and the device's textures share one live set, which the shared pointer keeps alive
  // even if the device is released first. The context holds the display as a plain pointer, so the
  // display must outlive it.
  return new (std::nothrow) Context(static_cast<Display*>(display), kind(), live_);
}

}  // namespace oddisw
