// One off-screen frame of a generated arena-like scene through the software
// driver: a tiled ground, tiered stands, 24 box figures, a fifth of the stands and
// figures alpha-blended, and 100 glyph quads, all of it in view. Reports what the rasteriser drew:
// triangles that reached it and pixels shaded per second (from the driver's own
// counts), beside the submitted triangles. The goal for the 640x480 mip-mapped frame
// is 120 frames/s on one core and 2.4 M drawn triangles/s.
#include <benchmark/benchmark.h>

#include "oddi_frame_scene.h"
#include "software/driver.h"

namespace {

void Frame(benchmark::State& state, uint32_t filter, uint32_t width, uint32_t height) {
  OddiDevice* device = nullptr;
  oddisw::Create(ODDI_VERSION, ODDI_SUBVERSION, &device);
  OddiDisplay* display = device->OpenDisplay(0);
  display->Open(nullptr);
  const OddiDisplaySetup setup{width, height, 16, 1, 0, 0, 0, 0};
  display->Setup(&setup);
  OddiRenderContext* rc = device->NewRenderContext(display);
  {
    bench_scene::FrameScene scene(device, rc, filter);
    auto* counted = static_cast<oddisw::Display*>(display);
    const oddisw::Display::DrawCounts before = counted->counts();
    for (auto _ : state) {
      scene.Draw(display);
      benchmark::ClobberMemory();
    }
    const oddisw::Display::DrawCounts after = counted->counts();
    const double submitted = scene.Submitted();
    state.counters["submitted_triangles/s"] =
        benchmark::Counter(submitted, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["drawn_triangles/s"] =
        benchmark::Counter(double(after.triangles - before.triangles), benchmark::Counter::kIsRate);
    state.counters["shaded_pixels/s"] =
        benchmark::Counter(double(after.pixels - before.pixels), benchmark::Counter::kIsRate);
    state.counters["drawn_share"] =
        state.iterations() > 0 ? double(after.triangles - before.triangles) / (submitted * double(state.iterations()))
                               : 0.0;
  }
  rc->Release();
  device->Release();
  display->Release();
}

void BM_Frame640(benchmark::State& s) { Frame(s, kOddiFilterMipMap, 640, 480); }
void BM_Frame640Bilinear(benchmark::State& s) { Frame(s, kOddiFilterBilinear, 640, 480); }
void BM_Frame1280(benchmark::State& s) { Frame(s, kOddiFilterMipMap, 1280, 960); }

}  // namespace

BENCHMARK(BM_Frame640)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame640Bilinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame1280)->Unit(benchmark::kMillisecond);
