// Headless match frames: the real match objects and rules with two clubs of the
// default league, run by the match runner without printing.
// Goals (Release build): at least 1,000x real time now (33,000 frames/s) for both the
// frames of a long period and a whole short match; the full computer-against-computer
// match of later steps keeps at least 30x (about a minute for a whole three-period match).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "simrun/match_runner.h"

namespace {

void BM_MatchFrames(benchmark::State& state) {
  simrun::RunnerOptions options;
  options.data_root = GLACIER_DATA_DIR;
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

// One whole match of 1-minute periods with the presentation's cues, from construction
// (the league database read and the exhibition set up) to the end of the game.
void BM_ShortMatch(benchmark::State& state) {
  simrun::RunnerOptions options;
  options.data_root = GLACIER_DATA_DIR;
  options.period_minutes = 1;
  options.cues = true;
  std::int64_t frames = 0;
  for (auto _ : state) {
    simrun::MatchRunner runner(options);
    while (!runner.Over() && runner.frame() < simrun::kMaxFrames) runner.Advance();
    frames += runner.frame();
  }
  const double matches = static_cast<double>(state.iterations());
  state.counters["matches/s"] = benchmark::Counter(matches, benchmark::Counter::kIsRate);
  state.counters["realtime_x"] = benchmark::Counter(static_cast<double>(frames) * 0.033, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ShortMatch)->Unit(benchmark::kMillisecond);

}  // namespace
