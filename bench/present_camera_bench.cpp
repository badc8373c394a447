// The broadcast cameras' frame beside the simulation's. BM_CameraFrame runs the four
// camera tasks once (keys, requests, the update with its grid eye blending two trackers
// and its tracking target, the render step) over the default match 300 frames in, with
// an eye selector of 32 records re-choosing every frame (31 zoned records whose zones the
// subject is outside, then the open one it keeps), and reports its time as a share of a
// simulation frame of the same match (x_simulation); BM_SimulationFrame is that frame on
// its own. Goals: the camera frame at most 0.25 x the simulation frame, and 0 allocations.
// BM_CameraDbLoad loads the default camera database.
#include <benchmark/benchmark.h>

#include <chrono>

#include "core/data_files.h"
#include "default_match.h"
#include "heap_count.h"
#include "present/camera_kinds.h"
#include "present/camera_manager.h"

namespace {

using Clock = std::chrono::steady_clock;

// Fills the eye selector with the 32-record scenario; false when the database has no
// zoned record whose zones leave out the subject, or no open record.
bool FillZonedSelector(present::CameraManager& cameras) {
  present::CameraSet* set = cameras.current();
  present::CameraSubject subject;
  if (set == nullptr || cameras.spec().GetSubject(1, &subject, false, false) == 0) return false;
  const present::CameraDatabase& db = cameras.database();
  const present::CameraRecord* zoned = nullptr;
  const present::CameraRecord* open = nullptr;
  for (std::uint32_t id = 0; id < 4096 && (zoned == nullptr || open == nullptr); ++id) {
    const present::CameraRecord* record = db.FindRecord(id);
    if (record == nullptr || !record->is_eye()) continue;
    const std::uint32_t mask = record->GetZoneMask();
    bool inside = false;
    for (std::uint32_t n = 0; n < present::kZones; ++n) {
      const present::ZoneRecord* zone = (mask >> n) & 1 ? db.Zone(n) : nullptr;
      inside = inside || (zone != nullptr && zone->Contains(subject.position));
    }
    if (mask == 0 && open == nullptr) open = record;
    if (mask != 0 && !inside && zoned == nullptr) zoned = record;
  }
  if (zoned == nullptr || open == nullptr) return false;
  present::CameraSelector& selector = *set->eye_selector;
  selector.list.count = 32;
  for (int i = 0; i < 31; ++i) selector.list.records[static_cast<std::size_t>(i)] = zoned;
  selector.list.records[31] = open;
  selector.index = 0;
  selector.run = 31;
  selector.current = open;
  return true;
}

void BM_CameraFrame(benchmark::State& state) {
  double simulation = 0.0;
  auto runner = bench::DefaultMatch(state, true, &simulation);
  present::CameraManager* cameras = present::g_CameraManager;
  if (runner == nullptr || cameras == nullptr) return;
  // The grid eye in the middle of a blend, so both trackers run.
  if (auto* grid = dynamic_cast<present::GameCameraKind2*>(cameras->current()->eye)) {
    grid->state = 4;
    grid->blend = 0x4000;
  }
  if (!FillZonedSelector(*cameras)) {
    state.SkipWithError("no zoned and open eye records for the 32-record selector");
    return;
  }
  present::CameraSelector& selector = *cameras->current()->eye_selector;
  const std::uint64_t before = bench::HeapAllocations();
  const Clock::time_point start = Clock::now();
  for (auto _ : state) {
    selector.rechoose = 1;  // runs out this frame: the selector chooses again
    cameras->SendEvents();
    cameras->SpecUpdate();
    cameras->Update();
    cameras->Render();
    if (auto* grid = dynamic_cast<present::GameCameraKind2*>(cameras->current()->eye); grid && grid->state < 4) {
      grid->state = 4;
      grid->blend = 0x4000;
    }
  }
  const double frame =
      std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(state.iterations());
  state.counters["allocs/frame"] =
      static_cast<double>(bench::HeapAllocations() - before) / static_cast<double>(state.iterations());
  state.counters["x_simulation"] = frame / simulation;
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
