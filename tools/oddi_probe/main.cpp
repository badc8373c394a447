// oddi_probe <driver>: loads the driver from the oddi/ folder beside this program
// and prints its kind, capabilities, displays and modes.
#include <cstdio>
#include <cstring>

#include "opal3d/oddi.h"
#include "platform/driver_library.h"

namespace {
constexpr const char* kUsage = "usage: oddi_probe <driver name, e.g. oddisftr>\n";
}  // namespace

// Exit codes: 0 after a report or the help text, 1 when the driver does not load or start, 2 for
// wrong arguments.
int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 2 || argv[1][0] == '-') {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Declared before the device, so it outlives the Release at the end of main; the device's code
  // comes from this library.
  platform::DriverLibrary library;
  if (!library.Open(argv[1])) {
    std::fprintf(stderr, "oddi_probe: cannot load %s: %s\n", argv[1], library.LastError().c_str());
    return 1;
  }
  auto create = reinterpret_cast<OddiCreateFn>(library.Symbol("oddiCreate"));
  OddiDevice* device = nullptr;
  // A driver without the entry point is treated like one that refused, with the same message and
  // kOddiCreateFailed as the code.
  const int result = create ? create(ODDI_VERSION, ODDI_SUBVERSION, &device) : kOddiCreateFailed;
  if (result != kOddiCreateOk || !device) {
    std::fprintf(stderr, "oddi_probe: %s refused to start (code %d)\n", argv[1], result);
    return 1;
  }
  const OddiDeviceInfo* info = nullptr;
  device->GetInfo(&info);
  if (info) {
    // The precision stops at the size of the field, so a name that fills it without a closing zero
    // still prints correctly.
    std::printf("driver: %.*s (version %u.%u)\n", int(sizeof info->name), info->name, info->version,
                info->subVersion);
    std::printf("kind: %u\ncapabilities: 0x%X\n", info->kind, info->caps);
  }
  const OddiDisplayDesc* displays = nullptr;
  const int count = device->EnumDisplays(&displays);
  // A null list prints nothing, whatever the count says.
  for (int i = 0; displays && i < count; ++i) {
    const OddiDisplayDesc& d = displays[i];
    std::printf("display %d: %.*s (primary word %u, %u modes)\n", i, int(sizeof d.name), d.name, d.primary,
                d.modeCount);
    for (uint32_t m = 0; d.modes && m < d.modeCount; ++m)
      std::printf("  %ux%u %u bpp\n", d.modes[m].width, d.modes[m].height, d.modes[m].bitsPerPixel);
  }
  device->Release();
  return 0;
}
