// The replay's work beside the simulation's, on the default match with the broadcast
// presentation (300 frames in), each reporting its time as a share of a simulation frame
// of the same match (x_simulation); BM_SimulationFrame is that frame on its own.
// - BM_CaptureFrame: a frame's capture (stamp, the slots of 12 players, the official,
//   the puck, and four events, encoded and written into the ring). Goals: at most 0.15 x
//   the simulation frame, 0 allocations.
// - BM_ReplayStep: one manual-replay playback step (a record read with its poses applied
//   between two frames), fast forward and back across the ring. Goal: at most 0.25 x.
// - BM_ScrubFullRing: the slider from one end of the full ring to the other and back,
//   reported with the ring's record count.
// x_simulation compares CPU times (the process's, on both sides), which a loaded machine
// does not stretch; x_simulation_wall compares wall times and moves with the load. The
// simulation frame is timed once a run, so compare the medians of several repetitions:
//   bench_present_replay_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

#include "core/evt_man.h"
#include "default_match.h"
#include "game/snapshot.h"
#include "heap_count.h"
#include "present/replay_manager.h"

namespace {

using Clock = std::chrono::steady_clock;

// Enough further frames that the ring is full before a replay benchmark starts.
constexpr int kFillFrames = 1500;
// The most further frames a replay clip playing at the end of the filling may take.
constexpr int kClipFrames = 1000;

// The simulation frame's wall and CPU seconds.
struct Simulation {
  double wall = 0.0;
  double cpu = 0.0;
};

std::unique_ptr<simrun::MatchRunner> FilledMatch(benchmark::State& state, Simulation* simulation) {
  auto runner = bench::DefaultMatch(state, true, &simulation->wall, &simulation->cpu);
  if (runner == nullptr) return nullptr;
  for (int i = 0; i < kFillFrames && !runner->Over(); ++i) runner->Advance();
  // A replay clip the filling ended in plays out first.
  for (int i = 0; i < kClipFrames && !runner->Over() && present::GetReplayManager().state() != core::ReplayState::kLive;
       ++i)
    runner->Advance();
  if (present::GetReplayManager().state() != core::ReplayState::kLive) {
    state.SkipWithError("a replay clip is playing");
    return nullptr;
  }
  return runner;
}

// When the timed loop started, by the wall clock and by the process's CPU time.
struct Start {
  Clock::time_point wall = Clock::now();
  std::clock_t cpu = std::clock();
};

void Report(benchmark::State& state, const Start& start, const Simulation& simulation) {
  const double cpu = static_cast<double>(std::clock() - start.cpu) / CLOCKS_PER_SEC;
  const double wall = std::chrono::duration<double>(Clock::now() - start.wall).count();
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["x_simulation"] = cpu / iterations / simulation.cpu;
  state.counters["x_simulation_wall"] = wall / iterations / simulation.wall;
}

void BM_CaptureFrame(benchmark::State& state) {
  Simulation simulation;
  auto runner = bench::DefaultMatch(state, true, &simulation.wall, &simulation.cpu);
  if (runner == nullptr) return;
  present::ReplayManager& replay = present::GetReplayManager();
  game::SnapshotSlots* slots = game::GetSnapshotSlots();
  core::GameEvent events[4];
  const std::uint32_t types[4] = {core::kEvtPuckAction, core::kEvtSlapShot, core::kEvtPuckBoardsLow,
                                  core::kEvtHook};
  for (int i = 0; i < 4; ++i) {
    events[i].type = types[i];
    events[i].team = static_cast<std::uint16_t>(i & 1);
  }
  std::uint32_t frame = 100000;
  const std::uint64_t before = bench::HeapAllocations();
  const Start start;
  for (auto _ : state) {
    for (const core::GameEvent& e : events) replay.OnGameEvent(e);
    ++frame;
    replay.CaptureFrame(slots, frame, static_cast<std::int32_t>(frame) * 2184);
  }
  // Counted before the counters are set: adding a counter allocates.
  const std::uint64_t allocations = bench::HeapAllocations() - before;
  Report(state, start, simulation);
  state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CaptureFrame);

void BM_ReplayStep(benchmark::State& state) {
  Simulation simulation;
  auto runner = FilledMatch(state, &simulation);
  if (runner == nullptr) return;
  present::ReplayManager& replay = present::GetReplayManager();
  if (!replay.StartManualReplay(present::ReplayManager::kNoController)) {
    state.SkipWithError("the manual replay did not start");
    return;
  }
  std::int32_t speed_state = 0;  // fast rewind first, then fast forward, turning at the ends
  replay.SetSpeedState(speed_state);
  const Start start;
  for (auto _ : state) {
    replay.PlaybackStep();
    if (replay.speed() == 0) {
      speed_state = speed_state == 0 ? 6 : 0;
      replay.SetSpeedState(speed_state);
    }
  }
  Report(state, start, simulation);
  replay.StopManualReplay();
}
BENCHMARK(BM_ReplayStep);

void BM_ScrubFullRing(benchmark::State& state) {
  Simulation simulation;
  auto runner = FilledMatch(state, &simulation);
  if (runner == nullptr) return;
  present::ReplayManager& replay = present::GetReplayManager();
  if (!replay.StartManualReplay(present::ReplayManager::kNoController)) {
    state.SkipWithError("the manual replay did not start");
    return;
  }
  replay.SetSpeedState(present::ReplayManager::kScrubState);
  for (auto _ : state) {
    replay.SetSlider(0);
    replay.PlaybackStep();
    replay.SetSlider(255);
    replay.PlaybackStep();
  }
  state.counters["records"] = static_cast<double>(replay.ring()->count());
  replay.StopManualReplay();
}
BENCHMARK(BM_ScrubFullRing);

void BM_SimulationFrame(benchmark::State& state) { bench::SimulationFrame(state); }
BENCHMARK(BM_SimulationFrame);

}  // namespace
