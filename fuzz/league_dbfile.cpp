// League database and save files from outside: every table kind and both history
// readers must read any bytes without leaving their records or tables. The bytes are
// read from memory; opening and writing files has its own tests.
// Seeds: the .dat files of the built database (build/<preset>/data/database/).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "league/db_file.h"
#include "league/path_resolver.h"
#include "league/record_table.h"
#include "platform/log.h"

namespace {

// The tables live across inputs: each input starts them empty, and every record it
// appends is zeroed first, so nothing of one input reaches the next.
league::RecordTable& TableFor(std::size_t layoutIndex, const league::RecordLayout& layout) {
  static std::vector<std::unique_ptr<league::RecordTable>> tables;
  if (tables.size() <= layoutIndex) tables.resize(layoutIndex + 1);
  std::unique_ptr<league::RecordTable>& table = tables[layoutIndex];
  if (!table) {
    table = league::NewTableForId(layout.tableId);
    table->Create(64);
  }
  table->SetCount(0);
  return *table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = (platform::SetLogQuiet(true), true);
  (void)quiet;
  if (size == 0) return 0;
  const std::span<const std::uint8_t> bytes(data, size);
  static const league::RootPathResolver resolver("fuzz-input");
  league::DbFile db(resolver);
  // One reader an input, chosen by its last byte: every table kind, then the two
  // history readers. Each input is read once, and the mutations reach every reader.
  const auto layouts = league::AllLayouts();
  const std::size_t choice = data[size - 1] % (layouts.size() + 2);
  if (choice < layouts.size()) {
    league::RecordTable& table = TableFor(choice, *layouts[choice]);
    db.OpenDbBytes(league::DbFileKind::kSeasonSave, bytes);
    // The tables after an end marker too, as a save holds several.
    for (int section = 0; section < 4; ++section) db.ReadTable(table);
    db.CloseDbFile();
    return 0;
  }
  static league::SkaterHistoryTable skaters;
  static league::GoalieHistoryTable goalies;
  static const bool created = (skaters.Create(64), goalies.Create(64), true);
  (void)created;
  db.OpenDbBytes(league::DbFileKind::kDatabase, bytes);
  if (choice == layouts.size()) {
    skaters.SetCount(0);
    db.ReadHistoryLines(skaters);
  } else {
    goalies.SetCount(0);
    db.ReadGoalieHistoryLines(goalies);
  }
  db.CloseDbFile();
  return 0;
}
