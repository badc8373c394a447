// Standings after a counted game or a simulated day: BuildStandings over a full
// 82-game default season. Goal: at least 1,000 builds per second (under 1 ms), so the
// rebuild after every advance goes unnoticed.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "league/db_file.h"
#include "league/league.h"
#include "league/schedule.h"
#include "league/standings.h"

namespace {

using namespace league;

// The default league's structure and 82-game season with every game played: scores
// and leads from a fixed little generator, so every run measures the same season.
struct PlayedSeason {
  League league;
  // Builds the season in dependency order: the four structure tables, the schedule, then the
  // season header, whose club list is asked of the league once those tables have been read. Files
  // that fail to open are passed over without an error.
  PlayedSeason() {
    RootPathResolver resolver(GLACIER_DATA_DIR);
    DbFile db(resolver);
    // Only the four tables named here are loaded; the other database files are skipped, which
    // keeps the set-up short.
    for (const DatabaseFile& f : kDatabaseFiles) {
      if (f.slot != slot::kTeams && f.slot != slot::kLeagues && f.slot != slot::kConferences &&
          f.slot != slot::kDivisions)
        continue;
      // The slot is created before its file is opened, so a file that fails to open still leaves a
      // table in the slot, just with nothing read into it.
      RecordTable* table = league.CreateSlot(f.slot, f.tableId, f.capacity);
      if (db.OpenDbFile(0, 0, DbFileKind::kDatabase, std::string("database\\") + f.name) != kDbOk) continue;
      db.ReadTable(*table);
      db.CloseDbFile();
    }
    auto* schedule = static_cast<ScheduleTable*>(
        league.CreateSlot(kScheduleFile.slot, kScheduleFile.tableId, kScheduleFile.capacity));
    if (db.OpenDbFile(0, 0, DbFileKind::kDatabase, std::string("database\\") + kScheduleFile.name) == kDbOk) {
      db.ReadTable(*schedule);
      db.CloseDbFile();
    }
    std::uint32_t x = 12345;
    // The comma expression first stores the new state, then returns its upper 16 bits. The
    // unsigned product wraps at 32 bits, and the low bits of such a generator repeat quickly (the
    // lowest merely alternates), so they are dropped.
    auto next = [&x] { return x = x * 1664525u + 1013904223u, x >> 16; };
    for (ScheduleRecord& r : *schedule) {
      // Each score falls in 0 to 5.
      const int ag = static_cast<int>(next() % 6), hg = static_cast<int>(next() % 6);
      // Day and teams are read back and passed in again, so the game keeps its place in the
      // schedule. The cast to int comes before the subtraction, so remainders 0, 1 and 2 become
      // -1, 0 and 1. Equal scores, such as 3-3, pass 1 after the three drawn values, others 0.
      r.Fill(r.Get(ScheduleRecord::day), r.Get(ScheduleRecord::awayTeam), r.Get(ScheduleRecord::homeTeam), ag, hg,
             static_cast<int>(next() % 3) - 1, static_cast<int>(next() % 3) - 1, static_cast<int>(next() % 2),
             ag == hg ? 1 : 0, 1, 1);
    }
    auto* headers = league.CreateSlot(slot::kSeasonHeader, SeasonHeader::kTableId, 1);
    SeasonHeader* h = static_cast<SeasonHeaderTable*>(headers)->AppendZeroed();
    h->Set(SeasonHeader::gameType, 0);
    h->Set(SeasonHeader::seriesLength, 82);
    std::array<std::int32_t, 64> clubs{};
    const int n = league.ListLeagueTeamIds(clubs, 0);
    // The loop stops at 28 even if the league lists more clubs; with fewer, the remaining entries
    // stay as AppendZeroed left them.
    for (int i = 0; i < n && i < 28; ++i) h->SetTeamAt(i, clubs[static_cast<std::size_t>(i)]);
    league.CreateSlot(slot::kStandings, TeamSeasonStats::kTableId, 28);
  }
  // These three accessors dereference the result of Get directly, so they depend on the
  // constructor having created the slots.
  ScheduleTable& Schedule() { return *league.Get<ScheduleTable>(slot::kSchedule); }
  TeamSeasonStatsTable& Standings() { return *league.Get<TeamSeasonStatsTable>(slot::kStandings); }
  SeasonHeaderTable& Headers() { return *league.Get<SeasonHeaderTable>(slot::kSeasonHeader); }
};

// The season is built once, outside the timed loop, and every iteration passes the same tables to
// BuildStandings.
void BM_BuildStandings(benchmark::State& state) {
  PlayedSeason season;
  for (auto _ : state) {
    benchmark::DoNotOptimize(BuildStandings(season.league, season.Standings(), season.Schedule(), season.Headers()));
  }
  // Shows whether the schedule was really read, since the constructor does not report a file it
  // could not open.
  state.counters["games"] = season.Schedule().GetCount();
  state.counters["builds/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildStandings)->Unit(benchmark::kMicrosecond);

// The same record through the single-statistic members, as the screens read them.
void BM_BuildStandingsPerStatistic(benchmark::State& state) {
  PlayedSeason season;
  const ScheduleTable& t = season.Schedule();
  using Member = int (ScheduleTable::*)(int) const;
  // The table holds the members that take a team id and return one int. CurrentStreak returns two
  // values through references, so the loop calls it separately.
  static constexpr Member kMembers[] = {
      &ScheduleTable::GoalsFor,           &ScheduleTable::GoalsAgainst,        &ScheduleTable::HomeWins,
      &ScheduleTable::HomeLosses,         &ScheduleTable::HomeTies,            &ScheduleTable::AwayWins,
      &ScheduleTable::AwayLosses,         &ScheduleTable::AwayTies,            &ScheduleTable::LastTenWins,
      &ScheduleTable::LastTenLosses,      &ScheduleTable::LastTenTies,         &ScheduleTable::OvertimeWins,
      &ScheduleTable::OvertimeLosses,     &ScheduleTable::OvertimeTies,        &ScheduleTable::LeadAfter1Wins,
      &ScheduleTable::LeadAfter1Losses,   &ScheduleTable::LeadAfter1Ties,      &ScheduleTable::LeadAfter2Wins,
      &ScheduleTable::LeadAfter2Losses,   &ScheduleTable::LeadAfter2Ties,      &ScheduleTable::TrailAfter1Wins,
      &ScheduleTable::TrailAfter1Losses,  &ScheduleTable::TrailAfter1Ties,     &ScheduleTable::TrailAfter2Wins,
      &ScheduleTable::TrailAfter2Losses,  &ScheduleTable::TrailAfter2Ties,     &ScheduleTable::LevelAfter1Wins,
      &ScheduleTable::LevelAfter1Losses,  &ScheduleTable::LevelAfter1Ties,     &ScheduleTable::LevelAfter2Wins,
      &ScheduleTable::LevelAfter2Losses,  &ScheduleTable::LevelAfter2Ties,     &ScheduleTable::ScoredFirstWins,
      &ScheduleTable::ScoredFirstLosses,  &ScheduleTable::ScoredFirstTies,     &ScheduleTable::OpponentFirstWins,
      &ScheduleTable::OpponentFirstLosses, &ScheduleTable::OpponentFirstTies,  &ScheduleTable::WinsVsWinning,
      &ScheduleTable::LossesVsWinning,    &ScheduleTable::TiesVsWinning,       &ScheduleTable::WinsVsLosing,
      &ScheduleTable::LossesVsLosing,     &ScheduleTable::TiesVsLosing,        &ScheduleTable::LongestWinStreak,
      &ScheduleTable::LongestLossStreak,  &ScheduleTable::LongestUnbeatenStreak, &ScheduleTable::LongestWinlessStreak,
  };
  const SeasonHeader& h = *season.Headers().GetRecord(0);
  // One team per iteration keeps the runs short; the counter scales to whole builds.
  int team = 0;
  for (auto _ : state) {
    const int id = h.TeamAt(team);
    // Adding up every result and handing over the total keeps the compiler from dropping any of
    // the calls.
    int sum = 0;
    for (Member m : kMembers) sum += (t.*m)(id);
    int kind = 0, length = 0;
    t.CurrentStreak(id, kind, length);
    benchmark::DoNotOptimize(sum + kind + length);
    // Walks the header's entries 0 to 27 and wraps to 0, so the time averages over the clubs.
    team = (team + 1) % 28;
  }
  // An iteration covers one team of 28, so 2,800 iterations count as 100 builds.
  state.counters["builds/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) / 28.0, benchmark::Counter::kIsRate);
}
// The time printed is for one team; multiply it by 28 before comparing it with BM_BuildStandings.
BENCHMARK(BM_BuildStandingsPerStatistic)->Unit(benchmark::kMillisecond);

// Needs no database: the numbers 0 to 27 serve as team ids, and the last four entries of the array
// stay 0.
void BM_GenerateSeasonSchedule82(benchmark::State& state) {
  std::array<std::int32_t, 32> ids{};
  for (int i = 0; i < 28; ++i) ids[static_cast<std::size_t>(i)] = i;
  ScheduleTable table;
  // The table is sized once for an 82-game season and reused, so its creation is not timed.
  table.Create(ScheduleLength(0, 82));
  FixedSeed seeds(1998);
  for (auto _ : state) benchmark::DoNotOptimize(GenerateSeasonSchedule(table, 82, ids, seeds));
  state.counters["schedules/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GenerateSeasonSchedule82)->Unit(benchmark::kMicrosecond);

}  // namespace
