// Headless match frames: the real match objects and rules with two clubs of the
// default league, run by the match runner without printing. The data is found as
// simrun finds it (the start-up directory, then the data root beside the program):
// the league database, the built play scripts and the players' animation table. A
// missing file fails the benchmark instead of letting the stand-ins play.
// Goals (Release build): at least 3,000x real time (a frame stands for 33 ms of play:
// 90,900 frames/s, a frame within 11 us) for the frames of a long period, for a whole
// short match and for a whole match of the full rules (BM_FullMatch: p99 of a frame at
// most 1 ms, and no heap allocation in the live frames between stoppages and line
// changes). BM_MatchFrames plays the default rules without cues; the match as the game
// plays it is BM_FullMatch's, the figure to quote for the match's speed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/data_files.h"
#include "game/game_controller.h"
#include "game/play_script_file.h"
#include "game/situation.h"
#include "heap_count.h"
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

// BM_MatchFrames' cost of a frame in this run, for BM_FullMatch's ratio (0 until measured).
double g_MatchFrameSeconds = 0.0;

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
  double seconds = 0.0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (runner->frame() == 150000) {
      state.PauseTiming();
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      runner.reset();
      runner = std::make_unique<simrun::MatchRunner>(options);
      start = std::chrono::steady_clock::now();
      state.ResumeTiming();
    }
    runner->Advance();
  }
  seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double frames = static_cast<double>(state.iterations());
  state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["realtime_x"] = benchmark::Counter(frames * 0.033, benchmark::Counter::kIsRate);
  g_MatchFrameSeconds = frames > 0 ? seconds / frames : 0.0;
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

bool LivePlay() {
  const game::GameController* gc = game::g_GameController;
  return gc != nullptr && gc->phase == game::GameController::kPlaying && gc->situation == game::kSituationLivePlay;
}

// The reference match (7 at home to 5, the game's seed) under the full rules with
// 20-minute periods, from construction to the game's end, with the league's recorder
// attached and nothing printed. Each frame is timed on its own; the allocations of the
// whole match are counted, and those of live frames that follow a live frame (line
// changes and stoppages may allocate, play between them may not).
void BM_FullMatch(benchmark::State& state) {
  if (!FindMatchData(state)) return;
  simrun::RunnerOptions options;
  options.full_rules = true;
  options.cues = true;
  const int limit = simrun::MaxMatchFrames(options.period_minutes);
  std::vector<double> frame_seconds;
  frame_seconds.reserve(static_cast<std::size_t>(limit));
  double total_seconds = 0.0;
  std::uint64_t frames = 0, match_allocations = 0, live_allocations = 0, live_frames = 0, hash = 0;
  for (auto _ : state) {
    frame_seconds.clear();
    const std::uint64_t before_match = bench::HeapAllocations();
    const auto start = std::chrono::steady_clock::now();
    {
      simrun::MatchRunner runner(options);
      if (!runner.error().empty()) {
        state.SkipWithError(runner.error().c_str());
        return;
      }
      while (!runner.Over() && runner.frame() < limit) {
        const bool live_before = LivePlay();
        const std::uint64_t before = bench::HeapAllocations();
        const auto t0 = std::chrono::steady_clock::now();
        runner.Advance();
        frame_seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (live_before && LivePlay()) {
          ++live_frames;
          live_allocations += bench::HeapAllocations() - before;
        }
      }
      if (!runner.Over()) {
        state.SkipWithError("the match did not end within its frame limit");
        return;
      }
      frames += static_cast<std::uint64_t>(runner.frame());
      hash = runner.EventHash();
    }
    total_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    match_allocations += bench::HeapAllocations() - before_match;
  }
  const double matches = static_cast<double>(state.iterations());
  std::sort(frame_seconds.begin(), frame_seconds.end());
  double sum = 0.0;
  for (double s : frame_seconds) sum += s;
  const double mean = frame_seconds.empty() ? 0.0 : sum / static_cast<double>(frame_seconds.size());
  const double p99 = frame_seconds.empty() ? 0.0 : frame_seconds[frame_seconds.size() * 99 / 100];
  state.counters["frames"] = static_cast<double>(frames) / matches;
  state.counters["realtime_x"] = total_seconds > 0 ? static_cast<double>(frames) * 0.033 / total_seconds : 0.0;
  state.counters["mean_us"] = mean * 1e6;
  state.counters["p99_us"] = p99 * 1e6;
  state.counters["allocs/match"] = static_cast<double>(match_allocations) / matches;
  state.counters["allocs/live_frame"] =
      live_frames != 0 ? static_cast<double>(live_allocations) / static_cast<double>(live_frames) : 0.0;
  if (g_MatchFrameSeconds > 0) state.counters["x_MatchFrames"] = mean / g_MatchFrameSeconds;
  std::printf("BM_FullMatch: %llu frames, event hash %016llx\n", static_cast<unsigned long long>(frames / state.iterations()),
              static_cast<unsigned long long>(hash));
}

BENCHMARK(BM_FullMatch)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
