#pragma once
// Detail auto-configuration: when there was no settings file, or the stored display
// choice was unusable, the five detail settings are chosen from the machine: the
// processor clock, the selected device's memory and its kind. On slow machines with a
// software or OpenGL device it also picks the device's first display mode.
#include <cstdint>
#include <functional>

namespace core {
class GameSetup;
}

namespace app {

class DisplaySetup;
struct DisplayDevice;

// The processor clock in MHz; the default measures it (core::CpuInfo).
using ClockSource = std::function<uint32_t()>;
uint32_t MeasuredMhz();

// Band 0 to 3 of the processor clock: below 170, 170-235, 236-304, 305 and above.
int ProcessorBand(uint32_t mhz);
// Band 0 to 2 of a hardware device's memory.
int MemoryBand(const DisplayDevice& device);

// The five detail values automatic detail picks for a device, and whether a slow
// machine should also start in the device's first mode. Choosing changes nothing.
struct DetailChoice {
  int stadium = 0;
  int texture = 0;
  int shadow = 0;
  int player = 0;
  int ice = 0;
  bool first_mode = false;
};
DetailChoice ChooseDetail(const DisplayDevice& device, const ClockSource& clock = MeasuredMhz);

// Each value goes through its settings key's handler, so it lands in `setup` and its
// render command is queued. `display` is where the slow-machine mode choice goes.
void AutoConfigureDetail(const DisplayDevice& device, core::GameSetup& setup, DisplaySetup& display,
                         const ClockSource& clock = MeasuredMhz);
void AutoConfigureSoftware(const DisplayDevice& device, core::GameSetup& setup, DisplaySetup& display,
                           const ClockSource& clock = MeasuredMhz);
void AutoConfigureHardware(const DisplayDevice& device, core::GameSetup& setup, const ClockSource& clock = MeasuredMhz);
void AutoConfigureOpenGL(const DisplayDevice& device, core::GameSetup& setup, DisplaySetup& display,
                         const ClockSource& clock = MeasuredMhz);

}  // namespace app
