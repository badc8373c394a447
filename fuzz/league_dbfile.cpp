// League database and save files from outside: every table kind and both history
// readers must read any bytes without leaving their records or tables. The bytes are
// read from memory; opening and writing files has its own tests.
// Seeds: the .dat files of the built database (build/<preset>/data/database/).
#include <cstddef>
#include <cstdint>
#include <span>

#include "league/db_file.h"
#include "league/path_resolver.h"
#include "league/record_table.h"
#include "platform/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = (platform::SetLogQuiet(true), true);
  (void)quiet;
  const std::span<const std::uint8_t> bytes(data, size);
  static const league::RootPathResolver resolver("fuzz-input");
  league::DbFile db(resolver);
  // One table kind an input, chosen by its last byte, keeps every input cheap; the
  // mutations reach every kind.
  const auto layouts = league::AllLayouts();
  if (size > 0 && !layouts.empty()) {
    const league::RecordLayout* layout = layouts[data[size - 1] % layouts.size()];
    auto table = league::NewTableForId(layout->tableId);
    table->Create(64);
    db.OpenDbBytes(league::DbFileKind::kSeasonSave, bytes);
    // The tables after an end marker too, as a save holds several.
    for (int section = 0; section < 4; ++section) db.ReadTable(*table);
    db.CloseDbFile();
  }
  league::SkaterHistoryTable skaters;
  skaters.Create(64);
  db.OpenDbBytes(league::DbFileKind::kDatabase, bytes);
  db.ReadHistoryLines(skaters);
  db.CloseDbFile();
  league::GoalieHistoryTable goalies;
  goalies.Create(64);
  db.OpenDbBytes(league::DbFileKind::kDatabase, bytes);
  db.ReadGoalieHistoryLines(goalies);
  db.CloseDbFile();
  return 0;
}
