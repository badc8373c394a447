// Bytes as a camera database: the first 6240 bytes are the index, the grid file follows
// (as long as its own header says, or what is left), and the rest is the record file.
// Three loads (all three files; no grids; the index cut short), each followed by mode lists
// and lookups that must agree with the index, and every grid lookup and mirror.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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

void Require(bool condition) {
  if (!condition) std::abort();
}

bool FirstTime(std::vector<std::uint32_t>& seen, std::uint32_t value) {
  const auto at = std::lower_bound(seen.begin(), seen.end(), value);
  if (at != seen.end() && *at == value) return false;
  seen.insert(at, value);
  return true;
}

// Every mode list and every lookup walks the whole index, so an input whose index names
// hundreds of keys cost hundreds of walks (170 inputs a second). Each load instead takes a
// few keys and ids, starting at an entry the input chooses, and one that holds no record:
// the walks are the same code whatever key they look for, and the fuzzer moves which
// records come first. Every entry's record is still read once per load.
constexpr std::size_t kKeysPerLoad = 4;
constexpr std::size_t kIdsPerLoad = 8;

void Exercise(present::CameraDatabase& db, std::size_t first_entry, bool lookups) {
  std::vector<std::uint32_t> ids, keys, looked_up;
  bool missing_seen = false;
  for (std::size_t n = 0; n < present::kIndexEntries; ++n) {
    const std::size_t i = (first_entry + n) % present::kIndexEntries;
    const present::CameraRecord* rec = db.GetRecord(i);
    if (rec != nullptr) {
      Require(rec->id == db.GetRecordId(i) && rec->key == db.GetRecordKey(i));
      if (rec->type() == present::kRecordGrid) {
        for (std::uint32_t g :
             {rec->grid.grid_fallback, rec->grid.grid_end0, rec->grid.grid_end1, rec->grid.grid_loose}) {
          ids.push_back(g);
        }
      }
    }
    if (!lookups) continue;
    // The first entry without a record stands for the keys and ids nothing answers.
    const bool missing = rec == nullptr && !missing_seen;
    if (missing) missing_seen = true;
    if (rec == nullptr && !missing) continue;
    const std::uint32_t key = db.GetRecordKey(i);
    if (keys.size() < kKeysPerLoad + 1 && FirstTime(keys, key)) {
      for (int kind = 0; kind < 2; ++kind) {
        present::CameraRecordList list;
        const std::uint16_t count = db.CollectRecords(key, kind, list);
        Require(count == list.count && count <= present::kModeListSize);
        for (std::uint16_t k = 0; k < count; ++k) {
          Require(list.records[k]->key == key && list.records[k]->is_eye() == (kind == 0));
          Require(k == 0 || list.records[k - 1]->GetPriority() <= list.records[k]->GetPriority());
        }
      }
    }
    if (looked_up.size() < kIdsPerLoad + 1 && FirstTime(looked_up, db.GetRecordId(i))) {
      const present::CameraRecord* found = db.FindRecord(db.GetRecordId(i));
      if (found == nullptr) continue;
      Require(found->id == db.GetRecordId(i) && db.GetRecord(db.GetRecordIndex(found)) == found);
      if (found->type() == present::kRecordPath) (void)db.FindRecord(found->path.next);
    }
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
  const std::size_t first_entry = size != 0 ? data[size - 1] * present::kIndexEntries / 256 : 0;
  present::CameraDatabase db;
  db.LoadImages(&records, &index, &grids);
  Exercise(db, first_entry, true);
  // The same index and records without the grids: only what the grids change is new.
  db.LoadImages(&records, &index, nullptr);
  Exercise(db, first_entry, false);
  db.LoadImages(&records, &short_index, &grids);
  Exercise(db, first_entry, true);
  return 0;
}
