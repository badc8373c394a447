// The broadcast cameras' frame beside the simulation's. BM_CameraFrame runs the four
// camera tasks once (keys, requests, the update with its grid eye blending two trackers
// and its tracking target, the render step) over the default match 300 frames in;
// BM_SimulationFrame is one MatchRunner::Advance of the same match, the baseline.
// Goals: the camera frame at most 0.25 x the simulation frame, and 0 allocations.
// BM_CameraDbLoad loads the default camera database.
#include <benchmark/benchmark.h>

#include "core/data_files.h"
#include "default_match.h"
#include "heap_count.h"
#include "present/camera_kinds.h"
#include "present/camera_manager.h"

namespace {

void BM_CameraFrame(benchmark::State& state) {
  auto runner = bench::DefaultMatch(state, true);
  present::CameraManager* cameras = present::g_CameraManager;
  if (runner == nullptr || cameras == nullptr) return;
  // The grid eye in the middle of a blend, so both trackers run.
  if (auto* grid = dynamic_cast<present::GameCameraKind2*>(cameras->current()->eye)) {
    grid->state = 4;
    grid->blend = 0x4000;
  }
  const std::uint64_t before = bench::HeapAllocations();
  for (auto _ : state) {
    cameras->SendEvents();
    cameras->SpecUpdate();
    cameras->Update();
    cameras->Render();
    if (auto* grid = dynamic_cast<present::GameCameraKind2*>(cameras->current()->eye); grid && grid->state < 4) {
      grid->state = 4;
      grid->blend = 0x4000;
    }
  }
  state.counters["allocs/frame"] =
      static_cast<double>(bench::HeapAllocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CameraFrame);

void BM_SimulationFrame(benchmark::State& state) { bench::SimulationFrame(state); }
BENCHMARK(BM_SimulationFrame);

void BM_CameraDbLoad(benchmark::State& state) {
  core::DataFileLocator::RecordProgramStart();
  present::CameraDatabase db;
  for (auto _ : state) {
    db.Load();
    benchmark::DoNotOptimize(db.FindRecord(1));
  }
}
BENCHMARK(BM_CameraDbLoad);

}  // namespace
