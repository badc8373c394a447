// The match statistics table (screen 36) on the default league, drawn by the software
// driver off-screen, beside the baseline of the same run:
//   - a full redraw with the match's lines: the table's window published (every column
//     asks each visible row's cell, as after a sort), then the screen drawn and presented;
//   - the baseline: the same screen drawn and presented with its texts unchanged.
// Goal: at most 3 times the baseline; the redraw's time is reported against 1 ms. (The
// baseline redraws nothing that changed, so the ratio is mostly the cost of drawing the
// table's 56 new texts; the 14-game season with and without the progress display is not
// measured here yet.)
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "frontend_driver.h"
#include "core/game_setup.h"
#include "frontend/fe_items.h"
#include "frontend/fe_stats.h"
#include "frontend/frontend_manager.h"
#include "gui/screen_app.h"
#include "gui/screen_engine.h"
#include "league/league_database.h"
#include "league/league_manager.h"
#include "league/path_resolver.h"

namespace {

// The driver, the default league with a match set up (team 5 away at team 3), and the
// front end on screen 36, once for every benchmark.
class MatchTable {
 public:
  static MatchTable& Get() {
    static MatchTable instance;
    return instance;
  }
  bool ready() const { return ready_; }

 private:
  MatchTable() {
    if (!bench::StartFrontEndDriver()) return;
    core::g_GameSetup = &setup_;
    setup_.away_team = 5;
    setup_.home_team = 3;
    saves_ = std::filesystem::temp_directory_path() / "bench_frontend_league_bench";
    std::filesystem::create_directories(saves_);
    paths_ = std::make_unique<league::RootPathResolver>(GLACIER_DATA_DIR, saves_.string());
    database_ = std::make_unique<league::LeagueDatabase>(*paths_, nullptr, seeds_);
    league::g_LeagueDatabase = database_.get();
    database_->Create(setup_, nullptr);
    league::LeagueManager* manager = database_->GetManager();
    if (!manager) return;
    manager->Step(0);
    manager->SetupGame(5, 3, 20, true);
    if (!frontend::StartFrontEnd(shell_, nullptr)) return;
    ready_ = bench::ShowFrontEndScreen(frontend::kMatchStatsScreen) && frontend::MatchStatsView().row_count > 0;
  }

  bench::QuietShell shell_;
  core::GameSetup setup_;
  std::filesystem::path saves_;
  std::unique_ptr<league::RootPathResolver> paths_;
  league::FixedSeed seeds_{1};
  std::unique_ptr<league::LeagueDatabase> database_;
  bool ready_ = false;
};

constexpr std::uint16_t kFirstColumnItem = 25500;

void BM_MatchTableRedraw(benchmark::State& state) {
  MatchTable& table = MatchTable::Get();
  if (!table.ready()) return state.SkipWithError("screen 36 did not show the match's lines");
  for (auto _ : state)
    bench::InFrame([] {
      // The window published again: every column asks its visible rows' cells.
      gui::ScreenEngine::SetInt(kFirstColumnItem, frontend::MatchStatsView().first_column);
      gui::ScreenEngine::DrawScreen(0);
      gui::ScreenEngine::Present();
    });
  state.counters["rows"] = frontend::MatchStatsView().row_count;
}
BENCHMARK(BM_MatchTableRedraw)->Unit(benchmark::kMicrosecond);

void BM_MatchTableDrawBaseline(benchmark::State& state) {
  MatchTable& table = MatchTable::Get();
  if (!table.ready()) return state.SkipWithError("screen 36 did not show the match's lines");
  for (auto _ : state)
    bench::InFrame([] {
      gui::ScreenEngine::DrawScreen(0);
      gui::ScreenEngine::Present();
    });
}
BENCHMARK(BM_MatchTableDrawBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
