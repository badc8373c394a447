#pragma once
// The default match for the presentation benchmarks, 300 frames in (with the broadcast
// presentation when asked), and the simulation frame they are measured against: one
// MatchRunner::Advance of that match with its allocations per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>

#include "core/data_files.h"
#include "heap_count.h"
#include "simrun/match_runner.h"

namespace bench {

// With seconds_per_frame, the last 200 of the 300 frames are timed by the wall clock: the
// simulation frame a presentation benchmark reports its own time against (x_simulation).
// With cpu_seconds_per_frame, the same frames are timed by the process's CPU time too, which
// a loaded machine does not stretch as it stretches the wall clock.
inline std::unique_ptr<simrun::MatchRunner> DefaultMatch(benchmark::State& state, bool present,
                                                         double* seconds_per_frame = nullptr,
                                                         double* cpu_seconds_per_frame = nullptr) {
  core::DataFileLocator::RecordProgramStart();
  simrun::RunnerOptions options;
  options.frames = 0x7FFFFFFF;
  options.present = present;
  auto runner = std::make_unique<simrun::MatchRunner>(options);
  if (!runner->error().empty()) {
    state.SkipWithError(runner->error().c_str());
    return nullptr;
  }
  for (int i = 0; i < 100; ++i) runner->Advance();
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpu_start = std::clock();
  for (int i = 0; i < 200; ++i) runner->Advance();
  if (cpu_seconds_per_frame != nullptr)
    *cpu_seconds_per_frame = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC / 200;
  if (seconds_per_frame != nullptr)
    *seconds_per_frame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 200;
  return runner;
}

inline void SimulationFrame(benchmark::State& state) {
  auto runner = DefaultMatch(state, false);
  if (runner == nullptr) return;
  const std::uint64_t before = HeapAllocations();
  for (auto _ : state) runner->Advance();
  state.counters["allocs/frame"] =
      static_cast<double>(HeapAllocations() - before) / static_cast<double>(state.iterations());
}

}  // namespace bench
