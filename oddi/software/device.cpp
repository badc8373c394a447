// The device: its information record, the display description with its modes,
// and the factories of displays, contexts, textures and shaders.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "software/context.h"
#include "software/driver.h"

namespace oddisw {

uint32_t KindFromEnvironment() {
  const char* value = std::getenv("GLACIER_ODDI_KIND");
  if (value && std::strcmp(value, "4") == 0) return kOddiKindOther;
  return kOddiKindSoftware;
}

int Create(int version, int sub, OddiDevice** out) {
  if (!out) return kOddiCreateFailed;
  *out = nullptr;
  if (version != ODDI_VERSION || sub != ODDI_SUBVERSION) return kOddiCreateBadVersion;
  *out = new (std::nothrow) Device(KindFromEnvironment());
  return *out ? kOddiCreateOk : kOddiCreateFailed;
}

Device::Device(uint32_t kind) {
  info_.version = ODDI_VERSION;
  info_.subVersion = ODDI_SUBVERSION;
  std::snprintf(info_.name, sizeof info_.name, "%s", "Software rasteriser");
  info_.kind = kind;
  info_.caps = kOddiCapMipMaps;

  modes_ = oddicommon::DisplayModes();
  desc_.id = 0;
  std::snprintf(desc_.name, sizeof desc_.name, "%s", "Software rasteriser");
  desc_.primary = 1;
  desc_.hardware = 0;
  desc_.modeCount = static_cast<uint32_t>(modes_.size());
  desc_.modes = modes_.data();
}

int Device::EnumDisplays(const OddiDisplayDesc** out) {
  if (out) *out = &desc_;
  return 1;
}

OddiDisplay* Device::OpenDisplay(int index) { return index == 0 ? new (std::nothrow) Display() : nullptr; }

OddiRenderContext* Device::NewRenderContext(OddiDisplay* display) {
  if (!display) return nullptr;
  return new (std::nothrow) Context(static_cast<Display*>(display), info_.kind, live_);
}

}  // namespace oddisw
