// The device: its information record, the display description with its modes,
// and the factories of displays, contexts, textures and shaders.
#include <SDL.h>

#include <algorithm>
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

  // The desktop's real modes when the shell has started SDL video, plus the
  // three classic sizes; each offered at 16 and 32 bits per pixel.
  std::vector<std::pair<uint32_t, uint32_t>> sizes = {{640, 480}, {800, 600}, {1024, 768}};
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    int n = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < n; ++i) {
      SDL_DisplayMode mode;
      if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w > 0 && mode.h > 0)
        sizes.emplace_back(static_cast<uint32_t>(mode.w), static_cast<uint32_t>(mode.h));
    }
  }
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  for (auto [w, h] : sizes) {
    modes_.push_back(OddiMode{0, w, h, 16});
    modes_.push_back(OddiMode{0, w, h, 32});
  }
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

void Shader::SetBlendFactors(uint32_t source, uint32_t dest) {
  if (source > kOddiBlendSrcAlphaSat || dest > kOddiBlendSrcAlphaSat) return;
  source_ = source;
  dest_ = dest;
}

void Shader::GetBlendFactors(uint32_t* source, uint32_t* dest) {
  if (source) *source = source_;
  if (dest) *dest = dest_;
}

void Shader::SetShaderOption(uint32_t bit, uint32_t value) {
  if (value) options_ |= bit;
  else options_ &= ~bit;
}

}  // namespace oddisw
