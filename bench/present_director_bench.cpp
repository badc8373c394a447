// The broadcast director's frame beside the simulation's. BM_DirectorFrame hands the
// director of the default match (300 frames in, presented) five events: four it only
// marks or drops and a goal whose decision script starts the goal shot, then runs one
// "Director Exe" pass (the shot's opening opcodes up to its first wait) and gives the
// posted events back. It reports its allocations per frame and its time as a share of a
// simulation frame of the same match (x_simulation); BM_SimulationFrame is that frame on
// its own. Goals: at most 0.25 x the simulation frame, and 0 allocations.
// BM_DirScriptVerify verifies the default director script at load level.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/data_files.h"
#include "core/evt_man.h"
#include "default_match.h"
#include "heap_count.h"
#include "present/director.h"
#include "present/director_code.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_DirectorFrame(benchmark::State& state) {
  double simulation = 0.0;
  auto runner = bench::DefaultMatch(state, true, &simulation);
  present::Director* director = present::g_Director;
  if (runner == nullptr || director == nullptr) return;
  if (!director->decisions_loaded()) {
    state.SkipWithError("the decision script did not load");
    return;
  }
  core::GameEvent events[5];
  const std::uint32_t types[5] = {core::kEvtShotFinished, present::kEvtReplayDone, core::kEvtSave,
                                  core::kEvtWipeFinished, core::kEvtGoal};
  for (int i = 0; i < 5; ++i) events[i].type = types[i];
  const std::uint64_t before = bench::HeapAllocations();
  const Clock::time_point start = Clock::now();
  for (auto _ : state) {
    director->Reset();
    for (const core::GameEvent& e : events) director->OnGameEvent(e);
    director->Execute();
    core::EvtMan::Flush(core::g_EvtMan);
  }
  const double frame = std::chrono::duration<double>(Clock::now() - start).count() /
                       static_cast<double>(state.iterations());
  state.counters["allocs/frame"] =
      static_cast<double>(bench::HeapAllocations() - before) / static_cast<double>(state.iterations());
  state.counters["x_simulation"] = frame / simulation;
}
BENCHMARK(BM_DirectorFrame);

void BM_SimulationFrame(benchmark::State& state) { bench::SimulationFrame(state); }
BENCHMARK(BM_SimulationFrame);

void BM_DirScriptVerify(benchmark::State& state) {
  core::DataFileLocator::RecordProgramStart();
  std::string path;
  if (core::DataFileLocator::ResolvePath("scripts/dirscrpt.bin", path) != 1) {
    state.SkipWithError("scripts/dirscrpt.bin not found");
    return;
  }
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> image{std::istreambuf_iterator<char>(in), {}};
  for (auto _ : state) benchmark::DoNotOptimize(present::VerifyDirectorScript(image, present::VerifyLevel::kLoad));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_DirScriptVerify);

}  // namespace
