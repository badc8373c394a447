/*
 * Holds the single shared renderer state and fills in the parts that come from the processor and
 * the started driver; the render clock and the jumbotron's texture converter live here too.
 */
#include "render/renderer_state.h"

#include <cstring>

#include "core/clock.h"
#include "core/cpu_info.h"
#include "opal3d/oddi.h"
#include "opal3d/render_state.h"
#include "opal3d/texture.h"
#include "platform/log.h"

namespace render {

RendererState& GetRendererState() {
  static RendererState state;
  return state;
}

void RecordProcessorFeatures() {
  GetRendererState().processor_features =
      (core::CpuFeatures::HasMmx() ? kCpuMmx : 0u) | (core::CpuFeatures::Has3DNow() ? kCpu3DNow : 0u);
}

void RecordRenderDevice() {
  const OddiDeviceInfo* info = nullptr;
  if (opal3d::IsRenderDriverReady()) opal3d::GetDeviceInfo(&info);
  // Without a ready driver the earlier values stay as they were.
  if (!info) return;
  RendererState& state = GetRendererState();
  state.driver_capabilities = info->caps;
  state.software_rendering = (info->kind == kOddiKindSoftware || info->kind == kOddiKindSoftware2) ? 1 : 0;
  platform::LogF("Renderer: %.*s, kind %u, capabilities 0x%X, software rendering %d",
                 static_cast<int>(strnlen(info->name, sizeof info->name)), info->name, info->kind, info->caps,
                 state.software_rendering);
}

// Wraps after about 49.7 days (2^32 ms); unsigned subtraction of two readings still gives the
// right gap across one wrap.
uint32_t RenderClockNow() { return static_cast<uint32_t>(core::MsClock::Now()); }

opal3d::tImageConverter& GetJumbotronConverter() {
  static opal3d::tImageConverter converter;
  return converter;
}

}  // namespace render
