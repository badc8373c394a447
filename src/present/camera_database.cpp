/*
 * Loads the camera records and grids from three data files and answers lookups on them. LoadImages
 * empties everything, decodes the index, follows its offsets into the record file, then reads the
 * grids. keys_, ids_ and record_of_ run parallel by index entry, and record_of_ gives the place in
 * records_, which holds only the entries that could be read. Damaged parts are logged and left out
 * instead of failing the load. Pointers handed out refer to the database's own storage, so they
 * must not be kept across a Free or another load.
 */
#include "present/camera_database.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/byte_io.h"
#include "core/data_files.h"
#include "platform/log.h"

namespace present {

namespace {

constexpr const char* kRecordFile = "cam/database.two";
constexpr const char* kIndexFile = "cam/database.lus";
constexpr const char* kGridFile = "cam/database.mad";

// A whole data file, or false when it is missing.
bool ReadWhole(const char* name, std::vector<std::uint8_t>& out) {
  std::FILE* f = core::DataFileLocator::Open(name, "rb");
  if (f == nullptr) {
    platform::LogF("camera database: %s is missing", name);
    return false;
  }
  out.clear();
  std::uint8_t block[4096];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) out.insert(out.end(), block, block + n);
  std::fclose(f);
  return true;
}

// The reads follow the byte order of the record, so moving one shifts all fields after it. The
// seek passes the four bytes ReadRecords has already taken and four more that are not decoded.
void ReadFixed(core::ByteReader& r, FixedCameraRecord& c) {
  r.Seek(8);
  c.duration = r.I16();
  c.priority = r.U8();
  c.follow = r.U8();
  c.fov_start = r.U16();
  c.fov_end = r.U16();
  for (std::int32_t& v : c.position) v = r.I32();
  c.subject = r.U32();
  c.zones = r.U32();
  for (std::uint16_t& v : c.limits) v = r.U16();
  c.options = r.U8();
}

void ReadPath(core::ByteReader& r, PathNodeRecord& c) {
  r.Seek(8);
  c.duration = r.I16();
  c.fov_start = r.U16();
  c.fov_end = r.U16();
  c.priority = r.U8();
  c.tangent_scale = r.U8();
  c.zones = r.U32();
  c.next = r.U32();
  c.alternative = r.U32();
  for (std::int32_t& v : c.position) v = r.I32();
}

void ReadGridCamera(core::ByteReader& r, GridCameraRecord& c) {
  r.Seek(8);
  c.zones = r.U32();
  c.subject = r.U32();
  c.duration = r.U16();
  c.priority = r.U8();
  c.columns = r.U8();
  c.rows = r.U8();
  // The rows end at byte 21; the seek skips three bytes to bring the following words back to a
  // multiple of four.
  r.Seek(24);
  c.grid_fallback = r.U32();
  c.grid_end0 = r.U32();
  c.grid_end1 = r.U32();
  c.grid_loose = r.U32();
  c.zoom_near = r.I32();
  c.zoom_far = r.I32();
  for (std::uint16_t& v : c.limits) v = r.U16();
}

// The fields called word are named after their byte offset in the record. Twelve words fill bytes
// 8 to 55, so the centre starts at byte 56.
void ReadOrbit(core::ByteReader& r, OrbitCameraRecord& c) {
  r.Seek(8);
  c.word8 = r.I32();
  c.word12 = r.I32();
  c.word16 = r.I32();
  c.azimuth_end = r.I32();
  c.word24 = r.I32();
  c.word28 = r.I32();
  c.word32 = r.I32();
  c.fov_start = r.I32();
  c.radius_min = r.I32();
  c.radius_max = r.I32();
  c.polar_min = r.I32();
  c.polar_max = r.I32();
  for (std::int32_t& v : c.centre) v = r.I32();
  c.zones = r.U32();
  c.subject = r.U32();
  c.duration = r.I16();
  c.priority = r.U8();
  c.options = r.U8();
}

void ReadZone(core::ByteReader& r, ZoneRecord& c) {
  r.Seek(4);
  c.number = r.U8();
  // Bytes 5 to 7, after the one-byte number, are not decoded.
  r.Seek(8);
  for (std::int32_t& v : c.centre) v = r.I32();
  for (std::int32_t& v : c.size) v = r.I32();
}

}  // namespace

// Sizes in bytes, counting the four-byte header. Types without a case get the header alone, so
// ReadRecords can still keep such a record under its id. A field added to one of the readers above
// needs its size raised here, because the reader is cut to this length.
std::size_t RecordSize(std::uint8_t type) {
  switch (type) {
    case kRecordFixed:
      return 45;
    case kRecordPath:
      return 40;
    case kRecordGrid:
      return 56;
    case kRecordCell:
      return 28;
    case kRecordOrbit:
      return 80;
    case kRecordZone:
      return 32;
    default:
      return 4;
  }
}

// A point on a face is outside, as both comparisons are strict. With centre 0 and size 10 the half
// is 5, so -4 to 4 is inside; size 11 gives the same, and a size of 0 or 1 on one axis contains
// nothing. The 64-bit half keeps the sums from overflowing near the ends of the 32-bit range.
bool ZoneRecord::Contains(const std::int32_t point[3]) const {
  for (int a = 0; a < 3; ++a) {
    const std::int64_t half = size[a] / 2;
    if (!(centre[a] - half < point[a] && point[a] < centre[a] + half)) return false;
  }
  return true;
}

// Types without a priority count as 0, which CollectRecords would sort to the front.
std::uint8_t CameraRecord::GetPriority() const {
  switch (type()) {
    case kRecordFixed:
      return fixed.priority;
    case kRecordPath:
      return path.priority;
    case kRecordGrid:
      return grid.priority;
    case kRecordOrbit:
      return orbit.priority;
    default:
      return 0;
  }
}

std::uint32_t CameraRecord::GetZoneMask() const {
  switch (type()) {
    case kRecordFixed:
      return fixed.zones;
    case kRecordPath:
      return path.zones;
    case kRecordGrid:
      return grid.zones;
    case kRecordOrbit:
      return orbit.zones;
    default:
      return 0;
  }
}

// Scales the byte so that 255 becomes 32768, which is one half in 16.16 fixed point; 128 gives
// 16448. The largest product, 255 << 16, fits in 32 bits.
std::int32_t CameraRecord::GetFrameHalfWidth() const { return (std::int32_t{half_width} << 16) / 510; }
std::int32_t CameraRecord::GetFrameHalfHeight() const { return (std::int32_t{half_height} << 16) / 510; }

void CameraDatabase::Load() {
  std::vector<std::uint8_t> two, lus, mad;
  const bool has_two = ReadWhole(kRecordFile, two);
  const bool has_lus = ReadWhole(kIndexFile, lus);
  const bool has_mad = ReadWhole(kGridFile, mad);
  const std::span<const std::uint8_t> s_two(two), s_lus(lus), s_mad(mad);
  // A missing file is passed as null, an empty one as an empty span, which LoadImages then reports
  // by its size. The spans view local vectors, so LoadImages has to copy what it keeps.
  LoadImages(has_two ? &s_two : nullptr, has_lus ? &s_lus : nullptr, has_mad ? &s_mad : nullptr);
}

// The -1 entries make lookups return null, even for id 0, which the cleared ids_ would otherwise
// match.
void CameraDatabase::Free() {
  keys_.fill(0);
  ids_.fill(0);
  record_of_.fill(-1);
  zones_.fill(-1);
  records_.clear();
  grids_.clear();
  index_read_ = false;
}

void CameraDatabase::LoadImages(const std::span<const std::uint8_t>* records,
                                const std::span<const std::uint8_t>* index,
                                const std::span<const std::uint8_t>* grids) {
  Free();
  std::array<std::uint32_t, kIndexEntries> offsets;
  offsets.fill(kNoEntry);
  if (index != nullptr) {
    if (index->size() != kIndexFileSize) {
      platform::LogF("camera database: the index is %zu bytes, not %zu; no records", index->size(), kIndexFileSize);
    } else {
      // Three arrays of little-endian words (keys, ids, record offsets), the size known:
      // decoded straight from the bytes, 1,560 words being most of a load's reading.
      const std::uint8_t* words = index->data();
      const auto word = [words](std::size_t n) {
        const std::uint8_t* b = words + n * 4;
        // The top byte is made unsigned before its shift, so that it does not land in the sign bit
        // of an int.
        return static_cast<std::uint32_t>(b[0] | b[1] << 8 | b[2] << 16) | static_cast<std::uint32_t>(b[3]) << 24;
      };
      // With 520 entries, entry 5 has its key at byte 20, its id at byte 2100 and its offset at
      // byte 4180.
      for (std::size_t i = 0; i < kIndexEntries; ++i) {
        keys_[i] = word(i);
        ids_[i] = word(kIndexEntries + i);
        offsets[i] = word(2 * kIndexEntries + i);
      }
      index_read_ = true;
    }
  }
  // Without the record file no entry has a record.
  if (index_read_ && records != nullptr) ReadRecords(*records, offsets);
  // Grids do not depend on the index and are read even when it was rejected. The size check has to
  // come last, as it compares records with grids.
  if (grids != nullptr) ReadGrids(*grids);
  CheckGridSizes();
}

void CameraDatabase::ReadRecords(std::span<const std::uint8_t> file,
                                 const std::array<std::uint32_t, kIndexEntries>& offsets) {
  records_.reserve(kIndexEntries);
  for (std::size_t i = 0; i < kIndexEntries; ++i) {
    const std::uint32_t offset = offsets[i];
    if (offset == kNoEntry) continue;
    // The first test guards the second: with an offset past the end, the unsigned difference would
    // wrap to a huge size. Four bytes are needed whatever the type, for the header read below.
    if (offset > file.size() || file.size() - offset < 4) {
      platform::LogF("camera record %u: offset %u is past the end of the record file (%zu bytes); dropped", ids_[i],
                     offset, file.size());
      continue;
    }
    const std::uint8_t type = file[offset] & 15;
    const std::size_t size = RecordSize(type);
    // Must pass before the subspan below, which requires the whole record to lie inside the file.
    if (file.size() - offset < size) {
      platform::LogF("camera record %u: type %u needs %zu bytes at offset %u, the record file has %zu; dropped",
                     ids_[i], type, size, offset, file.size());
      continue;
    }
    core::ByteReader r(file.subspan(offset, size));
    CameraRecord rec;
    rec.id = ids_[i];
    rec.key = keys_[i];
    rec.flags = r.U16();
    rec.half_width = r.U8();
    rec.half_height = r.U8();
    switch (type) {
      case kRecordFixed:
        ReadFixed(r, rec.fixed);
        break;
      case kRecordPath:
        ReadPath(r, rec.path);
        break;
      case kRecordGrid:
        ReadGridCamera(r, rec.grid);
        break;
      case kRecordOrbit:
        ReadOrbit(r, rec.orbit);
        break;
      case kRecordZone:
        ReadZone(r, rec.zone);
        break;
      default:
        break;  // cells and unknown types carry no fields the cameras read
    }
    // Taken before the push, so it is the place the new record gets. There is at most one record
    // for each index entry, which keeps the number within 16 bits.
    record_of_[i] = static_cast<std::int16_t>(records_.size());
    records_.push_back(rec);
    if (type == kRecordZone) {
      // The number comes from the file and indexes zones_, so its range is tested first. The first
      // record to claim a number keeps it; a later one is still found by its id but not through
      // Zone.
      if (rec.zone.number >= kZones) {
        platform::LogF("camera record %u: zone number %u is above 31; ignored", rec.id, rec.zone.number);
      } else if (zones_[rec.zone.number] < 0) {
        zones_[rec.zone.number] = record_of_[i];
      }
    }
  }
}

// The header holds the ids, columns and rows of all slots as three arrays. The cells follow with
// no offsets, so each grid starts where the one before it ended. That is why a grid that runs past
// the file ends the reading, while one that is merely too small is stepped over.
void CameraDatabase::ReadGrids(std::span<const std::uint8_t> file) {
  if (file.size() < kGridHeaderSize) {
    platform::LogF("camera grids: the grid file is %zu bytes, shorter than its %zu-byte header; no grids", file.size(),
                   kGridHeaderSize);
    return;
  }
  core::ByteReader r(file);
  std::uint32_t ids[kGridSlots];
  std::uint8_t columns[kGridSlots], rows[kGridSlots];
  for (std::uint32_t& id : ids) id = r.U32();
  for (std::uint8_t& c : columns) c = r.U8();
  for (std::uint8_t& n : rows) n = r.U8();
  r.Seek(kGridHeaderSize);
  for (std::size_t slot = 0; slot < kGridSlots; ++slot) {
    // An id of 0 marks a free slot, which takes up no cells.
    if (ids[slot] == 0) continue;
    const std::size_t count = std::size_t{columns[slot]} * rows[slot];
    if (r.remaining() < count * kGridCellSize) {
      platform::LogF(
          "camera grid %u: %u x %u needs %zu cells, the grid file holds %zu more bytes; it and the "
          "grids after it are dropped",
          ids[slot], columns[slot], rows[slot], count, r.remaining());
      return;
    }
    // Comes after the length check, so the skip stays inside the file. A grid with 0 columns needs
    // no cells, passes that check and is dropped here.
    if (columns[slot] < 2 || rows[slot] < 2) {
      platform::LogF("camera grid %u: %u x %u is below 2 x 2; dropped", ids[slot], columns[slot], rows[slot]);
      r.Skip(count * kGridCellSize);
      continue;
    }
    CameraGrid grid;
    grid.id = ids[slot];
    grid.columns = columns[slot];
    grid.rows = rows[slot];
    grid.cells.resize(count);
    // These reads take 16 bytes a cell, which must agree with kGridCellSize or the following grids
    // are read from the wrong place.
    for (GridCell& cell : grid.cells) {
      cell.x = r.I32();
      cell.y = r.I32();
      cell.z = r.I32();
      cell.fov = r.U16();
      cell.follow = r.U8();
      cell.window = r.U8();
    }
    grids_.push_back(std::move(grid));
  }
}

// A grid camera that names a grid of another size than its own columns and rows is told
// once: the cameras always use the grid's own size.
void CameraDatabase::CheckGridSizes() {
  for (const CameraRecord& rec : records_) {
    if (rec.type() != kRecordGrid) continue;
    const GridCameraRecord& g = rec.grid;
    for (std::uint32_t id : {g.grid_fallback, g.grid_end0, g.grid_end1, g.grid_loose}) {
      const CameraGrid* grid = GetGrid(id);
      // Ids with no loaded grid pass without a message, and the break limits a record to one
      // message even if several of its grids differ.
      if (grid != nullptr && (grid->columns != g.columns || grid->rows != g.rows)) {
        platform::LogF("camera record %u: grid %u is %u x %u, the record says %u x %u; the grid's size is used", rec.id,
                       id, grid->columns, grid->rows, g.columns, g.rows);
        break;
      }
    }
  }
}

// The index is the position in the index file, not in records_. The result is null past the end
// and for an entry that is unused or was dropped.
const CameraRecord* CameraDatabase::GetRecord(std::size_t index) const {
  if (index >= kIndexEntries || record_of_[index] < 0) return nullptr;
  return &records_[static_cast<std::size_t>(record_of_[index])];
}

// The first entry with the id decides: if it has no record the result is null, and later entries
// are not tried.
const CameraRecord* CameraDatabase::FindRecord(std::uint32_t id) const {
  for (std::size_t i = 0; i < kIndexEntries; ++i) {
    if (ids_[i] == id) return GetRecord(i);
  }
  return nullptr;
}

// Compares addresses, so a copy of a record is not found. The result 0 means either the first
// entry or not found, and a caller that cares must check which.
std::size_t CameraDatabase::GetRecordIndex(const CameraRecord* record) const {
  if (record == nullptr) return 0;
  for (std::size_t i = 0; i < kIndexEntries; ++i) {
    if (GetRecord(i) == record) return i;
  }
  return 0;
}

// Fills out with the matching records, lowest priority value first. The list stops at
// kModeListSize before the sort, so matches further on in the index are left out whatever their
// priority.
std::uint16_t CameraDatabase::CollectRecords(std::uint32_t key, int kind, CameraRecordList& out) const {
  out.count = 0;
  // The key first: most entries answer another key, and their records need no look.
  for (std::size_t i = 0; i < kIndexEntries && out.count < kModeListSize; ++i) {
    if (keys_[i] != key || record_of_[i] < 0) continue;
    const CameraRecord& rec = records_[static_cast<std::size_t>(record_of_[i])];
    // Kind 0 asks for eye records and any other value for the rest; records flagged as linked only
    // are never listed.
    if ((rec.flags & kFlagLinkedOnly) != 0 || rec.is_eye() != (kind == 0)) continue;
    out.records[out.count++] = &rec;
  }
  // Records of equal priority may change places: priorities 2, 2, 1 swap the first with the last,
  // which leaves the two 2s in reverse index order.
  for (std::uint16_t i = 0; i < out.count; ++i) {
    for (std::uint16_t j = i + 1; j < out.count; ++j) {
      if (out.records[i]->GetPriority() > out.records[j]->GetPriority()) std::swap(out.records[i], out.records[j]);
    }
  }
  return out.count;
}

const ZoneRecord* CameraDatabase::Zone(std::uint32_t number) const {
  if (number >= kZones || zones_[number] < 0) return nullptr;
  return &records_[static_cast<std::size_t>(zones_[number])].zone;
}

CameraGrid* CameraDatabase::FindGrid(std::uint32_t id) {
  // 0 stands for no grid, as in the file's slots.
  if (id == 0) return nullptr;
  for (CameraGrid& g : grids_) {
    if (g.id == id) return &g;
  }
  return nullptr;
}

// The cast only shares the search: FindGrid changes nothing, and the result is const again.
const CameraGrid* CameraDatabase::GetGrid(std::uint32_t id) const {
  return const_cast<CameraDatabase*>(this)->FindGrid(id);
}

bool CameraDatabase::IsGridMirrored(std::uint32_t id) const {
  const CameraGrid* g = GetGrid(id);
  return g != nullptr && g->mirrored;
}

// Flips the grid in place by exchanging opposite rows and negating y in all cells. With 5 rows, 0
// trades with 4 and 1 with 3, while row 2 stays and only has its y negated. A second call restores
// the grid, and mirrored tells which state it is in.
void CameraDatabase::MirrorGrid(std::uint32_t id) {
  CameraGrid* g = FindGrid(id);
  if (g == nullptr) return;
  for (int r = 0; r < g->rows / 2; ++r) {
    for (int c = 0; c < g->columns; ++c) {
      std::swap(g->cells[static_cast<std::size_t>(r) * g->columns + c],
                g->cells[static_cast<std::size_t>(g->rows - 1 - r) * g->columns + c]);
    }
  }
  // Negated as unsigned because the lowest 32-bit value has no positive counterpart; it stays as
  // it is instead of overflowing.
  for (GridCell& cell : g->cells) cell.y = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(cell.y));
  g->mirrored = !g->mirrored;
}

}  // namespace present
