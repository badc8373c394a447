// Headless match frames: the real match objects and rules with two clubs of the
// default league, run by the match runner without printing. The data is found as
// simrun finds it (the start-up directory, then the data root beside the program):
// the league database, the built play scripts and the players' animation table. A
// missing file fails the benchmark instead of letting the stand-ins play.
// Goals (Release build): at least 3,000x real time (99,000 frames/s, a frame within
// 11 us) for the frames of a long period and for a whole short match.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "core/data_files.h"
#include "game/play_script_file.h"
#include "simrun/match_runner.h"

namespace {

// Records the data roots as simrun does; false (the benchmark failed) when a data
// file the match reads is missing.
bool FindMatchData(benchmark::State& state) {
  core::DataFileLocator::RecordProgramStart();
  for (const char* name : {"database\\teams.dat", game::PlayScriptFile::kFileName, simrun::kAnimTablePath}) {
    std::string path;
    if (core::DataFileLocator::ResolvePath(name, path) != 1) {
      const std::string error = std::string(name) + " not found under " + core::DataFileLocator::StartupDir() + " or " +
                                core::DataFileLocator::DataRoot();
      state.SkipWithError(error.c_str());
      return false;
    }
  }
  return true;
}

void BM_MatchFrames(benchmark::State& state) {
  if (!FindMatchData(state)) return;
  simrun::RunnerOptions options;
  options.frames = 0x7FFFFFFF;
  options.period_minutes = 60;  // 54,000 frames a period: the match stays in play
  auto runner = std::make_unique<simrun::MatchRunner>(options);
  if (!runner->error().empty()) {
    state.SkipWithError(runner->error().c_str());
    return;
  }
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
// (the league database read and the exhibition set up) to the end of the game. Ties
// are allowed, so the match ends after the third period whatever the score.
void BM_ShortMatch(benchmark::State& state) {
  if (!FindMatchData(state)) return;
  simrun::RunnerOptions options;
  options.period_minutes = 1;
  options.cues = true;
  options.ties_allowed = true;
  std::int64_t frames = 0;
  for (auto _ : state) {
    simrun::MatchRunner runner(options);
    while (!runner.Over() && runner.frame() < simrun::kMaxFrames) runner.Advance();
    if (!runner.Over()) {
      state.SkipWithError("the match did not end");
      return;
    }
    frames += runner.frame();
  }
  const double matches = static_cast<double>(state.iterations());
  state.counters["frames/match"] = static_cast<double>(frames) / matches;
  state.counters["matches/s"] = benchmark::Counter(matches, benchmark::Counter::kIsRate);
  state.counters["realtime_x"] = benchmark::Counter(static_cast<double>(frames) * 0.033, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ShortMatch)->Unit(benchmark::kMillisecond);

}  // namespace
