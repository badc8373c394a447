#pragma once
// CameraDatabase: the broadcast cameras' data. Three files under cam/: the record
// file database.two, the 520-entry index database.lus (keys, ids, offsets) and the grid
// file database.mad (25 grid slots with their cells). Every record is decoded once at
// load into a typed record, so the cameras read fields, never bytes, and nothing is
// copied per frame. The files are outside input: every read is bounded, and a record
// that does not fit, a grid below 2 x 2 or short of cells, or a zone number above 31 is
// dropped with one log line naming it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace present {

// Record types (low four bits of the flag word).
enum CameraRecordType : std::uint8_t {
  kRecordFixed = 0,
  kRecordPath = 1,
  kRecordGrid = 2,
  kRecordCell = 3,
  kRecordOrbit = 4,
  kRecordZone = 6,
};

// Flag-word bits of every record.
enum CameraRecordFlag : std::uint16_t {
  kFlagLinkedOnly = 0x10,     // not offered by mode lists (a path continuation)
  kFlagEye = 0x20,            // an eye record (clear: a target record)
  kFlagScoreboard = 0x40,     // the shot shows the arena scoreboard
  kFlagLockOctant = 0x80,     // lock the control octant to bits 8-9's angle
  kFlagScene = 0x800,         // handed to the scene entities
  kFlagRestartBoth = 0x1000,  // eye: restart both lists when the target shot ends
};

inline constexpr std::size_t kIndexEntries = 520;
inline constexpr std::size_t kIndexFileSize = kIndexEntries * 12;  // 6240
inline constexpr std::size_t kGridSlots = 25;
inline constexpr std::size_t kGridHeaderSize = 152;
inline constexpr std::size_t kGridCellSize = 16;
inline constexpr std::size_t kZones = 32;
inline constexpr std::size_t kModeListSize = 32;
inline constexpr std::uint32_t kNoEntry = 0xFFFFFFFFu;

// Bytes each record type occupies in the record file.
std::size_t RecordSize(std::uint8_t type);

// Type 0: a fixed camera, or one tracking a subject.
struct FixedCameraRecord {
  std::int16_t duration = 0;
  std::uint8_t priority = 0;
  std::uint8_t follow = 0;  // percentage: the movers follow with step (100 - p) / 100
  std::uint16_t fov_start = 0, fov_end = 0;
  std::int32_t position[3] = {};
  std::uint32_t subject = 0;
  std::uint32_t zones = 0;
  std::uint16_t limits[4] = {};  // polar min, max, azimuth min, max (eye)
  std::uint8_t options = 0;      // bit 0 keep following; bit 1 target aims at the fixed position
};

// Type 1: one node of a flown path.
struct PathNodeRecord {
  std::int16_t duration = 0;
  std::uint16_t fov_start = 0, fov_end = 0;
  std::uint8_t priority = 0;
  std::uint8_t tangent_scale = 0;  // percent
  std::uint32_t zones = 0;
  std::uint32_t next = 0, alternative = 0;
  std::int32_t position[3] = {};
};

// Type 2: a grid camera; grid ids by possession.
struct GridCameraRecord {
  std::uint32_t zones = 0;
  std::uint32_t subject = 0;  // target: 0 means the puck (3)
  std::uint16_t duration = 0;
  std::uint8_t priority = 0;
  std::uint8_t columns = 0, rows = 0;
  std::uint32_t grid_fallback = 0, grid_end0 = 0, grid_end1 = 0, grid_loose = 0;
  std::int32_t zoom_near = 0, zoom_far = 0;
  std::uint16_t limits[4] = {};
};

// Type 4: an orbit around a subject or a point. With options bit 1 (manual) the first
// words hold the manual orbit's start, steps and bounds instead.
struct OrbitCameraRecord {
  std::int32_t word8 = 0;   // radius at the start (manual: polar angle)
  std::int32_t word12 = 0;  // radius at the end (manual: azimuth)
  std::int32_t word16 = 0;  // azimuth at the start (manual: radius)
  std::int32_t azimuth_end = 0;
  std::int32_t word24 = 0;  // polar at the start (manual: polar step)
  std::int32_t word28 = 0;  // polar at the end (manual: azimuth step)
  std::int32_t word32 = 0;  // field of view at the end (manual: radius step)
  std::int32_t fov_start = 0;
  std::int32_t radius_min = 0, radius_max = 0, polar_min = 0, polar_max = 0;
  std::int32_t centre[3] = {};
  std::uint32_t zones = 0;
  std::uint32_t subject = 0;
  std::int16_t duration = 0;
  std::uint8_t priority = 0;
  std::uint8_t options = 0;  // bit 0 add the subject's heading; bit 1 manual orbit
  // The heading follower's percentage is the high byte of the first word.
  std::uint8_t heading_follow() const { return static_cast<std::uint8_t>(static_cast<std::uint32_t>(word8) >> 24); }
};

// Type 6: a trigger zone (a box around a centre).
struct ZoneRecord {
  std::uint8_t number = 0;
  std::int32_t centre[3] = {};
  std::int32_t size[3] = {};
  // Strictly inside on all three axes (the size halved by integer division).
  bool Contains(const std::int32_t point[3]) const;
};

struct CameraRecord {
  std::uint32_t id = 0;
  std::uint32_t key = 0;
  std::uint16_t flags = 0;
  std::uint8_t half_width = 0, half_height = 0;  // frame window in 510ths
  FixedCameraRecord fixed;
  PathNodeRecord path;
  GridCameraRecord grid;
  OrbitCameraRecord orbit;
  ZoneRecord zone;

  std::uint8_t type() const { return static_cast<std::uint8_t>(flags & 15); }
  bool is_eye() const { return (flags & kFlagEye) != 0; }
  std::uint8_t GetPriority() const;
  std::uint32_t GetZoneMask() const;
  // Byte 2 or 3 / 510 as 16.16.
  std::int32_t GetFrameHalfWidth() const;
  std::int32_t GetFrameHalfHeight() const;
};

struct GridCell {
  std::int32_t x = 0, y = 0, z = 0;
  std::uint16_t fov = 0;
  std::uint8_t follow = 0;
  std::uint8_t window = 0;  // low nibble half width, high nibble half height, in 30ths
};

struct CameraGrid {
  std::uint32_t id = 0;
  std::uint8_t columns = 0, rows = 0;
  bool mirrored = false;
  std::vector<GridCell> cells;  // columns x rows, row by row
  const GridCell& At(int column, int row) const { return cells[static_cast<std::size_t>(row) * columns + column]; }
};

// The record pointers of one mode and kind, by ascending priority.
struct CameraRecordList {
  std::array<const CameraRecord*, kModeListSize> records{};
  std::uint16_t count = 0;
};

class CameraDatabase {
 public:
  CameraDatabase() { Free(); }
  CameraDatabase(const CameraDatabase&) = delete;
  CameraDatabase& operator=(const CameraDatabase&) = delete;

  // Reads cam/database.two, .lus and .mad through the data-file locator. A missing file
  // logs one line and is treated as empty.
  void Load();
  // The same from file images (a missing file is an absent span).
  void LoadImages(const std::span<const std::uint8_t>* records, const std::span<const std::uint8_t>* index,
                  const std::span<const std::uint8_t>* grids);
  void Free();

  bool index_read() const { return index_read_; }
  // The record of the first entry with that id, or null.
  const CameraRecord* FindRecord(std::uint32_t id) const;
  std::uint32_t GetRecordId(std::size_t index) const { return index < kIndexEntries ? ids_[index] : 0; }
  std::uint32_t GetRecordKey(std::size_t index) const { return index < kIndexEntries ? keys_[index] : 0; }
  const CameraRecord* GetRecord(std::size_t index) const;
  // The entry index of a record; 0 when absent.
  std::size_t GetRecordIndex(const CameraRecord* record) const;
  // The offered records of a mode (key) and kind (0 eye, 1 target): the first 32 matches
  // in index order, then by ascending priority (an exchange sort). Returns the count.
  std::uint16_t CollectRecords(std::uint32_t key, int kind, CameraRecordList& out) const;
  const ZoneRecord* Zone(std::uint32_t number) const;

  const CameraGrid* GetGrid(std::uint32_t id) const;
  bool IsGridMirrored(std::uint32_t id) const;
  // Swaps row r with rows - 1 - r, negates every cell's y and toggles the mirrored flag,
  // always with the grid slot's own size. An id in no slot changes nothing.
  void MirrorGrid(std::uint32_t id);
  std::span<const CameraGrid> grids() const { return grids_; }

 private:
  void ReadRecords(std::span<const std::uint8_t> file, const std::array<std::uint32_t, kIndexEntries>& offsets);
  void ReadGrids(std::span<const std::uint8_t> file);
  void CheckGridSizes();
  CameraGrid* FindGrid(std::uint32_t id);

  std::array<std::uint32_t, kIndexEntries> keys_{};
  std::array<std::uint32_t, kIndexEntries> ids_{};
  std::array<std::int16_t, kIndexEntries> record_of_{};  // index into records_, -1 none
  std::vector<CameraRecord> records_;
  std::array<std::int16_t, kZones> zones_{};
  std::vector<CameraGrid> grids_;
  bool index_read_ = false;
};

}  // namespace present
