// Loading and writing the default league database, as after every played match.
// Goal: writing at least 500 k records/s of wall time, the temporary file and the
// rename that commits it included.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "league/db_file.h"
#include "league/league.h"

namespace {

using namespace league;

// Times the league tables in both directions: parsing the database files into a fresh League, and
// formatting loaded records back out as lines in a scratch folder. Both benchmarks start from
// LoadAll, which creates a slot's table before opening its file, so a file that fails to open
// still leaves its slot created but adds nothing to the returned count. The two history slots go
// through their own readers, the rest through ReadTable. The write benchmark loads once, ahead of
// its timed loop.
int LoadAll(DbFile& db, League& league) {
  int records = 0;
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
    records += table->GetCount();
  }
  return records;
}

void BM_LoadDefaultDatabase(benchmark::State& state) {
  RootPathResolver resolver(GLACIER_DATA_DIR);
  DbFile db(resolver);
  std::int64_t records = 0;
  for (auto _ : state) {
    // Constructed inside the loop so that no iteration loads into tables already filled; its
    // construction and teardown are therefore part of the measured time.
    League league;
    records += LoadAll(db, league);
    benchmark::DoNotOptimize(league.Slot(slot::kSkaters));
  }
  state.counters["records/s"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadDefaultDatabase)->Unit(benchmark::kMillisecond);

void BM_WriteDefaultDatabase(benchmark::State& state) {
  // The process id in the name keeps two runs at the same time out of each other's folder.
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("glacier_league_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(out / "saves");
  RootPathResolver resolver(GLACIER_DATA_DIR, out.string());
  DbFile db(resolver);
  League league;
  LoadAll(db, league);
  std::int64_t records = 0;
  for (auto _ : state) {
    for (const DatabaseFile& f : kDatabaseFiles) {
      // Every kind is written through the one line formatter, as the saves do.
      const RecordTable& table = *league.Slot(f.slot);
      db.OpenDbFile(0, 1, DbFileKind::kDatabase, std::string("saves\\") + f.name);
      const RecordLayout& layout = *LayoutForTableId(f.tableId);
      for (int i = 0; i < table.GetCount(); ++i) {
        db.BeginFormat();
        db.FormatFields(layout, table.GetRecordBytes(i));
        db.ComplementLine();
        db.WriteLine();
      }
      // Closing stays inside the timed loop because the goal includes committing the file.
      db.CloseDbFile();
      records += table.GetCount();
    }
  }
  state.counters["records/s"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
  // The error_code overload keeps a failed clean-up from throwing out of the benchmark.
  std::error_code ec;
  std::filesystem::remove_all(out, ec);
}
// With UseRealTime the records/s rate divides by wall time, so waiting on the disk counts too.
BENCHMARK(BM_WriteDefaultDatabase)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
