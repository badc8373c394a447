// A season's bookkeeping on the default data. Goals: at least 2,000 quick-simulated
// games/s for set-up plus merge (a season's 1,148 games under 0.6 s), 30/s for a played
// match's freeing set-up and reload, 20/s for a mid-season save and load, 5,000/s for
// the game tables of a quick-simulated game, 100/s for the full game tables of a played
// match and 50/s for a roster save round trip. The quick simulator: at least 8,000
// games/s at 5-minute periods and 2,500 at 20; a whole season simulated (set-up, game,
// merge) in under 1 s, which is at most 10 times the bookkeeping of its games, at 5 and
// at 20-minute periods; a progress display that sleeps 5 ms costs at most 20 % more.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "core/game_setup.h"
#include "core/random.h"
#include "league/game_simulator.h"
#include "league/league_database.h"
#include "league/league_manager.h"
#include "league/rosters.h"
#include "league/saves.h"
#include "league/stats_recorder.h"

namespace {

using namespace league;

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

// A copy of a table's records at the same capacity.
std::unique_ptr<RecordTable> CopyTable(const RecordTable& from) {
  std::unique_ptr<RecordTable> t = NewTableForId(from.GetTableId());
  t->Create(from.GetCapacity());
  if (from.GetCount() > 0)
    std::memcpy(t->GetRecords(), from.GetRecords(),
                static_cast<std::size_t>(from.GetCount()) * static_cast<std::size_t>(from.GetRecordSize()));
  t->SetCount(from.GetCount());
  return t;
}

// A league manager over the default database, saving into a scratch folder, with
// fixed seeds and (unless asked not to) an 82-game season started.
struct SeasonBench {
  Scratch dir;
  RootPathResolver paths{GLACIER_DATA_DIR, dir.root.string()};
  FixedSeed seeds{1998};
  core::GameSetup setup;
  LeagueDatabase root{paths, nullptr, seeds};
  LeagueManager& manager;
  explicit SeasonBench(bool start_season = true) : manager(CreatedManager(root, setup)) {
    manager.Step(0);
    if (start_season) manager.Step(1, 0, 82, Clubs(manager.league()));
  }
  static LeagueManager& CreatedManager(LeagueDatabase& root, core::GameSetup& setup) {
    root.Create(setup, nullptr);
    return *root.GetManager();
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

// The root's quick simulator with the recorder behind a counting sink.
struct QuickSim {
  StatsRecorder& recorder;
  GameSimulator& simulator;
  SeedSequence seeds{2026};
  core::GameSetup setup;
  std::int64_t events = 0;
  explicit QuickSim(LeagueManager& m) : recorder(*m.root().GetRecorder()), simulator(*m.simulator) {
    simulator.SetSeedSource(seeds);
    simulator.SetEventSink(&QuickSim::Count, this);
  }
  static int Count(void* context, const EventView& e) {
    auto* self = static_cast<QuickSim*>(context);
    ++self->events;
    return self->recorder.OnGameEvent(e);
  }
};

// One exhibition of teams 5 and 7 at the given period minutes; set-up and merge untimed.
void BM_RunSimulation(benchmark::State& state) {
  SeasonBench bench(false);
  LeagueManager& m = bench.manager;
  m.busy = true;
  QuickSim sim(m);
  const int minutes = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    m.SetupExhibitionGame(5, 7, minutes, false);
    state.ResumeTiming();
    sim.simulator.RunSimulation(sim.setup, 5, 7, minutes, false);
    state.PauseTiming();
    m.ReloadAfterExhibition();
    m.FinishExhibition();
    state.ResumeTiming();
  }
  state.counters["games/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["events/s"] = benchmark::Counter(static_cast<double>(sim.events), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RunSimulation)->Arg(5)->Arg(20)->Unit(benchmark::kMicrosecond);

void SleepFiveMs(void*, int, int, int, int) { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

// Every game of the default 82-game season through set-up, simulation and merge.
void SimulateSeason(benchmark::State& state, bool sleepyProgress) {
  SeasonBench bench;
  LeagueManager& m = bench.manager;
  m.busy = true;
  QuickSim sim(m);
  const int minutes = static_cast<int>(state.range(0));
  if (sleepyProgress) sim.simulator.SetProgressCallback(&SleepFiveMs, nullptr);
  League& l = m.league();
  for (auto _ : state) {
    state.PauseTiming();
    auto* schedule = l.Get<ScheduleTable>(slot::kSchedule);
    for (ScheduleRecord& r : *schedule) r.Set(ScheduleRecord::played, 0);
    state.ResumeTiming();
    for (int k = 0; k < schedule->GetCount(); ++k) {
      const ScheduleRecord& r = *schedule->GetRecord(k);
      const int away = r.Get(ScheduleRecord::awayTeam), home = r.Get(ScheduleRecord::homeTeam);
      m.SetupSeasonGame(away, home, minutes, true);
      sim.simulator.RunSimulation(sim.setup, away, home, minutes, true);
      m.AccumulateSeasonGame(sim.setup);
      l.mode = LeagueMode::kSeason;  // the manager's return to mode 2
    }
  }
  state.counters["games/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 1148.0, benchmark::Counter::kIsRate);
}
void BM_SimulateSeason(benchmark::State& state) { SimulateSeason(state, false); }
BENCHMARK(BM_SimulateSeason)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);
void BM_SimulateSeasonSleepyProgress(benchmark::State& state) { SimulateSeason(state, true); }
BENCHMARK(BM_SimulateSeasonSleepyProgress)->Arg(5)->Unit(benchmark::kMillisecond);

// The whole 82-game season through the manager at the default options (5-minute
// periods), standings included: compare with BM_SimulateSeason/5, the same games
// without the manager's progression.
void BM_SimulateToDay255(benchmark::State& state) {
  SeasonBench bench;
  LeagueManager& m = bench.manager;
  QuickSim sim(m);
  League& l = m.league();
  int games = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (ScheduleRecord& r : *l.Get<ScheduleTable>(slot::kSchedule)) r.Set(ScheduleRecord::played, 0);
    state.ResumeTiming();
    games = m.SimulateToDay(255, 5, false);
  }
  state.counters["games"] = games;
}
BENCHMARK(BM_SimulateToDay255)->Unit(benchmark::kMillisecond);

// Best-of-7 playoffs from their start to the champion, round by round.
void BM_PlayoffsBestOf7(benchmark::State& state) {
  SeasonBench bench;
  LeagueManager& m = bench.manager;
  QuickSim sim(m);
  m.SimulateToDay(255, 5, false);
  // The season played, kept aside: every iteration starts its playoffs from it.
  League& l = m.league();
  const std::unique_ptr<RecordTable> season = CopyTable(*l.Slot(slot::kSchedule));
  const SeasonHeader header = *l.GetSeasonHeader();
  int games = 0;
  for (auto _ : state) {
    state.PauseTiming();
    l.SetSlot(slot::kSchedule, CopyTable(*season));
    *l.GetSeasonHeader() = header;
    state.ResumeTiming();
    m.Step(1, 0, 7);
    games = 0;
    for (int round = 0; round < 4; ++round) {
      games += m.SimulateToDay(255, 5, false);
      if (round < 3) m.RegenerateSchedule();
    }
  }
  state.counters["games"] = games;
}
BENCHMARK(BM_PlayoffsBestOf7)->Unit(benchmark::kMillisecond);

// One user team, from day 0 to its first game.
void BM_AdvanceToNextUserGame(benchmark::State& state) {
  SeasonBench bench;
  LeagueManager& m = bench.manager;
  QuickSim sim(m);
  League& l = m.league();
  SeasonHeader& h = *l.GetSeasonHeader();
  // The user plays the last team of the list, whose first game is some days in.
  h.Set(SeasonHeader::userTeamMask, static_cast<std::int32_t>(1u << 27));
  std::array<ScheduleRecord*, 32> found{};
  for (auto _ : state) {
    state.PauseTiming();
    for (ScheduleRecord& r : *l.Get<ScheduleTable>(slot::kSchedule)) r.Set(ScheduleRecord::played, 0);
    state.ResumeTiming();
    benchmark::DoNotOptimize(m.AdvanceToNextUserGame(found, 5, false));
  }
}
BENCHMARK(BM_AdvanceToNextUserGame)->Unit(benchmark::kMillisecond);

// One weighted draw of a scorer among five skaters on the ice.
void BM_PickWeightedPlayer(benchmark::State& state) {
  SeasonBench bench(false);
  LeagueManager& m = bench.manager;
  m.busy = true;
  QuickSim sim(m);
  m.SetupExhibitionGame(5, 7, 20, false);
  sim.simulator.BeginForTest(sim.setup, 20, false, 1, 0);
  TeamSimulator& team = sim.simulator.first();
  team.Setup(*m.league().Get<TeamTable>(slot::kTeams)->FindByTeam(5), 5);
  team.StartShift();
  core::SeedRandom(1998);
  std::int64_t rounds = 0;
  for (auto _ : state) {
    int r = 0;
    benchmark::DoNotOptimize(PickWeightedPlayer(team, &ScorerWeight, {}, &r));
    rounds += r;
  }
  state.counters["rounds/draw"] = static_cast<double>(rounds) / static_cast<double>(state.iterations());
  core::RestoreRandomStartState();
}
BENCHMARK(BM_PickWeightedPlayer);

}  // namespace
