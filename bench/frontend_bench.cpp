// The front end on the built data, drawn by the software driver off-screen, each
// measure beside the baseline of the same run:
//   - an idle tick on the team selection (screen 4: input, draw, present) against the
//     bare draw and present of that screen. Goal: at most 1.5 times the bare draw.
//   - unloading and loading screen 4 (its file, its objects and the screen's own steps)
//     against loading the front end's art alone. Goal: at most 2 times the art load.
//   - a write of every item of the front end's item table (each handler run), reported.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "frontend_driver.h"
#include "core/game_setup.h"
#include "frontend/fe_items.h"
#include "frontend/frontend_manager.h"
#include "gui/screen_app.h"
#include "gui/screen_engine.h"

namespace {

// The driver, the data root and the front end on screen 4, once for every benchmark.
class FrontEnd {
 public:
  static FrontEnd& Get() {
    static FrontEnd instance;
    return instance;
  }
  bool ready() const { return ready_; }
  frontend::FrontEndManager& manager() { return *frontend::g_FrontEndManager; }

 private:
  FrontEnd() {
    if (!bench::StartFrontEndDriver()) return;
    core::g_GameSetup = &setup_;
    setup_.away_team = 5;
    setup_.home_team = 7;
    if (!frontend::StartFrontEnd(shell_, nullptr)) return;
    ready_ = bench::ShowFrontEndScreen(4);
  }

  bench::QuietShell shell_;
  core::GameSetup setup_;
  bool ready_ = false;
};

void BM_IdleTickOnTeams(benchmark::State& state) {
  FrontEnd& fe = FrontEnd::Get();
  if (!fe.ready()) return state.SkipWithError("the front end did not reach screen 4");
  for (auto _ : state) bench::InFrame([&] { fe.manager().Tick(); });
}
BENCHMARK(BM_IdleTickOnTeams)->Unit(benchmark::kMicrosecond);

void BM_BareDrawOfTeams(benchmark::State& state) {
  FrontEnd& fe = FrontEnd::Get();
  if (!fe.ready()) return state.SkipWithError("the front end did not reach screen 4");
  for (auto _ : state)
    bench::InFrame([] {
      gui::ScreenEngine::DrawScreen(0);
      gui::ScreenEngine::Present();
    });
}
BENCHMARK(BM_BareDrawOfTeams)->Unit(benchmark::kMicrosecond);

void BM_ReloadTeams(benchmark::State& state) {
  FrontEnd& fe = FrontEnd::Get();
  if (!fe.ready()) return state.SkipWithError("the front end did not reach screen 4");
  for (auto _ : state) {
    fe.manager().UnloadScreen(4);
    fe.manager().LoadScreen(4);
  }
}
BENCHMARK(BM_ReloadTeams)->Unit(benchmark::kMicrosecond);

void BM_LoadFrontEndArt(benchmark::State& state) {
  FrontEnd& fe = FrontEnd::Get();
  if (!fe.ready()) return state.SkipWithError("the front end did not reach screen 4");
  for (auto _ : state) gui::ScreenEngine::LoadSharedImage("art/Fe/Common.o3d");
}
BENCHMARK(BM_LoadFrontEndArt)->Unit(benchmark::kMicrosecond);

void BM_WriteEveryItem(benchmark::State& state) {
  FrontEnd& fe = FrontEnd::Get();
  if (!fe.ready()) return state.SkipWithError("the front end did not reach screen 4");
  const auto rows = frontend::FeItemRows();
  for (auto _ : state)
    for (const gui::ScreenVariable& row : rows)
      if (row.type != gui::VarOwnedText && row.type != gui::VarTextRef) gui::ScreenEngine::SetInt(row.id, 0);
  state.counters["items"] = static_cast<double>(rows.size());
  // The writes leave the screen wherever they sent it; the other measures come first.
}
BENCHMARK(BM_WriteEveryItem)->Unit(benchmark::kMicrosecond);

}  // namespace
