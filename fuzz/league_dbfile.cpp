// League database and save files from outside: every table kind and both history
// readers must read any bytes without leaving their records or tables.
// Seeds: the .dat files under build/<preset>/data/database/.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "league/db_file.h"
#include "league/record_table.h"
#include "platform/log.h"

namespace {
const std::filesystem::path& Folder() {
  static const std::filesystem::path dir = [] {
    std::random_device rd;
    auto p = std::filesystem::temp_directory_path() / ("glacier_fuzz_dbfile_" + std::to_string(rd()));
    std::filesystem::create_directories(p / "database");
    return p;
  }();
  return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = (platform::SetLogQuiet(true), true);
  (void)quiet;
  {
    std::ofstream out(Folder() / "database" / "input.dat", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  league::RootPathResolver resolver(Folder().string());
  league::DbFile db(resolver);
  for (const league::RecordLayout* layout : league::AllLayouts()) {
    auto table = league::NewTableForId(layout->tableId);
    table->Create(64);
    if (db.OpenDbFile(0, 0, league::DbFileKind::kSeasonSave, "database\\input.dat") != league::kDbOk) return 0;
    // The tables after an end marker too, as a save holds several.
    for (int section = 0; section < 4; ++section) db.ReadTable(*table);
    db.CloseDbFile();
  }
  league::SkaterHistoryTable skaters;
  skaters.Create(64);
  league::GoalieHistoryTable goalies;
  goalies.Create(64);
  if (db.OpenDbFile(0, 0, league::DbFileKind::kDatabase, "database\\input.dat") == league::kDbOk) {
    db.ReadHistoryLines(skaters);
    db.CloseDbFile();
  }
  if (db.OpenDbFile(0, 0, league::DbFileKind::kDatabase, "database\\input.dat") == league::kDbOk) {
    db.ReadGoalieHistoryLines(goalies);
    db.CloseDbFile();
  }
  return 0;
}
