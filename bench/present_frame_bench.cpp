// The whole presented match frame beside the headless one. BM_PresentedFrame advances the
// default match with the broadcast presentation (the cameras over the headless scene, the
// director and its story lines, the replay capture, the captions' overlay manager with
// the score box and strips, the arena scoreboard), one MatchRunner::Advance a run;
// BM_SimulationFrame advances the same match without it, the director's two cues given
// by the runner instead, so both play the same kind of hockey. The presented run reports:
// - x_simulation: its mean frame over the headless mean frame;
// - presentation_x: what the presentation adds, (presented - headless) / headless. Goal:
//   at most 1.0, so simrun --present keeps at least half the headless match speed;
// - p99_x: its 99th-percentile frame over the headless mean (goals, replays and wipes
//   make the slow frames);
// - allocs/frame.
// Both start 300 frames into the match and measure the next 6,000 (200 s of play).
// BM_Present1080 presents one cleared 1920 x 1080 frame on the software driver;
// BM_WipeCapture takes the box wipe's snapshot of such a frame (the front surface scaled
// into the 256 x 256 capture surface and copied upright into the snapshot texture) on the
// same driver, reporting x_present, its time over the presented frame's measured beside
// it. Goal: at most 0.5.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "core/data_files.h"
#include "heap_count.h"
#include "software_driver.h"
#include "opal3d/inventory.h"
#include "opal3d/render_state.h"
#include "platform/log.h"
#include "render/screen_wipes.h"
#include "simrun/match_runner.h"
#include "software/driver.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWarmFrames = 300;
// The frames measured: live play with its stoppages, well before the match ends (a finished
// match's frames cost next to nothing).
constexpr int kMeasuredFrames = 6000;

std::unique_ptr<simrun::MatchRunner> Match(benchmark::State& state, bool present) {
  core::DataFileLocator::RecordProgramStart();
  simrun::RunnerOptions options;
  options.frames = 0x7FFFFFFF;
  options.present = present;
  options.cues = !present;
  auto runner = std::make_unique<simrun::MatchRunner>(options);
  if (!runner->error().empty()) {
    state.SkipWithError(runner->error().c_str());
    return nullptr;
  }
  for (int i = 0; i < kWarmFrames; ++i) runner->Advance();
  return runner;
}

// The mean seconds of a headless frame over the frames the presented run measures.
double HeadlessFrame(benchmark::State& state) {
  auto runner = Match(state, false);
  if (runner == nullptr) return 0.0;
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < kMeasuredFrames; ++i) runner->Advance();
  return std::chrono::duration<double>(Clock::now() - start).count() / kMeasuredFrames;
}

void BM_PresentedFrame(benchmark::State& state) {
  const double headless = HeadlessFrame(state);
  auto runner = Match(state, true);
  if (runner == nullptr || headless <= 0.0) return;
  std::vector<double> frames;
  frames.reserve(kMeasuredFrames);
  const std::uint64_t before = bench::HeapAllocations();
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    runner->Advance();
    if (frames.size() < frames.capacity())
      frames.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.counters["allocs/frame"] =
      static_cast<double>(bench::HeapAllocations() - before) / static_cast<double>(state.iterations());
  if (frames.empty()) return;
  double sum = 0.0;
  for (double f : frames) sum += f;
  const double mean = sum / static_cast<double>(frames.size());
  const auto p99 = frames.begin() + static_cast<std::ptrdiff_t>(frames.size() * 99 / 100);
  std::nth_element(frames.begin(), p99, frames.end());
  state.counters["x_simulation"] = mean / headless;
  state.counters["presentation_x"] = (mean - headless) / headless;
  state.counters["p99_x"] = *p99 / headless;
}
BENCHMARK(BM_PresentedFrame)->Unit(benchmark::kMicrosecond)->Iterations(kMeasuredFrames);

void BM_SimulationFrame(benchmark::State& state) {
  auto runner = Match(state, false);
  if (runner == nullptr) return;
  const std::uint64_t before = bench::HeapAllocations();
  for (auto _ : state) runner->Advance();
  state.counters["allocs/frame"] =
      static_cast<double>(bench::HeapAllocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SimulationFrame)->Unit(benchmark::kMicrosecond)->Iterations(kMeasuredFrames);

// One cleared frame presented.
void PresentClearedFrame() {
  OddiRenderContext* rc = opal3d::GetRenderContext();
  opal3d::BeginFrame();
  rc->SetClearColour(0xFF203040);
  rc->EnableState(kOddiStateClears, 1);
  rc->BeginScene();
  rc->EndScene();
  opal3d::EndFrame(1);
}

void BM_Present1080(benchmark::State& state) {
  const bench::SoftwareDriver driver(1920, 1080);
  if (!driver.open()) {
    state.SkipWithError("the software driver did not open at 1920 x 1080");
    return;
  }
  for (auto _ : state) PresentClearedFrame();
}
BENCHMARK(BM_Present1080)->Unit(benchmark::kMillisecond);

void BM_WipeCapture(benchmark::State& state) {
  const bench::SoftwareDriver driver(1920, 1080);
  render::ScreenWipes wipes;
  if (!driver.open() || !wipes.Load(nullptr)) {
    state.SkipWithError("the software driver or the wipe's snapshot did not open at 1920 x 1080");
    return;
  }
  // The presented frame beside it, on the same driver at the same moment.
  constexpr int kPresents = 30;
  const Clock::time_point presents = Clock::now();
  for (int i = 0; i < kPresents; ++i) PresentClearedFrame();
  const double present = std::chrono::duration<double>(Clock::now() - presents).count() / kPresents;
  const Clock::time_point start = Clock::now();
  for (auto _ : state) wipes.CaptureScreen();
  const double capture =
      std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(state.iterations());
  state.counters["x_present"] = capture / present;
  state.counters["present_ms"] = present * 1000.0;
  wipes.Unload();
}
BENCHMARK(BM_WipeCapture)->Unit(benchmark::kMillisecond);

}  // namespace
