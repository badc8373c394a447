// The match statistics table (screen 36) on the default league, drawn by the software
// driver off-screen, beside the baseline of the same run:
//   - a full redraw with the match's lines: the table's window published (every column
//     asks each visible row's cell, as after a sort), then the screen drawn and presented;
//   - the baseline: the same screen drawn and presented with its texts unchanged.
//   - a second baseline: the whole screen drawn again with its texts unchanged (every
//     element marked changed).
// Goal: at most 3 times the baseline; the redraw's time is reported against 1 ms. (The
// first baseline redraws nothing that changed, so against it the ratio is the cost of
// painting the table's new texts; against the second it is what asking the cells adds
// to a paint.)
// And a 14-game season of every club of the default league simulated through the front
// end's league (FeLeague::SimulateCompetition), with the progress display installed
// (FeDatabaseProgress on the calendar: the score panel written, input run, the screen
// drawn and the shell's 5 ms pause slept, at most once per 33 ms of simulation) beside
// the same season without it. Goal: within 1.2 times, the quick simulator's own goal for
// a sleeping callback.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <span>
#include <thread>

#include "frontend_driver.h"
#include "core/game_setup.h"
#include "frontend/fe_calendar.h"
#include "frontend/fe_items.h"
#include "frontend/fe_league.h"
#include "frontend/fe_stats.h"
#include "frontend/frontend_manager.h"
#include "gui/screen_app.h"
#include "gui/screen_engine.h"
#include "league/league.h"
#include "league/league_database.h"
#include "league/league_manager.h"
#include "league/path_resolver.h"

namespace {

// The shell's pause sleeps while the season runs with its progress shown, as the game's
// does; the drawing benchmarks keep it quiet.
class BenchShell : public bench::QuietShell {
 public:
  void PauseFiveMs() override {
    if (sleep) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  bool sleep = false;
};

// The driver, the default league with a match set up (team 5 away at team 3), and the
// front end on screen 36, once for every benchmark.
class MatchTable {
 public:
  static MatchTable& Get() {
    static MatchTable instance;
    return instance;
  }
  bool ready() const { return ready_; }
  league::LeagueDatabase* database() { return database_.get(); }
  BenchShell& shell() { return shell_; }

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

  BenchShell shell_;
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

// The baseline that paints what the redraw paints and more: every element of the screen
// marked changed and drawn again, texts unchanged. (The drawing above paints nothing
// new, so the redraw's cost is mostly the software rasteriser filling the table's area.)
void BM_MatchTableRepaintBaseline(benchmark::State& state) {
  MatchTable& table = MatchTable::Get();
  if (!table.ready()) return state.SkipWithError("screen 36 did not show the match's lines");
  for (auto _ : state)
    bench::InFrame([] {
      gui::ScreenEngine::RefreshAllElements();
      gui::ScreenEngine::DrawScreen(0);
      gui::ScreenEngine::Present();
    });
}
BENCHMARK(BM_MatchTableRepaintBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The default league of its own for the seasons (the match table's is set up for its
// match), installed as the game's database while a season runs.
class SeasonLeague {
 public:
  static SeasonLeague& Get() {
    static SeasonLeague instance;
    return instance;
  }
  league::LeagueDatabase* database() { return database_.get(); }
  std::array<std::int32_t, 33>& list() { return list_; }
  bool ready() const { return ready_; }

 private:
  SeasonLeague() {
    saves_ = std::filesystem::temp_directory_path() / "bench_frontend_league_bench_season";
    std::filesystem::create_directories(saves_);
    paths_ = std::make_unique<league::RootPathResolver>(GLACIER_DATA_DIR, saves_.string());
    database_ = std::make_unique<league::LeagueDatabase>(*paths_, nullptr, seeds_);
    database_->Create(setup_, nullptr);
    league::LeagueManager* manager = database_->GetManager();
    if (!manager || !database_->GetLeague()) return;
    manager->Step(0);
    list_.fill(63);
    ready_ = database_->GetLeague()->ListLeagueTeamIds(std::span<std::int32_t>(list_.data(), 32), 0) == 28;
    list_[32] = 0;  // no user team: every game is the computer's
  }

  core::GameSetup setup_;
  std::filesystem::path saves_;
  std::unique_ptr<league::RootPathResolver> paths_;
  league::FixedSeed seeds_{2};
  std::unique_ptr<league::LeagueDatabase> database_;
  std::array<std::int32_t, 33> list_{};
  bool ready_ = false;
};

// A new 14-game season of league 0's 28 clubs, then every game of it played through the
// front end's league on the calendar, with or without the progress display.
void SimulateSeason(benchmark::State& state, bool progress) {
  MatchTable& table = MatchTable::Get();
  SeasonLeague& season = SeasonLeague::Get();
  if (!table.ready() || !season.ready()) return state.SkipWithError("no front end or no league of 28 clubs");
  league::LeagueDatabase* const match_database = league::g_LeagueDatabase;
  league::g_LeagueDatabase = season.database();
  frontend::FeLeague& fe_league = frontend::GetFeLeague();
  int games = 0;
  if (!bench::ShowFrontEndScreen(frontend::kCalendarScreen)) state.SkipWithError("no calendar");
  for (auto _ : state) {
    state.PauseTiming();
    fe_league.EndCompetition();
    const int status = fe_league.StartCompetition(0, 14, season.list());
    fe_league.ShowSimulationProgress(progress);
    table.shell().sleep = progress;
    state.ResumeTiming();
    if (status != league::kDbOk) {
      state.SkipWithError("the season did not start");
      break;
    }
    bench::InFrame([&] { games = fe_league.SimulateCompetition(255); });
  }
  fe_league.ShowSimulationProgress(false);
  table.shell().sleep = false;
  league::g_LeagueDatabase = match_database;
  state.counters["games"] = games;
}

void BM_SeasonWithProgress(benchmark::State& state) { SimulateSeason(state, true); }
BENCHMARK(BM_SeasonWithProgress)->Unit(benchmark::kMillisecond);

void BM_SeasonBaseline(benchmark::State& state) { SimulateSeason(state, false); }
BENCHMARK(BM_SeasonBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
