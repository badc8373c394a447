#pragma once
// The renderer's process-wide state: whether the driver draws in software, how detailed
// textures may be, the scene and camera clocks that time a frame and its transform
// samples, the processor's features, the driver's capability word, the windowed flag
// and the console's interpreter. Every drawing part reads it; the renderer writes it
// when it starts the driver and when render commands arrive. Window thread only, no
// locks: values from the game thread arrive as render commands.
#include <cstdint>

namespace core {
class tObjectScripter;
}
namespace opal3d {
class tImageConverter;
}

namespace render {

// Processor feature bits.
enum : uint32_t { kCpuMmx = 1u << 0, kCpu3DNow = 1u << 1 };

struct RendererState {
  // 1 while the render driver draws in software (and before any driver has started).
  int32_t software_rendering = 1;
  // 0 to 2; read when a scene is loaded.
  int32_t texture_detail = 2;
  // Milliseconds on the render clock (RenderClockNow): the time a frame is drawn at,
  // and the time stamped on the transform samples of the current game tick.
  uint32_t scene_clock = 0;
  uint32_t camera_clock = 0;
  uint32_t processor_features = 0;   // kCpu* bits
  uint32_t driver_capabilities = 0;  // the device's kOddiCap* word
  uint8_t windowed = 0;
  core::tObjectScripter* interpreter = nullptr;  // not owned

  // Stores the detail clamped to 0..2.
  void SetTextureDetail(int32_t detail) { texture_detail = detail < 0 ? 0 : detail > 2 ? 2 : detail; }
};

RendererState& GetRendererState();

// Stores the processor's MMX and 3DNow! bits.
void RecordProcessorFeatures();
// Stores the started driver's capability word and whether it draws in software
// (device kind 1 or 5), and logs one line naming the device. Nothing without a driver.
void RecordRenderDevice();

// The render clock: the low 32 bits of the millisecond clock, one time base for the
// samples the game thread stamps and the frames the window thread draws.
uint32_t RenderClockNow();

// The converter the jumbotron refreshes its textures with, made on first use and kept
// until exit.
opal3d::tImageConverter& GetJumbotronConverter();

}  // namespace render
