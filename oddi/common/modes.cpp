// The modes a driver's display offers.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "common/common.h"

namespace oddicommon {

std::vector<OddiMode> DisplayModes() {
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
  std::vector<OddiMode> modes;
  for (auto [w, h] : sizes) {
    modes.push_back(OddiMode{0, w, h, 16});
    modes.push_back(OddiMode{0, w, h, 32});
  }
  return modes;
}

DeviceBase::DeviceBase(const char* name, uint32_t kind, bool hardware) : modes_(DisplayModes()) {
  info_.version = ODDI_VERSION;
  info_.subVersion = ODDI_SUBVERSION;
  std::snprintf(info_.name, sizeof info_.name, "%s", name);
  info_.kind = kind;
  info_.caps = kOddiCapMipMaps;
  desc_.id = 0;
  std::snprintf(desc_.name, sizeof desc_.name, "%s", name);
  desc_.primary = 1;
  desc_.hardware = hardware ? 1 : 0;
  desc_.modeCount = static_cast<uint32_t>(modes_.size());
  desc_.modes = modes_.data();
}

}  // namespace oddicommon
