/*
 * Turns the machine's clock and memory into five detail levels and applies them. ChooseDetail
 * reads the clock, converts clock and memory to bands and looks each value up in the table of the
 * device's class. ApplyChoice then walks the same table again and hands each value to its row's
 * handler, so both steps must see the same device class. The AutoConfigure functions differ in the
 * class they force on the device record before these two steps.
 */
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

// One setting: its handler, the DetailChoice field that carries its value, and which band picks
// the column. Memory rows fill three columns, which is enough because MemoryBand ends at 2.
struct DetailRow {
  Handler apply;
  int DetailChoice::*field;
  Index index;
  int values[4];
};

// In the order the values are applied.
constexpr DetailRow kSoftwareTable[] = {
    {SetStadiumDetail, &DetailChoice::stadium, Index::kClock, {0, 1, 1, 2}},
    {SetTextureDetail, &DetailChoice::texture, Index::kClock, {0, 0, 1, 1}},
    {SetShadowDetail, &DetailChoice::shadow, Index::kClock, {0, 1, 1, 1}},
    {SetPlayerDetail, &DetailChoice::player, Index::kClock, {0, 0, 1, 1}},
    {SetIceTexture, &DetailChoice::ice, Index::kClock, {0, 0, 1, 1}},
};
constexpr DetailRow kHardwareTable[] = {
    {SetStadiumDetail, &DetailChoice::stadium, Index::kMemory, {1, 2, 2}},
    {SetTextureDetail, &DetailChoice::texture, Index::kMemory, {0, 1, 2}},
    {SetIceTexture, &DetailChoice::ice, Index::kMemory, {0, 1, 1}},
    {SetShadowDetail, &DetailChoice::shadow, Index::kClock, {0, 1, 2, 3}},
    {SetPlayerDetail, &DetailChoice::player, Index::kClock, {0, 1, 1, 1}},
};
constexpr DetailRow kOpenGLTable[] = {
    {SetStadiumDetail, &DetailChoice::stadium, Index::kClock, {0, 1, 2, 2}},
    {SetTextureDetail, &DetailChoice::texture, Index::kClock, {0, 1, 1, 1}},
    {SetShadowDetail, &DetailChoice::shadow, Index::kClock, {0, 1, 2, 3}},
    {SetPlayerDetail, &DetailChoice::player, Index::kClock, {0, 0, 1, 1}},
    {SetIceTexture, &DetailChoice::ice, Index::kClock, {0, 0, 1, 1}},
};

constexpr uint32_t kSlowMhz = 170;
constexpr uint32_t kVendorRendition = 0x1163;

// With a 200 MHz clock (band 1) and memory band 2, the hardware table gives stadium 2, texture 2,
// ice 1, shadow 1 and player 1.
template <std::size_t N>
void Choose(const DetailRow (&table)[N], int clock_band, int memory_band, DetailChoice& choice) {
  for (const DetailRow& row : table)
    choice.*row.field = row.values[row.index == Index::kClock ? clock_band : memory_band];
}

// The table a device class takes its values from and applies them in; null for none.
template <typename F>
void WithTable(int device_class, F&& f) {
  switch (device_class) {
    case kClassSoftware:
      f(kSoftwareTable);
      break;
    case kClassHardwarePrimary:
    case kClassHardwareSecondary:
      f(kHardwareTable);
      break;
    case kClassOpenGL:
      f(kOpenGLTable);
      break;
    default:
      break;
  }
}

// The choice through the settings handlers, in the table's order, then the slow
// machine's mode.
void ApplyChoice(const DisplayDevice& device, const DetailChoice& choice, core::GameSetup& setup,
                 DisplaySetup* display) {
  // SelectMode works on the device selected in `display`, not on the `device` passed here;
  // position 0 of list 0 is its first mode.
  if (choice.first_mode && display) display->SelectMode(0, 0);
  WithTable(device.device_class, [&](const auto& table) {
    for (const DetailRow& row : table) row.apply(choice.*row.field, setup);
  });
}

}  // namespace

uint32_t MeasuredMhz() {
  const auto start = std::chrono::steady_clock::now();
  // If CpuInfo left this at 0, the machine would fall in band 0 and count as slow.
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

// A primary device is graded by video memory in three steps, others by texture memory in two. The
// order of the corrections matters: AGP textures first lift band 0 to 1, then the vendor check
// takes one off, so a device subject to both ends at 0 again.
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

DetailChoice ChooseDetail(const DisplayDevice& device, const ClockSource& clock) {
  DetailChoice choice;
  const int cls = device.device_class;
  // An unknown class returns before the clock is read, which spares the measurement, and keeps the
  // default values.
  if (cls != kClassSoftware && cls != kClassHardwarePrimary && cls != kClassHardwareSecondary && cls != kClassOpenGL)
    return choice;
  const uint32_t mhz = clock();
  const bool hardware = cls == kClassHardwarePrimary || cls == kClassHardwareSecondary;
  // The limit equals the top of clock band 0, so the first mode is asked for exactly when a
  // software or OpenGL device sits in that band.
  choice.first_mode = !hardware && mhz < kSlowMhz;
  WithTable(cls, [&](const auto& table) { Choose(table, ProcessorBand(mhz), hardware ? MemoryBand(device) : 0, choice); });
  return choice;
}

void AutoConfigureSoftware(const DisplayDevice& device, core::GameSetup& setup, DisplaySetup& display,
                           const ClockSource& clock) {
  // The class is changed on a copy, so the caller's record stays as it was.
  DisplayDevice as_software = device;
  as_software.device_class = kClassSoftware;
  ApplyChoice(as_software, ChooseDetail(as_software, clock), setup, &display);
}

void AutoConfigureOpenGL(const DisplayDevice& device, core::GameSetup& setup, DisplaySetup& display,
                         const ClockSource& clock) {
  DisplayDevice as_opengl = device;
  as_opengl.device_class = kClassOpenGL;
  ApplyChoice(as_opengl, ChooseDetail(as_opengl, clock), setup, &display);
}

void AutoConfigureHardware(const DisplayDevice& device, core::GameSetup& setup, const ClockSource& clock) {
  DisplayDevice as_hardware = device;
  // A secondary device keeps its class because MemoryBand grades it by texture memory; any other
  // class is handled as primary.
  if (as_hardware.device_class != kClassHardwareSecondary) as_hardware.device_class = kClassHardwarePrimary;
  // No display is needed, since first_mode stays false for hardware classes.
  ApplyChoice(as_hardware, ChooseDetail(as_hardware, clock), setup, nullptr);
}

void AutoConfigureDetail(const DisplayDevice& device, core::GameSetup& setup, DisplaySetup& display,
                         const ClockSource& clock) {
  ApplyChoice(device, ChooseDetail(device, clock), setup, &display);
}

}  // namespace app
