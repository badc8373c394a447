// The camera database: decoding, mode lists, zones, grids and their mirroring, and the
// refusal of damaged files, each with one log line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "camdb/camera_source.h"
#include "core/byte_io.h"
#include "opal3d/names.h"
#include "platform/log.h"
#include "present/camera_database.h"

namespace {

using present::CameraDatabase;
using present::CameraRecord;

// The zones, eyes and target become records numbered from 1 in source order: zones 1 and 2, fixed
// eyes 3 and 4, the hidden path node b 5, its predecessor a 6, and the grid target 7. The grid
// block takes no record number. The damage table below relies on these numbers, so inserting a
// line here shifts them.
constexpr const char* kFixture = R"(
zone 3 centre=0,0,0 size=10,10,10
zone 3 centre=5,5,5 size=2,2,2
grid 7 size=2,3
  -30 -100 10 40 50 3 2
  30 -100 10 40 50 3 2
  -30 0 12 42 50 3 2
  30 0 12 42 50 3 2
  -30 100 14 44 50 3 2
  30 100 14 44 50 3 2
end
mode TESTMODE
  eye fixed priority=2 at=1,2,3
  eye fixed priority=1 at=4,5,6
  eye path hidden label=b at=0,0,0 duration=10
  eye path priority=1 label=a next=b at=1,1,1 duration=10
  target grid size=2,3 grids=7,7,7,7
end
)";

camdb::CameraFiles Build(const std::string& text) {
  // EXPECT rather than ASSERT, because ASSERT returns without a value and this function must
  // return one; a fixture that does not build is reported and the test runs on.
  camdb::CameraFiles files;
  std::string error;
  EXPECT_TRUE(camdb::BuildCameraFiles(text, "fixture.cam", &files, &error)) << error;
  return files;
}

// The spans only view the vectors in files, and some tests pass a temporary that is gone once this
// call ends. Their later lookups therefore need the database to hold its own data after
// LoadImages.
void Load(CameraDatabase& db, const camdb::CameraFiles& files) {
  const std::span<const std::uint8_t> two(files.records), lus(files.index), mad(files.grids);
  db.LoadImages(&two, &lus, &mad);
}

// Writes v low byte first, over four bytes that must already exist; nothing here grows the vector.
void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(CameraDatabase, DecodesModesZonesAndGrids) {
  CameraDatabase db;
  platform::LogCapture log;
  Load(db, Build(kFixture));
  EXPECT_EQ(log.Text(), "");
  ASSERT_TRUE(db.index_read());

  // Two zones with one number: the first in index order holds it.
  ASSERT_NE(db.Zone(3), nullptr);
  // The second zone 3 has its centre at 5 << 16, so a zero can only come from the first.
  EXPECT_EQ(db.Zone(3)->centre[0], 0);
  EXPECT_EQ(db.Zone(4), nullptr);

  // Eyes by ascending priority; the hidden path node is never offered.
  present::CameraRecordList eyes;
  // The second argument picks the side, 0 for eyes and 1 for targets. Four eyes are in the mode
  // and three come back, since node b is hidden.
  ASSERT_EQ(db.CollectRecords(opal3d::NameHash("TESTMODE"), 0, eyes), 3);
  EXPECT_EQ(eyes.records[0]->GetPriority(), 1);
  EXPECT_EQ(eyes.records[1]->GetPriority(), 1);
  // The priority 2 eye comes first in the source but last here; its x of 1, held in 16.16,
  // identifies it.
  EXPECT_EQ(eyes.records[2]->fixed.position[0], 1 << 16);
  for (std::uint16_t i = 0; i < eyes.count; ++i) EXPECT_EQ(eyes.records[i]->flags & present::kFlagLinkedOnly, 0);
  present::CameraRecordList targets;
  ASSERT_EQ(db.CollectRecords(opal3d::NameHash("TESTMODE"), 1, targets), 1);
  EXPECT_EQ(targets.records[0]->type(), present::kRecordGrid);
  EXPECT_EQ(db.CollectRecords(opal3d::NameHash("OTHER"), 0, eyes), 0);

  // The hidden node is reached by the link.
  const CameraRecord* start = nullptr;
  // The lookup for OTHER used this same list, so it is filled again before the search.
  db.CollectRecords(opal3d::NameHash("TESTMODE"), 0, eyes);
  for (std::uint16_t i = 0; i < eyes.count; ++i) {
    if (eyes.records[i]->type() == present::kRecordPath) start = eyes.records[i];
  }
  ASSERT_NE(start, nullptr);
  // A path's next holds a record id, not an index or a pointer, so it is resolved through
  // FindRecord, which does return hidden records.
  const CameraRecord* linked = db.FindRecord(start->path.next);
  ASSERT_NE(linked, nullptr);
  EXPECT_NE(linked->flags & present::kFlagLinkedOnly, 0);
  EXPECT_EQ(db.GetRecordId(db.GetRecordIndex(linked)), linked->id);

  const present::CameraGrid* grid = db.GetGrid(7);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->columns, 2);
  EXPECT_EQ(grid->rows, 3);
  EXPECT_EQ(grid->At(1, 2).z, 14 << 16);
  // The window packs two numbers into one byte: the cell's 3 in the low four bits and its 2 in the
  // high four.
  EXPECT_EQ(grid->At(0, 0).window, 0x23);
  EXPECT_EQ(db.GetGrid(8), nullptr);
}

TEST(CameraDatabase, ModeListKeepsTheFirst32InIndexOrder) {
  std::string text = "mode FULL\n";
  // Priorities run down from 40 to 9, so index order is the reverse of the sorted order.
  for (int i = 0; i < 32; ++i) text += "  eye fixed priority=" + std::to_string(40 - i) + "\n";
  text += "end\nmode SPARE\n  eye fixed priority=0\nend\n";
  camdb::CameraFiles files = Build(text);
  // The spare record joins the full mode as its 33rd match.
  PutU32(files.index, 32 * 4, opal3d::NameHash("FULL"));
  CameraDatabase db;
  Load(db, files);
  present::CameraRecordList list;
  ASSERT_EQ(db.CollectRecords(opal3d::NameHash("FULL"), 0, list), 32);
  // Sorting before the cut would have put priority 0 first and dropped 40.
  EXPECT_EQ(list.records[0]->GetPriority(), 9);  // priority 0 was the 33rd: left out
  EXPECT_EQ(list.records[31]->GetPriority(), 40);
}

TEST(CameraDatabase, MirroringSwapsRowsNegatesYAndTwiceRestores) {
  CameraDatabase db;
  Load(db, Build(kFixture));
  // A copy, because MirrorGrid changes the grid in place; once, below, is a reference and must be
  // read before the second mirroring.
  const present::CameraGrid before = *db.GetGrid(7);
  db.MirrorGrid(7);
  const present::CameraGrid& once = *db.GetGrid(7);
  EXPECT_TRUE(db.IsGridMirrored(7));
  EXPECT_EQ(once.At(0, 0).z, before.At(0, 2).z);
  EXPECT_EQ(once.At(0, 0).y, -before.At(0, 2).y);
  EXPECT_EQ(once.At(1, 1).y, 0);  // the middle row of an odd grid, negated once
  db.MirrorGrid(7);
  EXPECT_FALSE(db.IsGridMirrored(7));
  for (std::size_t i = 0; i < before.cells.size(); ++i) {
    EXPECT_EQ(std::memcmp(&before.cells[i], &db.GetGrid(7)->cells[i], sizeof before.cells[i]), 0) << i;
  }
  db.MirrorGrid(99);  // in no slot: nothing
  EXPECT_FALSE(db.IsGridMirrored(99));
}

TEST(CameraDatabase, GridCellsStartAfterTheHeaderWhateverSlotHoldsTheGrid) {
  // Slot s has its grid number at 4 * s, its columns at 100 + s and its rows at 125 + s; the
  // 152-byte header is followed by 16 bytes a cell.
  std::vector<std::uint8_t> mad(152 + 4 * 16, 0);
  PutU32(mad, 4, 9);  // slot 0 empty, slot 1 grid 9
  mad[101] = 2;
  mad[126] = 2;
  // Each cell's x is its position plus one. Cell (1, 1) is number 1 * 2 + 1 = 3, so it must read 4
  // << 16; a start shifted by even one cell would show.
  for (int cell = 0; cell < 4; ++cell) PutU32(mad, 152 + cell * 16, static_cast<std::uint32_t>(cell + 1) << 16);
  CameraDatabase db;
  const std::span<const std::uint8_t> grids(mad);
  // Grids load without records or an index, and record lookups then give null.
  db.LoadImages(nullptr, nullptr, &grids);
  ASSERT_NE(db.GetGrid(9), nullptr);
  EXPECT_EQ(db.GetGrid(9)->At(1, 1).x, 4 << 16);
  EXPECT_EQ(db.FindRecord(1), nullptr);
}

// Each damage is refused with exactly one log line naming it, and the rest still loads.
TEST(CameraDatabase, DamagedFilesAreRefusedWithOneLogLine) {
  // damage edits a copy of the good files, logged must appear in the log line, and still checks
  // both what was lost and what survived.
  struct Row {
    const char* name;
    void (*damage)(camdb::CameraFiles&);
    const char* logged;
    bool (*still)(const CameraDatabase&);
  };
  const Row rows[] = {
      {"offset past the end",
       [](camdb::CameraFiles& f) { PutU32(f.index, 4160, static_cast<std::uint32_t>(f.records.size() + 8)); }, "offset",
       [](const CameraDatabase& db) { return db.FindRecord(1) == nullptr && db.FindRecord(2) != nullptr; }},
      {"record cut short", [](camdb::CameraFiles& f) { f.records.resize(f.records.size() - 10); }, "needs 56 bytes",
       [](const CameraDatabase& db) { return db.FindRecord(7) == nullptr && db.FindRecord(6) != nullptr; }},
      {"6000-byte index", [](camdb::CameraFiles& f) { f.index.resize(6000); }, "6000 bytes",
       [](const CameraDatabase& db) { return !db.index_read() && db.FindRecord(1) == nullptr; }},
      {"1 x 3 grid", [](camdb::CameraFiles& f) { f.grids[100] = 1; }, "below 2 x 2",
       [](const CameraDatabase& db) { return db.GetGrid(7) == nullptr; }},
      {"short cells", [](camdb::CameraFiles& f) { f.grids.resize(f.grids.size() - 16); }, "needs 6 cells",
       [](const CameraDatabase& db) { return db.GetGrid(7) == nullptr; }},
      {"grid size mismatch",
       [](camdb::CameraFiles& f) {
         // 3 x 2 still needs six cells, so the grid itself loads; only the target record, which
         // says 2 x 3, disagrees.
         f.grids[100] = 3;
         f.grids[125] = 2;
       },
       "the record says 2 x 3",
       [](const CameraDatabase& db) { return db.GetGrid(7) != nullptr && db.GetGrid(7)->columns == 3; }},
      {"zone 40", [](camdb::CameraFiles& f) { f.records[4] = 40; }, "zone number 40",
       [](const CameraDatabase& db) { return db.Zone(3) != nullptr && db.Zone(3)->centre[0] == 5 << 16; }},
  };
  const camdb::CameraFiles good = Build(kFixture);
  for (const Row& row : rows) {
    camdb::CameraFiles files = good;
    row.damage(files);
    CameraDatabase db;
    // The capture has to exist before Load, since the refusals are logged during loading.
    platform::LogCapture log;
    Load(db, files);
    const std::string text = log.Text();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << row.name << ": " << text;
    EXPECT_NE(text.find(row.logged), std::string::npos) << row.name << ": " << text;
    EXPECT_TRUE(row.still(db)) << row.name;
  }
}

}  // namespace
