// Bytes as a camera database: the first 6240 bytes are the index, the grid file follows
// (as long as its own header says, or what is left), and the rest is the record file.
// Three loads (all three files; no grids; the index cut short), then every mode list,
// record lookup, grid lookup and mirror on every key and id found.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/log.h"
#include "present/camera_database.h"

namespace {

std::size_t GridFileLength(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < present::kGridHeaderSize) return bytes.size();
  std::size_t length = present::kGridHeaderSize;
  for (std::size_t slot = 0; slot < present::kGridSlots; ++slot) {
    const std::uint32_t id = bytes[slot * 4] | bytes[slot * 4 + 1] << 8 | bytes[slot * 4 + 2] << 16 |
                             static_cast<std::uint32_t>(bytes[slot * 4 + 3]) << 24;
    if (id != 0) length += std::size_t{bytes[100 + slot]} * bytes[125 + slot] * present::kGridCellSize;
  }
  return length < bytes.size() ? length : bytes.size();
}

// Each distinct key and id once: the lookups walk the whole index, so repeating them for
// every entry made an input cost the square of the index (26 inputs a second).
bool FirstTime(std::vector<std::uint32_t>& seen, std::uint32_t value) {
  const auto at = std::lower_bound(seen.begin(), seen.end(), value);
  if (at != seen.end() && *at == value) return false;
  seen.insert(at, value);
  return true;
}

void Exercise(present::CameraDatabase& db) {
  std::vector<std::uint32_t> ids, keys, looked_up;
  for (std::size_t i = 0; i < present::kIndexEntries; ++i) {
    if (FirstTime(keys, db.GetRecordKey(i))) {
      present::CameraRecordList list;
      db.CollectRecords(db.GetRecordKey(i), 0, list);
      db.CollectRecords(db.GetRecordKey(i), 1, list);
    }
    if (!FirstTime(looked_up, db.GetRecordId(i))) continue;
    const present::CameraRecord* rec = db.FindRecord(db.GetRecordId(i));
    (void)db.GetRecordIndex(rec);
    if (rec == nullptr) continue;
    ids.push_back(rec->id);
    if (rec->type() == present::kRecordGrid) {
      for (std::uint32_t g :
           {rec->grid.grid_fallback, rec->grid.grid_end0, rec->grid.grid_end1, rec->grid.grid_loose}) {
        ids.push_back(g);
      }
    }
    if (rec->type() == present::kRecordPath) (void)db.FindRecord(rec->path.next);
  }
  for (const present::CameraGrid& g : db.grids()) ids.push_back(g.id);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  for (std::uint32_t id : ids) {
    if (const present::CameraGrid* g = db.GetGrid(id)) (void)g->At(g->columns - 1, g->rows - 1);
    db.MirrorGrid(id);
    (void)db.IsGridMirrored(id);
  }
  for (std::uint32_t n = 0; n < 40; ++n) (void)db.Zone(n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::SetLogQuiet(true);
  const std::span<const std::uint8_t> all(data, size);
  const std::span<const std::uint8_t> index =
      all.first(size < present::kIndexFileSize ? size : present::kIndexFileSize);
  const std::span<const std::uint8_t> rest = all.subspan(index.size());
  const std::span<const std::uint8_t> grids = rest.first(GridFileLength(rest));
  const std::span<const std::uint8_t> records = rest.subspan(grids.size());
  const std::span<const std::uint8_t> short_index = index.first(index.size() / 2);
  present::CameraDatabase db;
  db.LoadImages(&records, &index, &grids);
  Exercise(db);
  db.LoadImages(&records, &index, nullptr);
  Exercise(db);
  db.LoadImages(&records, &short_index, &grids);
  Exercise(db);
  return 0;
}
