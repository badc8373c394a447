// The front end on the built data, drawn by the software driver off-screen, each
// measure beside the baseline of the same run:
//   - an idle tick on the team selection (screen 4: input, draw, present) against the
//     bare draw and present of that screen. Goal: at most 1.5 times the bare draw.
//   - unloading and loading screen 4 (its file, its objects and the screen's own steps)
//     against loading the front end's art alone. Goal: at most 2 times the art load.
//   - a write of every item of the front end's item table (each handler run), reported.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/block_heap.h"
#include "core/core_file.h"
#include "core/data_files.h"
#include "core/game_setup.h"
#include "frontend/fe_items.h"
#include "frontend/fe_shell.h"
#include "frontend/frontend_manager.h"
#include "gui/screen_app.h"
#include "gui/screen_engine.h"
#include "opal3d/inventory.h"
#include "opal3d/render_state.h"
#include "platform/log.h"

namespace {

class QuietShell : public frontend::FeShell {
 public:
  void RequestMode(std::int32_t) override {}
  void PauseFiveMs() override {}
  void StartMovie(const char*) override {}
  void ResetDisplay() override {}
  bool Running() override { return true; }
  void SoundEvent(int, std::uint32_t) override {}
};

// The driver, the data root and the front end on screen 4, once for every benchmark.
class FrontEnd {
 public:
  static FrontEnd& Get() {
    static FrontEnd instance;
    return instance;
  }
  bool ready() const { return ready_; }
  frontend::FrontEndManager& manager() { return *frontend::g_FrontEndManager; }

  // Everything the front end presents lies inside a frame.
  template <class Work>
  static void InFrame(Work work) {
    opal3d::BeginFrame();
    OddiRenderContext* rc = opal3d::GetRenderContext();
    rc->BeginScene();
    work();
    rc->EndScene();
    opal3d::EndFrame(1);
  }

 private:
  FrontEnd() {
    platform::SetLogQuiet(true);
    core::DataFileLocator::RecordStartup(GLACIER_DATA_DIR, GLACIER_DATA_DIR);
    core::CreateCoreHeap();
    core::InitFileSystem();
    opal3d::tDisplayParams params;
    params.driver = "oddisftr";
    params.setup = OddiDisplaySetup{640, 480, 16, 1, 0, 0, 0, 0};
    opal3d::InitRenderDriver(params);
    if (!opal3d::IsRenderDriverReady()) return;
    opal3d::InitInventory();
    core::g_GameSetup = &setup_;
    setup_.away_team = 5;
    setup_.home_team = 7;
    if (!frontend::StartFrontEnd(shell_, nullptr)) return;
    for (int i = 0; i < 10; ++i) InFrame([] { frontend::g_FrontEndManager->Tick(); });
    gui::ScreenEngine::SetInt(frontend::kItemNextScreen, 4);
    gui::ScreenEngine::SetInt(frontend::kItemForward, 1);
    for (int i = 0; i < 10; ++i) InFrame([] { frontend::g_FrontEndManager->Tick(); });
    ready_ = gui::ScreenEngine::GetInt(frontend::kItemScreen) == 4;
  }

  QuietShell shell_;
  core::GameSetup setup_;
  bool ready_ = false;
};

void BM_IdleTickOnTeams(benchmark::State& state) {
  FrontEnd& fe = FrontEnd::Get();
  if (!fe.ready()) return state.SkipWithError("the front end did not reach screen 4");
  for (auto _ : state) FrontEnd::InFrame([&] { fe.manager().Tick(); });
}
BENCHMARK(BM_IdleTickOnTeams)->Unit(benchmark::kMicrosecond);

void BM_BareDrawOfTeams(benchmark::State& state) {
  FrontEnd& fe = FrontEnd::Get();
  if (!fe.ready()) return state.SkipWithError("the front end did not reach screen 4");
  for (auto _ : state)
    FrontEnd::InFrame([] {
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
