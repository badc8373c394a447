// The front end's long lists on the default league, the free agents topped up with
// created players towards 800 (the created players' ids, 3650 to 3899, stop them at some
// 300 on the default league; the counter says how many were listed):
//   - the free-agent screen (23) set up again: both lists built (the team's and the free
//     agents, sorted by name) and every row on screen of their six columns asked through
//     the node lists;
//   - the baseline: League::ListFreeAgents of the same players alone.
// Goal: at most 3 times the baseline, so the cells never dominate; the refresh is
// reported against a quarter of a 60 Hz frame (4.17 ms). The roster sorted by each of
// its eight keys (a team's players, the list the roster screen shows) is reported too.
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "frontend_driver.h"
#include "core/game_setup.h"
#include "frontend/fe_items.h"
#include "frontend/fe_selection.h"
#include "frontend/fe_trades.h"
#include "frontend/frontend_manager.h"
#include "gui/screen_engine.h"
#include "league/league.h"
#include "league/league_database.h"
#include "league/league_manager.h"
#include "league/path_resolver.h"

namespace {

constexpr int kWantedFreeAgents = 800;
constexpr std::uint16_t kAgentSetup = 27700, kAgentCount = 27707;

// The driver, the default league with its free agents topped up, and the front end on
// the free-agent screen, once for every benchmark.
class FreeAgents {
 public:
  static FreeAgents& Get() {
    static FreeAgents instance;
    return instance;
  }
  bool ready() const { return ready_; }
  league::League* league() const { return league_; }
  int free_agents() const { return free_agents_; }

 private:
  FreeAgents() {
    if (!bench::StartFrontEndDriver()) return;
    core::g_GameSetup = &setup_;
    setup_.away_team = 5;
    setup_.home_team = 3;
    saves_ = std::filesystem::temp_directory_path() / "bench_frontend_lists_bench";
    std::filesystem::create_directories(saves_);
    paths_ = std::make_unique<league::RootPathResolver>(GLACIER_DATA_DIR, saves_.string());
    database_ = std::make_unique<league::LeagueDatabase>(*paths_, nullptr, seeds_);
    league::g_LeagueDatabase = database_.get();
    database_->Create(setup_, nullptr);
    league::LeagueManager* manager = database_->GetManager();
    if (!manager) return;
    manager->Step(0);
    league_ = database_->GetLeague();
    if (!league_) return;
    // Created skaters join the free agents until there are 800 or no room is left.
    league::SkaterRecord source{};
    for (int n = CountFreeAgents(); n < kWantedFreeAgents; ++n) {
      const std::string last = "Made" + std::to_string(n);
      source.SetText(league::SkaterRecord::firstName, "Bench");
      source.SetText(league::SkaterRecord::lastName, last.c_str());
      if (!league_->AddSkater(source)) break;
    }
    free_agents_ = CountFreeAgents();
    if (!frontend::StartFrontEnd(shell_, nullptr)) return;
    ready_ = free_agents_ > 0 && bench::ShowFrontEndScreen(frontend::kFreeAgentScreen) &&
             gui::ScreenEngine::GetInt(kAgentCount) == free_agents_;
  }
  int CountFreeAgents() const { return league_->ListFreeAgents(refs_, false); }

  bench::QuietShell shell_;
  core::GameSetup setup_;
  std::filesystem::path saves_;
  std::unique_ptr<league::RootPathResolver> paths_;
  league::FixedSeed seeds_{1};
  std::unique_ptr<league::LeagueDatabase> database_;
  league::League* league_ = nullptr;
  mutable std::array<league::PlayerRef, 4096> refs_{};
  int free_agents_ = 0;
  bool ready_ = false;
};

void BM_FreeAgentScreenRefresh(benchmark::State& state) {
  FreeAgents& f = FreeAgents::Get();
  if (!f.ready()) return state.SkipWithError("the free-agent screen did not list the free agents");
  for (auto _ : state) gui::ScreenEngine::SetInt(kAgentSetup, 1);
  state.counters["free_agents"] = f.free_agents();
}
BENCHMARK(BM_FreeAgentScreenRefresh)->Unit(benchmark::kMicrosecond);

void BM_ListFreeAgentsBaseline(benchmark::State& state) {
  FreeAgents& f = FreeAgents::Get();
  if (!f.ready()) return state.SkipWithError("the free-agent screen did not list the free agents");
  static std::array<league::PlayerRef, 4096> refs{};
  for (auto _ : state) benchmark::DoNotOptimize(f.league()->ListFreeAgents(refs, false));
  state.counters["free_agents"] = f.free_agents();
}
BENCHMARK(BM_ListFreeAgentsBaseline)->Unit(benchmark::kMicrosecond);

// The roster screen's eight sort keys (position, number, name, height, weight, birth
// year, status, rating) over the away team's players.
void BM_RosterSort(benchmark::State& state) {
  FreeAgents& f = FreeAgents::Get();
  frontend::FeSelection* selection = frontend::GetFeSelection();
  if (!f.ready() || !selection) return state.SkipWithError("no front end");
  static constexpr int kKeys[8] = {20, 34, 25, 32, 2, 0, 33, 12};
  const int key = kKeys[state.range(0)];
  for (auto _ : state) selection->BuildRosterList(5, frontend::kFeListRosterSorted, key);
  state.counters["players"] = selection->ListCount(frontend::kFeListRoster);
}
BENCHMARK(BM_RosterSort)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

}  // namespace
