// The pause menu over the built pause pages, drawing into a counting canvas, each measure
// beside the baseline of the same run:
//   - PauseMenu::Tick with the main list open and nothing changing (polling, the command
//     step, the draw of both layers) against ScreenEngine::DrawScreen of the same two
//     layers and the present. Goal: at most 1.5 times the bare draw. The time is to be
//     read against the match's tick of 33 ms.
//   - a page change: the line page (10) unloaded and loaded again, reported.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "core/block_heap.h"
#include "core/core_file.h"
#include "core/data_files.h"
#include "core/game_setup.h"
#include "counting_canvas.h"
#include "frontend/pause/pause_items.h"
#include "frontend/pause/pause_menu.h"
#include "gui/screen_app.h"
#include "gui/screen_engine.h"
#include "platform/log.h"
#include "present/overlay_language.h"

namespace {

// The menu open on the main list, once for every benchmark.
class Menu {
 public:
  static Menu& Get() {
    static Menu instance;
    return instance;
  }
  bool ready() const { return ready_; }

 private:
  Menu() {
    platform::SetLogQuiet(true);
    core::DataFileLocator::RecordStartup("", GLACIER_DATA_DIR);
    core::InitFileSystem(&core::StdioFileBackend());
    if (!core::CreateCoreHeap()) return;
    core::g_GameSetup = &setup_;
    setup_.period_length = 5;
    frontend::PauseMenu::Hooks().clock = [this] { return now_ += 33; };
    if (!language_.Load(0)) return;
    frontend::PauseMenu::Create(&canvas_);
    frontend::PauseMenu::LoadArt();
    frontend::PauseMenu::Open();
    frontend::PauseMenu::Step();
    const frontend::PauseMenu* m = frontend::PauseMenu::Get();
    ready_ = m && m->loaded[0] && m->loaded[1] && m->page[1] == 2;
  }

  bench::CountingCanvas canvas_;
  present::OverlayLanguage language_;
  core::GameSetup setup_;
  std::uint32_t now_ = 0;
  bool ready_ = false;
};

void BM_PauseTickOnMainList(benchmark::State& state) {
  if (!Menu::Get().ready()) return state.SkipWithError("the pause menu did not show its main list");
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) frontend::PauseMenu::Tick();
  // The percentage of the match's 33 ms tick that one menu tick takes.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["percent_of_33ms_tick"] = seconds * 100.0 / (static_cast<double>(state.iterations()) * 0.033);
}
BENCHMARK(BM_PauseTickOnMainList)->Unit(benchmark::kMicrosecond);

void BM_BareDrawOfMainList(benchmark::State& state) {
  if (!Menu::Get().ready()) return state.SkipWithError("the pause menu did not show its main list");
  for (auto _ : state) {
    gui::ScreenEngine::DrawScreen(0);
    gui::ScreenEngine::DrawScreen(1);
    gui::ScreenEngine::Present();
  }
}
BENCHMARK(BM_BareDrawOfMainList)->Unit(benchmark::kMicrosecond);

void BM_LinePageChange(benchmark::State& state) {
  if (!Menu::Get().ready()) return state.SkipWithError("the pause menu did not show its main list");
  for (auto _ : state) {
    frontend::PauseMenu::UnloadPage(1, 10);
    frontend::PauseMenu::ShowPage(1, 10);
  }
  frontend::PauseMenu::UnloadPage(1, 10);
  frontend::PauseMenu::ShowPage(1, 2);
}
BENCHMARK(BM_LinePageChange)->Unit(benchmark::kMicrosecond);

}  // namespace
