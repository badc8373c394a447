// The broadcast's 2D panels beside the simulation: BM_PanelsFrame draws one frame of the
// score box showing a power-play message, both line-change strips at layout 4, both
// line-coach panels and a fight's health bars into a canvas that only counts its calls,
// reporting the calls and allocations per frame and its time as a share of a simulation
// frame of the default match (x_simulation). Goals: at most 0.25 x, 0 allocations.
// BM_LoadOverlayArt is the overlay art's part of game start for the default match: both
// clubs' logos, the overlay pictures and the three fonts read from the built data into a
// screen image store on the software driver, the loading screen queued, and the art freed
// again; it reports milliseconds and the store's entries after a load.
// BM_SimulationFrame is that frame on its own.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "counting_canvas.h"
#include "default_match.h"
#include "heap_count.h"
#include "software_driver.h"
#include "opal3d/inventory.h"
#include "opal3d/render_state.h"
#include "opal3d/screen2d.h"
#include "platform/log.h"
#include "present/overlay_art.h"
#include "present/overlay_manager.h"
#include "present/panels_draw.h"
#include "present/score_box.h"
#include "present/tv_panels.h"
#include "render/draw_list.h"
#include "render/screen_image_store.h"
#include "software/driver.h"

namespace {

using Clock = std::chrono::steady_clock;

std::int32_t g_clock = 1200 << 16;
std::int32_t MatchClock() { return g_clock; }
std::int32_t PowerPlayLeft() { return 95 << 16; }
std::int32_t Health(int side, int) { return side == 0 ? 80 : 45; }
std::unique_ptr<render::DrawListNode> EmptyPage(int, const present::OverlayData&) {
  render::DrawListBuilder builder;
  return builder.Detach();
}

void BM_PanelsFrame(benchmark::State& state) {
  double simulation = 0.0;
  auto runner = bench::DefaultMatch(state, true, &simulation);
  if (runner == nullptr) return;
  bench::CountingCanvas canvas;
  render::Canvas2D* saved = present::OverlayPanels::canvas();
  present::OverlayPanels::SetCanvas(&canvas);

  present::ScoreBox box(&MatchClock);
  present::ScoreBoxMessage message;
  std::strcpy(message.away_abbreviation, "FEN");
  std::strcpy(message.home_abbreviation, "VEL");
  std::strcpy(message.period_text, "2ND");
  std::strcpy(message.message, "POWER PLAY");
  message.power_play_state = 9;
  message.power_play_time = &PowerPlayLeft;
  box.ShowMessage(message, 102, true);
  for (int i = 0; i < 120; ++i) box.Run();  // risen and unrolled

  const std::uint16_t fatigue[7] = {0x400, 0x800, 0x1000, 0x1800, 0x2000, 0x300, 0x1200};
  present::LineCoachStrip strips[2] = {present::LineCoachStrip(0), present::LineCoachStrip(1)};
  present::LineCoachPanel panels[2] = {present::LineCoachPanel(0), present::LineCoachPanel(1)};
  for (int side = 0; side < 2; ++side) {
    present::LineCoachStripMessage s;
    s.type = 200;
    s.name = side == 0 ? "FENWICK" : "VELMORE";
    s.forward_prefix = "L";
    s.defence_prefix = "D";
    s.fatigue = fatigue;
    s.layout = 4;
    s.forward_line = 1;
    s.defence_pair = 2;
    strips[side].OnMessage(s);
    present::LineCoachPanelMessage p;
    p.type = 203;
    p.title = "STRATEGY";
    p.options[0] = "DUMP AND CHASE";
    p.options[1] = "CARRY IN";
    p.options[2] = "TRAP";
    p.selection = 1;
    panels[side].OnMessage(p);
  }
  present::OverlayManager manager(&MatchClock, &EmptyPage);
  present::FightHealthBars bars(&manager, &Health);
  bars.Start(core::GameEventRecord{});
  manager.Run(nullptr);
  bars.Run();
  g_clock -= 5 << 16;  // past the fight page's delay: the bars draw
  manager.Run(nullptr);

  const std::uint64_t calls_before = canvas.calls;
  const std::uint64_t before = bench::HeapAllocations();
  const Clock::time_point start = Clock::now();
  for (auto _ : state) {
    present::OverlayPanels::ResetQueue();
    box.Run();
    for (auto& s : strips) s.Draw();
    for (auto& p : panels) p.Draw();
    bars.Run();
    present::OverlayPanels::FlushQueue();
  }
  const double iterations = static_cast<double>(state.iterations());
  const double frame = std::chrono::duration<double>(Clock::now() - start).count() / iterations;
  state.counters["x_simulation"] = frame / simulation;
  state.counters["allocs/frame"] = static_cast<double>(bench::HeapAllocations() - before) / iterations;
  state.counters["calls/frame"] = static_cast<double>(canvas.calls - calls_before) / iterations;
  bars.Stop();
  present::OverlayPanels::ResetQueue();
  present::OverlayPanels::SetCanvas(saved);
}
BENCHMARK(BM_PanelsFrame);

void BM_LoadOverlayArt(benchmark::State& state) {
  double simulation = 0.0;
  auto runner = bench::DefaultMatch(state, true, &simulation);
  if (runner == nullptr) return;
  const bench::SoftwareDriver driver(640, 480);
  {
    render::ScreenImageStore store(render::ScreenImageStore::kRendererCapacity);
    render::Canvas2D* saved = present::OverlayPanels::canvas();
    present::OverlayPanels::SetCanvas(&store);
    present::OverlayArt art;
    std::uint32_t entries = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
      art.Load();
      art.DrawLoadingScreen();
      present::OverlayPanels::FlushQueue();
      entries = store.used();
      art.Free();
      present::OverlayPanels::ResetQueue();
    }
    const double iterations = static_cast<double>(state.iterations());
    const double load = std::chrono::duration<double>(Clock::now() - start).count() / iterations;
    state.counters["ms"] = load * 1000.0;
    state.counters["x_simulation"] = load / simulation;
    state.counters["entries"] = static_cast<double>(entries);
    present::OverlayPanels::SetCanvas(saved);
  }
}
BENCHMARK(BM_LoadOverlayArt)->Unit(benchmark::kMillisecond);

void BM_SimulationFrame(benchmark::State& state) { bench::SimulationFrame(state); }
BENCHMARK(BM_SimulationFrame);

}  // namespace
