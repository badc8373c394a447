// The software frame benchmark's scene on both drawing drivers in one process:
// frames/s of each at 640x480 and 1280x960, and the OpenGL driver's ratio to the
// software driver's one core. llvmpipe stands in for a graphics card here, at its
// default threads (run with LP_NUM_THREADS=1 for one). Readback565 locks and
// packs a 640x480 GL frame. Reported, no goal.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

#include "oddi_frame_scene.h"
#include "opengl/driver.h"
#include "software/driver.h"

namespace {

// Frames/s of the software driver by frame width, for the ratio.
std::map<uint32_t, double>& SoftwareRates() {
  static std::map<uint32_t, double> rates;
  return rates;
}

// Opens the device's display off-screen at the size with a context; false when
// the driver cannot make one.
bool Open(OddiDevice* device, uint32_t width, uint32_t height, OddiDisplay** display, OddiRenderContext** rc) {
  *display = device->OpenDisplay(0);
  (*display)->Open(nullptr);
  const OddiDisplaySetup setup{width, height, 16, 1, 0, 0, 0, 0};
  (*display)->Setup(&setup);
  *rc = device->NewRenderContext(*display);
  return *rc != nullptr;
}

void Frame(benchmark::State& state, bool gl, uint32_t width, uint32_t height) {
  OddiDevice* device = nullptr;
  if (gl)
    oddigl::Create(ODDI_VERSION, ODDI_SUBVERSION, &device);
  else
    oddisw::Create(ODDI_VERSION, ODDI_SUBVERSION, &device);
  OddiDisplay* display = nullptr;
  OddiRenderContext* rc = nullptr;
  if (!Open(device, width, height, &display, &rc)) {
    state.SkipWithError("no OpenGL context");
    device->Release();
    display->Release();
    return;
  }
  {
    bench_scene::FrameScene scene(device, rc, kOddiFilterMipMap);
    const oddigl::Api* api = gl ? &static_cast<oddigl::Display*>(display)->gpu()->gl() : nullptr;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
      scene.Draw(display);
      if (api) api->Finish();  // the frame is drawn, not only queued
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double fps = seconds > 0.0 ? double(state.iterations()) / seconds : 0.0;
    state.counters["frames/s"] = fps;
    if (!gl)
      SoftwareRates()[width] = fps;
    else if (SoftwareRates().count(width) && SoftwareRates()[width] > 0.0)
      state.counters["ratio_to_software"] = fps / SoftwareRates()[width];
  }
  rc->Release();
  device->Release();
  display->Release();
}

void BM_Software640(benchmark::State& s) { Frame(s, false, 640, 480); }
void BM_OpenGL640(benchmark::State& s) { Frame(s, true, 640, 480); }
void BM_Software1280(benchmark::State& s) { Frame(s, false, 1280, 960); }
void BM_OpenGL1280(benchmark::State& s) { Frame(s, true, 1280, 960); }

void BM_Readback565(benchmark::State& state) {
  OddiDevice* device = nullptr;
  oddigl::Create(ODDI_VERSION, ODDI_SUBVERSION, &device);
  OddiDisplay* display = nullptr;
  OddiRenderContext* rc = nullptr;
  if (!Open(device, 640, 480, &display, &rc)) {
    state.SkipWithError("no OpenGL context");
    device->Release();
    display->Release();
    return;
  }
  OddiSurface* surface = display->GetDrawSurface();
  for (auto _ : state) {
    rc->BeginScene();  // a changed frame, so each lock reads it back
    benchmark::DoNotOptimize(surface->Lock());
    surface->Unlock();
  }
  rc->Release();
  device->Release();
  display->Release();
}

}  // namespace

BENCHMARK(BM_Software640)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenGL640)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Software1280)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenGL1280)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Readback565)->Unit(benchmark::kMillisecond)->UseRealTime();
