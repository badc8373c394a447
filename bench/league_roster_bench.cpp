// The roster screens' queries on the default database, as menus and captions call
// them every frame. Goals: at least 10,000 calls/s for ListLineupSkaters and
// SkaterRank, 1,000/s for the jersey sort of a full line-up; TopSkaters is reported.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "league/db_file.h"
#include "league/league.h"
#include "league/stat_fields.h"

namespace {

using namespace league;

// The default database in its read order (mode 1) and a season line per skater with
// numbers spread by a fixed rule.
struct DefaultLeague {
  RootPathResolver resolver{GLACIER_DATA_DIR};
  League league;
  // The first team's id and the first skater of its line-up, which the benchmarks use as query
  // arguments; player stays 0 if that line-up is empty.
  int team = 0;
  int player = 0;
  // Loads the tables first, since the season lines take their ids from the skater table and the
  // line-up query needs the teams and skaters in place.
  DefaultLeague() {
    DbFile db(resolver);
    for (const DatabaseFile& f : kDatabaseFiles) {
      RecordTable* table = league.CreateSlot(f.slot, f.tableId, f.capacity);
      if (db.OpenDbFile(0, 0, DbFileKind::kDatabase, std::string("database\\") + f.name) != kDbOk) continue;
      if (f.slot == slot::kSkaterHistory)
        db.ReadHistoryLines(*league.Get<SkaterHistoryTable>(f.slot));
      else if (f.slot == slot::kGoalieHistory)
        db.ReadGoalieHistoryLines(*league.Get<GoalieHistoryTable>(f.slot));
      else
        db.ReadTable(*table);
      db.CloseDbFile();
    }
    league.mode = LeagueMode::kDatabaseLoaded;
    auto* lines = static_cast<SkaterSeasonLineTable*>(
        league.CreateSlot(slot::kSkaterSeasonLines, SkaterSeasonLine::kTableId, capacity::kSkaters));
    const auto* skaters = league.Get<SkaterTable>(slot::kSkaters);
    // Fills the table to capacity, so ranking queries face a full set of lines. Rows past the
    // loaded skaters get made-up ids: with 700 skaters, row 700 would get 3700.
    for (int i = 0; i < capacity::kSkaters; ++i) {
      SkaterSeasonLine* l = lines->AppendZeroed();
      const int id = i < skaters->GetCount() ? skaters->GetRecord(i)->Get(SkaterRecord::playerId) : 3000 + i;
      l->Set(SkaterSeasonLine::playerId, id);
      l->Set(SkaterSeasonLine::gamesPlayed, 1 + i % 82);
      // Each multiplier shares no factor with its modulus, so the values run through the whole
      // range before repeating. Row 3 gets 4 games, 111 % 50 = 11 goals, 159 % 70 = 19 assists and
      // 33 shots.
      l->Set(SkaterSeasonLine::evenGoals, (i * 37) % 50);
      l->Set(SkaterSeasonLine::evenAssists, (i * 53) % 70);
      l->Set(SkaterSeasonLine::shots, (i * 11) % 300);
    }
    team = league.Get<TeamTable>(slot::kTeams)->GetRecord(0)->Get(TeamRecord::teamId);
    std::array<SkaterRecord*, 64> lineup{};
    if (league.ListLineupSkaters(lineup, team) > 0) player = lineup[0]->Get(SkaterRecord::playerId);
  }
};

// Built on the first call and then shared by the benchmarks, which call it ahead of their timed
// loops, so loading is not measured. A benchmark that changed the league would affect those run
// after it.
DefaultLeague& Default() {
  static DefaultLeague d;
  return d;
}

void BM_ListLineupSkaters(benchmark::State& state) {
  DefaultLeague& d = Default();
  std::array<SkaterRecord*, 64> out{};
  for (auto _ : state) benchmark::DoNotOptimize(d.league.ListLineupSkaters(out, d.team));
  state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ListLineupSkaters);

void BM_SortLineupByJersey(benchmark::State& state) {
  DefaultLeague& d = Default();
  std::array<PlayerRef, 64> players{};
  // Capped at the array size so that the span built from n cannot reach past the end of work.
  const int n = std::min<int>(d.league.ListLineupPlayersUnsorted(players, d.team), 64);
  std::array<PlayerRef, 64> work{};
  for (auto _ : state) {
    // Restores the unsorted order before each sort; without it every iteration after the first
    // would sort an already sorted line-up. The copy is timed along with the sort.
    work = players;
    d.league.SortPlayerRecords(std::span<PlayerRef>(work.data(), static_cast<std::size_t>(n)), d.team,
                               kPlayerKeyJersey);
    benchmark::DoNotOptimize(work.data());
  }
  // Reported as a plain number, not a rate, so calls/s can be read against the size of the line-up
  // sorted.
  state.counters["players"] = n;
  state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SortLineupByJersey);

void BM_SkaterRank(benchmark::State& state) {
  DefaultLeague& d = Default();
  for (auto _ : state) benchmark::DoNotOptimize(d.league.SkaterRank(d.player, 1));
  state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SkaterRank);

void BM_TopSkaters(benchmark::State& state) {
  DefaultLeague& d = Default();
  // Holds exactly the 10 entries the call asks for; change both together.
  std::array<SkaterSeasonLine*, 10> out{};
  for (auto _ : state) benchmark::DoNotOptimize(d.league.TopSkaters(out, 1, 10));
  state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TopSkaters);

}  // namespace
