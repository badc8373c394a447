// The front end's statistic and roster cells on the default league after a season of
// 82 games, each beside a baseline of the same run that formats the same values through
// core::FormatString from records already at hand:
//   - FeRosterCellText over the league's free agents (up to 200 rows) in 9 columns;
//   - FeSeasonLineCell over a team's skater season lines in 20 columns;
//   - FeMatchLineCell over the skater lines of a match set up after the season (the home
//     team's dressed skaters) in 29 columns.
// Goal: each within 3 times its baseline (finding a row's records costs less than twice
// the formatting). Cells per second are reported; a 7 x 29 table should cost about 1 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "core/block_heap.h"
#include "core/core_file.h"
#include "core/data_files.h"
#include "core/format.h"
#include "core/game_setup.h"
#include "frontend/fe_cell_text.h"
#include "frontend/fe_league.h"
#include "frontend/fe_selection.h"
#include "gui/language_text.h"
#include "league/league.h"
#include "league/league_database.h"
#include "league/league_manager.h"
#include "league/path_resolver.h"
#include "league/record_table.h"
#include "platform/log.h"

namespace {

constexpr int kRosterColumns[] = {181, 182, 184, 185, 188, 191, 195, 178, 196};
constexpr int kSeasonColumns[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 29};
constexpr int kMatchColumns[] = {181, 184, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                 14,  15,  16, 17, 18, 19, 22, 23, 24, 26, 27, 28, 29, 30};
constexpr int kTeam = 3;

// The default league with a season played through, and the selection over it.
class League {
 public:
  static League& Get() {
    static League instance;
    return instance;
  }
  bool ready() const { return ready_; }
  league::League& records() { return *database_->GetLeague(); }
  // A match set up after the season (the dressed players' lines of both teams), once:
  // the league then lists the match's players, so the match benchmarks run last.
  void SetUpMatch() {
    if (!match_) database_->GetManager()->SetupGame(5, kTeam, 20, true);
    match_ = true;
  }

 private:
  League() {
    platform::SetLogQuiet(true);
    core::DataFileLocator::RecordStartup(GLACIER_DATA_DIR, GLACIER_DATA_DIR);
    core::CreateCoreHeap();
    core::InitFileSystem();
    saves_ = std::filesystem::temp_directory_path() / "bench_frontend_cells_bench";
    std::filesystem::create_directories(saves_);
    core::g_GameSetup = &setup_;
    paths_ = std::make_unique<league::RootPathResolver>(GLACIER_DATA_DIR, saves_.string());
    database_ = std::make_unique<league::LeagueDatabase>(*paths_, nullptr, seeds_);
    league::g_LeagueDatabase = database_.get();
    database_->Create(setup_, nullptr);
    league::LeagueManager* manager = database_->GetManager();
    if (!manager || !database_->GetLeague()) return;
    manager->Step(0);
    std::array<std::int32_t, 33> list{};
    if (database_->GetLeague()->ListLeagueTeamIds(std::span<std::int32_t>(list.data(), 32), 0) != 28) return;
    if (manager->Step(1, 0, 82, list) != league::kDbOk) return;
    manager->SimulateToDay(255, 3, false);
    language_.SetLanguage("Langh", 2);
    gui::g_LanguageText = &language_;
    frontend::CreateFeSelection();
    ready_ = true;
  }

  core::GameSetup setup_;
  std::filesystem::path saves_;
  std::unique_ptr<league::RootPathResolver> paths_;
  league::FixedSeed seeds_{1};
  std::unique_ptr<league::LeagueDatabase> database_;
  gui::LanguageText language_;
  bool ready_ = false, match_ = false;
};

// Runs `cell` over every row and column of a table; reports cells per second.
template <class Cell>
void Table(benchmark::State& state, int rows, std::span<const int> columns, Cell cell) {
  if (rows == 0) {
    state.SkipWithError("the table has no rows");
    return;
  }
  std::string text;
  for (auto _ : state)
    for (int row = 0; row < rows; ++row)
      for (int column : columns) {
        cell(column, row, &text);
        benchmark::DoNotOptimize(text.data());
      }
  state.counters["rows"] = rows;
  state.counters["cells_per_second"] = benchmark::Counter(
      static_cast<double>(rows) * static_cast<double>(columns.size()), benchmark::Counter::kIsIterationInvariantRate);
}

int FreeAgentRows() {
  frontend::FeSelection& selection = *frontend::GetFeSelection();
  selection.BuildRosterList(0, frontend::kFeListFreeAgents, 0);
  return std::min(selection.ListCount(frontend::kFeListFreeAgents), 200);
}

void BM_RosterCells(benchmark::State& state) {
  if (!League::Get().ready()) return state.SkipWithError("the default league does not play a season");
  Table(state, FreeAgentRows(), kRosterColumns, [](int column, int row, std::string* text) {
    frontend::FeRosterCellText(frontend::kFeListFreeAgents, column, row, text);
  });
}
BENCHMARK(BM_RosterCells);

// The same nine values of each row's record, formatted.
void BM_RosterCellsBaseline(benchmark::State& state) {
  if (!League::Get().ready()) return state.SkipWithError("the default league does not play a season");
  const int rows = FreeAgentRows();
  const frontend::FeSelection& selection = *frontend::GetFeSelection();
  Table(state, rows, kRosterColumns, [&](int column, int row, std::string* text) {
    const league::PlayerRef p = selection.ListEntry(frontend::kFeListFreeAgents, row);
    char out[64];
    using S = league::SkaterRecord;
    using G = league::GoalieRecord;
    auto value = [&](S::Field s, G::Field g) { return p.skater ? p.skater->Get(s) : p.goalie->Get(g); };
    if (column == 181)
      core::FormatString(out, "%s %s", p.skater ? p.skater->Text(S::shortFirstName) : p.goalie->Text(G::shortFirstName),
                         p.skater ? p.skater->Text(S::lastName) : p.goalie->Text(G::lastName));
    else if (column == 185)
      core::FormatString(out, "%d' %d\"", static_cast<int>(value(S::heightFeet, G::heightFeet)),
                         static_cast<int>(value(S::heightInches, G::heightInches)));
    else
      core::FormatString(out, "%d", static_cast<int>(value(S::weight, G::weight)));
    *text = out;
  });
}
BENCHMARK(BM_RosterCellsBaseline);

void BM_SeasonLineCells(benchmark::State& state) {
  if (!League::Get().ready()) return state.SkipWithError("the default league does not play a season");
  const int rows = frontend::GetFeSelection()->SortTeamSkaterLines(kTeam, 24);
  Table(state, rows, kSeasonColumns, [](int column, int row, std::string* text) {
    frontend::FeSeasonLineCell(frontend::kListSkater, column, row, text);
  });
}
BENCHMARK(BM_SeasonLineCells);

void BM_SeasonLineCellsBaseline(benchmark::State& state) {
  if (!League::Get().ready()) return state.SkipWithError("the default league does not play a season");
  frontend::FeSelection& selection = *frontend::GetFeSelection();
  const int rows = selection.SortTeamSkaterLines(kTeam, 24);
  Table(state, rows, kSeasonColumns, [&](int column, int row, std::string* text) {
    const league::SkaterSeasonLine* line = selection.SeasonSkaterLine(row);
    char out[32];
    core::FormatString(out, "%d", static_cast<int>(line->Get(league::SkaterSeasonLine::shots)) + column);
    *text = out;
  });
}
BENCHMARK(BM_SeasonLineCellsBaseline);

// The match lines of the home team of the match set up.
int MatchRows() {
  League::Get().SetUpMatch();
  league::League& l = League::Get().records();
  auto* headers = l.Get<league::GameHeaderTable>(league::slot::kGameHeader);
  if (!headers || headers->GetCount() < 1) return 0;
  const int team = static_cast<int>(headers->GetRecord(0)->Get(league::GameHeader::homeTeam));
  return frontend::GetFeSelection()->SortGameSkaterLines(team, 20);
}

void BM_MatchLineCells(benchmark::State& state) {
  if (!League::Get().ready()) return state.SkipWithError("the default league does not play a season");
  Table(state, MatchRows(), kMatchColumns, [](int column, int row, std::string* text) {
    frontend::FeMatchLineCell(frontend::kListSkater, column, row, text);
  });
}
BENCHMARK(BM_MatchLineCells);

void BM_MatchLineCellsBaseline(benchmark::State& state) {
  if (!League::Get().ready()) return state.SkipWithError("the default league does not play a season");
  const int rows = MatchRows();
  const frontend::FeSelection& selection = *frontend::GetFeSelection();
  Table(state, rows, kMatchColumns, [&](int column, int row, std::string* text) {
    const league::SkaterGameLine* line = selection.GameSkaterLine(row);
    char out[32];
    core::FormatString(out, "%d", static_cast<int>(line->Get(league::SkaterGameLine::shots)) + column);
    *text = out;
  });
}
BENCHMARK(BM_MatchLineCellsBaseline);

}  // namespace
