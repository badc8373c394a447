// Headless match frames: the real match objects with stub teams and 15 actors, run
// by the match runner without printing.
// Goals (Release build): at least 1,000x real time now (33,000 frames/s); the full
// computer-against-computer match of later steps keeps at least 30x (about a minute
// for a whole three-period match).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "simrun/match_runner.h"

namespace {

void BM_MatchFrames(benchmark::State& state) {
  simrun::RunnerOptions options;
  options.frames = 0x7FFFFFFF;
  options.period_minutes = 60;  // 54,000 frames a period: the match stays in play
  auto runner = std::make_unique<simrun::MatchRunner>(options);
  for (auto _ : state) {
    if (runner->frame() == 150000) {
      state.PauseTiming();
      runner.reset();
      runner = std::make_unique<simrun::MatchRunner>(options);
      state.ResumeTiming();
    }
    runner->Advance();
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["realtime_x"] = benchmark::Counter(frames * 0.033, benchmark::Counter::kIsRate);
  std::printf("BM_MatchFrames: frame %d, final state hash %016llx\n", runner->frame(),
              static_cast<unsigned long long>(runner->StateHash()));
}

BENCHMARK(BM_MatchFrames);

}  // namespace
