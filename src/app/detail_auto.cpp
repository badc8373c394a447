#include "app/detail_auto.h"

#include <chrono>

#include "app/display_setup.h"
#include "app/settings.h"
#include "core/cpu_info.h"
#include "platform/log.h"

namespace app {

namespace {

using Handler = void (*)(int, core::GameSetup&);

enum class Index { kClock, kMemory };

struct DetailRow {
  Handler apply;
  Index index;
  int values[4];
};

// In the order the values are applied.
constexpr DetailRow kSoftwareTable[] = {
    {SetStadiumDetail, Index::kClock, {0, 1, 1, 2}}, {SetTextureDetail, Index::kClock, {0, 0, 1, 1}},
    {SetShadowDetail, Index::kClock, {0, 1, 1, 1}},  {SetPlayerDetail, Index::kClock, {0, 0, 1, 1}},
    {SetIceTexture, Index::kClock, {0, 0, 1, 1}},
};
constexpr DetailRow kHardwareTable[] = {
    {SetStadiumDetail, Index::kMemory, {1, 2, 2}},  {SetTextureDetail, Index::kMemory, {0, 1, 2}},
    {SetIceTexture, Index::kMemory, {0, 1, 1}},     {SetShadowDetail, Index::kClock, {0, 1, 2, 3}},
    {SetPlayerDetail, Index::kClock, {0, 1, 1, 1}},
};
constexpr DetailRow kOpenGLTable[] = {
    {SetStadiumDetail, Index::kClock, {0, 1, 2, 2}}, {SetTextureDetail, Index::kClock, {0, 1, 1, 1}},
    {SetShadowDetail, Index::kClock, {0, 1, 2, 3}},  {SetPlayerDetail, Index::kClock, {0, 0, 1, 1}},
    {SetIceTexture, Index::kClock, {0, 0, 1, 1}},
};

constexpr uint32_t kSlowMhz = 170;
constexpr uint32_t kVendorRendition = 0x1163;

template <std::size_t N>
void Apply(const DetailRow (&table)[N], int clock_band, int memory_band, core::GameSetup& setup) {
  for (const DetailRow& row : table)
    row.apply(row.values[row.index == Index::kClock ? clock_band : memory_band], setup);
}

// The clock-band tables with the slow machine's mode choice.
template <std::size_t N>
void ConfigureByClock(const DetailRow (&table)[N], core::GameSetup& setup, DisplaySetup& display,
                      const ClockSource& clock) {
  const uint32_t mhz = clock();
  if (mhz < kSlowMhz) display.SelectMode(0, 0);
  Apply(table, ProcessorBand(mhz), 0, setup);
}

}  // namespace

uint32_t MeasuredMhz() {
  const auto start = std::chrono::steady_clock::now();
  uint32_t mhz = 0;
  int32_t cls = 0;
  core::CpuInfo(&mhz, &cls);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  platform::LogF("Processor: class %d, %u MHz (measured in %lld ms)", static_cast<int>(cls), mhz,
                 static_cast<long long>(ms.count()));
  return mhz;
}

int ProcessorBand(uint32_t mhz) {
  if (mhz < 170) return 0;
  if (mhz < 236) return 1;
  if (mhz < 305) return 2;
  return 3;
}

int MemoryBand(const DisplayDevice& device) {
  int m;
  if (device.device_class == kClassHardwarePrimary)
    m = device.video_memory < 5'000'000 ? 0 : device.video_memory < 9'000'000 ? 1 : 2;
  else
    m = device.texture_memory < 3'000'000 ? 0 : 1;
  if (m == 0 && device.agp_textures) m = 1;
  if (device.pci_vendor_id == kVendorRendition && m > 0) --m;
  return m;
}

void AutoConfigureSoftware(const DisplayDevice& /*device*/, core::GameSetup& setup, DisplaySetup& display,
                           const ClockSource& clock) {
  ConfigureByClock(kSoftwareTable, setup, display, clock);
}

void AutoConfigureOpenGL(const DisplayDevice& /*device*/, core::GameSetup& setup, DisplaySetup& display,
                         const ClockSource& clock) {
  ConfigureByClock(kOpenGLTable, setup, display, clock);
}

void AutoConfigureHardware(const DisplayDevice& device, core::GameSetup& setup, const ClockSource& clock) {
  Apply(kHardwareTable, ProcessorBand(clock()), MemoryBand(device), setup);
}

void AutoConfigureDetail(const DisplayDevice& device, core::GameSetup& setup, DisplaySetup& display,
                         const ClockSource& clock) {
  switch (device.device_class) {
    case kClassSoftware:
      AutoConfigureSoftware(device, setup, display, clock);
      break;
    case kClassHardwarePrimary:
    case kClassHardwareSecondary:
      AutoConfigureHardware(device, setup, clock);
      break;
    case kClassOpenGL:
      AutoConfigureOpenGL(device, setup, display, clock);
      break;
    default:
      break;
  }
}

}  // namespace app
