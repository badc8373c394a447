// The broadcast captions beside the simulation, on the default match with the broadcast
// presentation (300 frames in: the league's game tables filled, the overlay layout and
// texts loaded), each reporting its time as a share of a simulation frame of the same
// match (x_simulation); BM_SimulationFrame is that frame on its own.
// - BM_CreateOverlayPage/<page>: one page recorded with the director's current event as
//   data, for the heaviest pages (the summaries, the season lines, the star of the game).
//   Goal: at most 10 x the simulation frame.
// - BM_OverlayManagerRun: one frame of the overlay manager with five pages showing, drawn
//   into a canvas that counts its calls; calls and allocations per run. Goals: at most
//   0.25 x the simulation frame, 0 allocations.
#include <benchmark/benchmark.h>

#include <chrono>

#include "counting_canvas.h"
#include "default_match.h"
#include "heap_count.h"
#include "present/director.h"
#include "present/overlay_layout.h"
#include "present/overlay_manager.h"
#include "render/canvas2d.h"
#include "render/draw_list.h"

namespace {

using Clock = std::chrono::steady_clock;

core::GameEventRecord CurrentEvent() {
  return present::g_Director != nullptr ? present::g_Director->CurrentEvent() : core::GameEventRecord{};
}

void BM_CreateOverlayPage(benchmark::State& state) {
  double simulation = 0.0;
  auto runner = bench::DefaultMatch(state, true, &simulation);
  if (runner == nullptr) return;
  const int page = static_cast<int>(state.range(0));
  const core::GameEventRecord event = CurrentEvent();
  const present::OverlayData data{&event, 0};
  const Clock::time_point start = Clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(present::CreateOverlayPage(page, data));
  const double each =
      std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(state.iterations());
  state.counters["x_simulation"] = each / simulation;
}
BENCHMARK(BM_CreateOverlayPage)->DenseRange(14, 16)->DenseRange(30, 45)->DenseRange(64, 68);

std::int32_t g_clock = 1200 << 16;
std::int32_t StillClock() { return g_clock; }

void BM_OverlayManagerRun(benchmark::State& state) {
  double simulation = 0.0;
  auto runner = bench::DefaultMatch(state, true, &simulation);
  if (runner == nullptr) return;
  const core::GameEventRecord event = CurrentEvent();
  present::OverlayManager manager(&StillClock);
  for (std::uint16_t page : {57, 14, 64, 30, 106}) {
    manager.Request(page, present::OverlayManager::kUntilRemoved, present::OverlayData{&event, 0});
  }
  bench::CountingCanvas canvas;
  manager.Run(&canvas);
  const std::uint64_t calls_before = canvas.calls;
  const std::uint64_t before = bench::HeapAllocations();
  const Clock::time_point start = Clock::now();
  for (auto _ : state) manager.Run(&canvas);
  const double iterations = static_cast<double>(state.iterations());
  const double each = std::chrono::duration<double>(Clock::now() - start).count() / iterations;
  state.counters["x_simulation"] = each / simulation;
  state.counters["allocs/run"] = static_cast<double>(bench::HeapAllocations() - before) / iterations;
  state.counters["calls/run"] = static_cast<double>(canvas.calls - calls_before) / iterations;
  manager.ClearAll(true);
}
BENCHMARK(BM_OverlayManagerRun);

void BM_SimulationFrame(benchmark::State& state) { bench::SimulationFrame(state); }
BENCHMARK(BM_SimulationFrame);

}  // namespace
