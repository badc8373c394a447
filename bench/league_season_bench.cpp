// A season's bookkeeping on the default data. Goals: at least 2,000 quick-simulated
// games/s for set-up plus merge (a season's 1,148 games under 0.6 s), 30/s for a played
// match's freeing set-up and reload, 20/s for a mid-season save and load, 5,000/s for
// the game tables of a quick-simulated game, 100/s for the full game tables of a played
// match and 50/s for a roster save round trip.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>

#include "core/game_setup.h"
#include "league/league_manager.h"
#include "league/rosters.h"
#include "league/saves.h"

namespace {

using namespace league;

class FixedSeed : public SeedSource {
 public:
  std::uint32_t Seed() override { return 1998; }
};

struct Scratch {
  std::filesystem::path root;
  Scratch() {
    root = std::filesystem::temp_directory_path() / ("glacier_season_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "saves");
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

std::array<std::int32_t, 33> Clubs(League& l) {
  std::array<std::int32_t, 33> list{};
  std::size_t n = 0;
  for (const TeamRecord& t : *l.Get<TeamTable>(slot::kTeams)) {
    const LeagueDef* d = l.GetTeamLeague(t.Get(TeamRecord::teamId));
    if (d && d->Get(LeagueDef::id) == 0 && n < 28) list[n++] = t.Get(TeamRecord::teamId);
  }
  return list;
}

// A league manager over the default database, saving into a scratch folder, with
// fixed seeds and (unless asked not to) an 82-game season started.
struct SeasonBench {
  Scratch dir;
  RootPathResolver paths{GLACIER_DATA_DIR, dir.root.string()};
  FixedSeed seeds;
  LeagueManager manager{paths};
  explicit SeasonBench(bool start_season = true) {
    manager.SetSeedSource(seeds);
    manager.NewLeague();
    if (start_season) manager.StartSeason(0, 82, Clubs(manager.league()), seeds);
  }
};

// A deterministic game: ice time and a few counters for every dressed player, five goals.
void FillGame(League& l, int k) {
  for (SkaterGameLine& s : *l.Get<SkaterGameLineTable>(slot::kSkaterGameLines)) {
    s.Set(SkaterGameLine::iceSeconds, 600 + k % 300);
    s.Set(SkaterGameLine::shots, k % 4);
  }
  for (GoalieGameLine& g : *l.Get<GoalieGameLineTable>(slot::kGoalieGameLines)) {
    g.Set(GoalieGameLine::secondsPlayed, 3600);
    g.Set(GoalieGameLine::shotsFaced, 30);
  }
  auto* log = l.Get<GoalLogTable>(slot::kGoalLog);
  for (int i = 0; i < 5; ++i) {
    GoalLogEntry* e = log->AppendZeroed();
    e->Set(GoalLogEntry::side, (i + k) % 2);
    e->Set(GoalLogEntry::periodBits, i % 3);
  }
}

void BM_SeasonGameBookkeepingBusy(benchmark::State& state) {
  SeasonBench bench;
  LeagueManager& m = bench.manager;
  m.busy = true;
  core::GameSetup setup;
  League& l = m.league();
  int k = 0;
  for (auto _ : state) {
    auto* schedule = l.Get<ScheduleTable>(slot::kSchedule);
    if (k >= schedule->GetCount()) {
      state.PauseTiming();
      for (ScheduleRecord& r : *schedule) r.Set(ScheduleRecord::played, 0);
      k = 0;
      state.ResumeTiming();
    }
    const ScheduleRecord& r = *schedule->GetRecord(k);
    m.SetupSeasonGame(r.Get(ScheduleRecord::awayTeam), r.Get(ScheduleRecord::homeTeam), 20, false);
    FillGame(l, k);
    m.AccumulateSeasonGame(setup);
    l.mode = LeagueMode::kSeason;  // the manager's return to mode 2
    ++k;
  }
  state.counters["games/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SeasonGameBookkeepingBusy);

void BM_PlayedMatchReload(benchmark::State& state) {
  SeasonBench bench;
  LeagueManager& m = bench.manager;
  League& l = m.league();
  for (auto _ : state) {
    const ScheduleRecord& r = *l.Get<ScheduleTable>(slot::kSchedule)->GetRecord(0);
    m.SetupSeasonGame(r.Get(ScheduleRecord::awayTeam), r.Get(ScheduleRecord::homeTeam), 20, false);
    m.ReloadAfterSeasonGame();
    l.mode = LeagueMode::kSeason;
  }
  state.counters["matches/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlayedMatchReload)->Unit(benchmark::kMillisecond);

void BM_SaveLoadSeason(benchmark::State& state) {
  SeasonBench bench;
  LeagueManager& m = bench.manager;
  for (auto _ : state) {
    SaveSeason(m.league(), m.db(), "Bench");
    m.EndSeason();
    m.LoadSeason("Bench_GCH_Season");
  }
  state.counters["round trips/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SaveLoadSeason)->Unit(benchmark::kMillisecond);

void BM_PrepareGameTablesBusy(benchmark::State& state) {
  SeasonBench bench;
  LeagueManager& m = bench.manager;
  m.busy = true;
  League& l = m.league();
  const ScheduleRecord r = *l.Get<ScheduleTable>(slot::kSchedule)->GetRecord(0);
  for (auto _ : state) {
    m.SetupSeasonGame(r.Get(ScheduleRecord::awayTeam), r.Get(ScheduleRecord::homeTeam), 20, false);
    l.mode = LeagueMode::kSeason;
  }
  state.counters["set-ups/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PrepareGameTablesBusy);

// Everything a played match prepares before it starts: the two teams' slot and coach
// copies, the game rosters, teams, team stats and stat lines, the user lines, both
// career-rank tables and the history, location, head-to-head, rivalry and created-player
// copies. The manager is kept busy so that the database tables stay; their freeing and
// reload are BM_PlayedMatchReload's.
void BM_PrepareGameTablesFull(benchmark::State& state) {
  SeasonBench bench(false);
  LeagueManager& m = bench.manager;
  m.busy = true;
  League& l = m.league();
  const std::array<std::int32_t, 33> clubs = Clubs(l);
  std::size_t k = 0;
  for (auto _ : state) {
    const int away = clubs[k % 28], home = clubs[(k + 5) % 28];
    if (!m.SetupExhibitionGame(away, home, 20, false)) {
      state.SkipWithError("the exhibition set-up was refused");
      break;
    }
    l.mode = LeagueMode::kDatabaseLoaded;  // the manager's return to mode 1
    ++k;
  }
  state.counters["set-ups/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PrepareGameTablesFull)->Unit(benchmark::kMillisecond);

void BM_SaveLoadRoster(benchmark::State& state) {
  SeasonBench bench(false);
  LeagueManager& m = bench.manager;
  League& l = m.league();
  SkaterRecord source{};
  for (int i = 0; i < 20; ++i) l.AddSkater(source);
  for (auto _ : state) {
    SaveRoster(l, m.db(), "Bench");
    LoadRoster(l, m.db(), "Bench_GCH_Roster");
  }
  state.counters["round trips/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SaveLoadRoster)->Unit(benchmark::kMillisecond);

}  // namespace
