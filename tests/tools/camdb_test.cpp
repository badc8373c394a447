// camdb: the source's byte layout written by hand, build -> dump -> build round trips,
// malformed sources refused at their line, and the check of the default database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camdb/camera_source.h"
#include "opal3d/names.h"
#include "present/camera_modes.h"
#include "support/read_text.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

// Compares the built bytes and not the source text, since a dump may spell the same value
// differently. The two builds get different file names, so an error message shows whether the
// given text or the dumped one was refused.
void ExpectRoundTrip(const std::string& text) {
  camdb::CameraFiles first, second;
  std::string error, source;
  ASSERT_TRUE(camdb::BuildCameraFiles(text, "a.cam", &first, &error)) << error;
  ASSERT_TRUE(camdb::DumpCameraFiles(first, &source, &error)) << error;
  ASSERT_TRUE(camdb::BuildCameraFiles(source, "dump.cam", &second, &error)) << error << "\n" << source;
  EXPECT_EQ(first.records, second.records) << source;
  EXPECT_EQ(first.index, second.index);
  EXPECT_EQ(first.grids, second.grids);
}

TEST(CamDb, BuildDumpBuildIsByteIdentical) {
  // The game's own database goes first. The source below it adds a mode given as a number, forward
  // and circular path labels (start to mid and back) and values at the ends of their ranges, such
  // as window=1,255 and zone 31.
  ExpectRoundTrip(support::ReadText(std::string(GLACIER_TEST_SOURCE_DIR) + "/../../data/cam/cameras.cam"));
  ExpectRoundTrip(R"(
zone 31 centre=-1.5,2.25,0 size=3,3,0.00002
grid 5 size=2,2
  -49 -100 0.5 33.3 12 15 0
  49 -100 0.5 33.3 12 0 15
  -49 100 7 359.99 100 1 1
  49 100 7 0 0 0 0
end
mode 0x12345678
  eye path window=1,255 restart scene lock=315 label=start next=mid duration=9 fov=10..20 at=1,2,3 tangent=100 zones=0,31
  eye path hidden label=mid next=start alt=start fov=30 at=-4,5.5,6 duration=1
  target grid size=2,2 grids=0,5,5,5 subject=6 priority=255
  eye grid size=2,2 grids=5,0,0,5 zoom=1.25..0.5 polar=10..170 azimuth=-45..45
  target fixed aim-fixed at=0,0,45 keep-following subject=3 follow=99 fov=1
  eye orbit heading subject=4 radius=20..10 azimuth=-180..180 polar=30..60 fov=50..40 duration=60
  eye orbit manual centre=1,2,3 polar=60 azimuth=90 radius=40 steps=1,2,0.5 radius-range=10..120 polar-range=15..85
end
)");
}

// One fixed eye record, every field set, against bytes laid out by hand.
TEST(CamDb, OneModeMatchesTheLayoutByHand) {
  camdb::CameraFiles files;
  std::string error;
  ASSERT_TRUE(camdb::BuildCameraFiles(
      "mode M\n  eye fixed window=10,20 duration=60 priority=3 follow=40 fov=90..45 at=1,-2,0.5 subject=7 "
      "zones=0,2 polar=0..90 azimuth=-90..90 keep-following\nend\n",
      "m.cam", &files, &error))
      << error;
  // Angles are 16-bit fractions of a full turn, low byte first: 90 degrees is 65536 / 4 = 0x4000,
  // 45 is 0x2000 and -90 wraps to 0xC000. Positions are 16.16 fixed point: -2 is 0xFFFE0000 and
  // 0.5 is 0x00008000. Zones are a bit mask, so 0 and 2 give 1 + 4 = 5. The record comes to 45
  // bytes with no padding at its end.
  const std::vector<std::uint8_t> record = {
      0x20, 0x00, 10,   20,   0,    0,    0,    0,                       // flags (eye, type 0), window, spare
      60,   0,    3,    40,                                              // duration, priority, follow
      0x00, 0x40, 0x00, 0x20,                                            // fov 90 and 45 degrees
      0,    0,    1,    0,    0,    0,    0xFE, 0xFF, 0x00, 0x80, 0, 0,  // 1.0, -2.0, 0.5
      7,    0,    0,    0,    5,    0,    0,    0,                       // subject, zones 0 and 2
      0,    0,    0x00, 0x40, 0x00, 0xC0, 0x00, 0x40,                    // polar 0..90, azimuth -90..90
      1};                                                                // keep following
  EXPECT_EQ(files.records, record);
  // Three tables of 2080 bytes, 520 words each, one after another: 3 x 2080 = 6240. The offsets 0,
  // 2080 and 4160 below are the first slot of each table.
  ASSERT_EQ(files.index.size(), 6240u);
  const std::uint32_t key = opal3d::NameHash("M");
  // Reads a little-endian word. The top byte is widened to unsigned before its shift, because a
  // byte of 0x80 or more shifted by 24 as an int would run into the sign bit.
  auto word = [&](std::size_t at) {
    return files.index[at] | files.index[at + 1] << 8 | files.index[at + 2] << 16 |
           std::uint32_t(files.index[at + 3]) << 24;
  };
  EXPECT_EQ(word(0), key);
  EXPECT_EQ(word(2080), 1u);
  EXPECT_EQ(word(4160), 0u);
  // Unused slots hold 0xFFFFFFFF. These offsets are the second slot of each table and the last
  // word of the index, 6240 - 4 = 6236.
  for (std::size_t at : {std::size_t{4}, std::size_t{2084}, std::size_t{4164}, std::size_t{6236}}) {
    EXPECT_EQ(word(at), 0xFFFFFFFFu) << at;
  }
  // A source without grids still yields a grid file of 152 zero bytes, not an empty one.
  EXPECT_EQ(files.grids, std::vector<std::uint8_t>(152, 0));
}

TEST(CamDb, MalformedSourcesNameTheirLine) {
  std::string many = "mode M\n";
  for (int i = 0; i < 33; ++i) many += "  eye fixed\n";
  many += "end\n";
  const struct {
    std::string text;
    const char* error;
  } rows[] = {
      {"mode M\n  eye fixed colour=red\nend\n", "m.cam:2: unknown field colour"},
      {"grid 3 size=1,4\nend\n", "m.cam:1: grid 3 is 1 x 4"},
      {many, "m.cam:34: a 33rd eye record"},
      {"grid 3 size=2,2\n0 0 0 0 0 0 0\n0 0 0 0 0 0 0\n0 0 0 0 0 0 0\n0 0 0 0 0 0 0\nend\n"
       "mode M\n  eye grid size=3,2 grids=3,3,3,3\nend\n",
       "m.cam:8: grid 3 is 2 x 2, the camera says size=3,2"},
      {"mode M\n  eye path next=nowhere\nend\n", "m.cam:2: no path node is labelled nowhere"},
      {"mode M\n  eye orbit manual radius-range=50..50\nend\n", "m.cam:2: the manual orbit's radius-range maximum"},
      {"grid 3 size=2,2\n0 0 0 0 0 0 0\nend\n", "m.cam:3: grid 3 has 1 cells"},
      {"mode M\n  eye fixed\n", "m.cam:1: this block has no end"},
  };
  for (const auto& row : rows) {
    camdb::CameraFiles files;
    std::string error;
    EXPECT_FALSE(camdb::BuildCameraFiles(row.text, "m.cam", &files, &error)) << row.error;
    EXPECT_EQ(error.rfind(row.error, 0), 0u) << error;
  }
  // The same kind of mistake goes through the command-line program too, which must exit with 1 and
  // print the message. The source is closed before the run so that its text has been flushed to
  // disk.
  support::ScratchDir dir;
  const std::string source = (dir / "bad.cam").string();
  FILE* f = std::fopen(source.c_str(), "w");
  std::fputs("mode M\n  eye fixed colour=red\nend\n", f);
  std::fclose(f);
  std::string out;
  EXPECT_EQ(support::RunProgram(std::string(GLACIER_CAMDB) + " build " + source + " -o " + dir.str(), &out), 1);
  // Searched for anywhere in the output, because the program was given the full path and the
  // folder comes before bad.cam.
  EXPECT_NE(out.find("bad.cam:2: unknown field colour"), std::string::npos) << out;
}

TEST(CamDb, CheckListsEveryModeOfTheDefaultDatabase) {
  std::string out;
  ASSERT_EQ(support::RunProgram(std::string(GLACIER_CAMDB) + " check " + GLACIER_DATA_DIR + "/cam", &out), 0) << out;
  // The names come from the game's own table, so a mode added there without a camera in the
  // database fails here.
  for (const char* mode : present::kNamedModes) {
    EXPECT_NE(out.find(std::string("mode ") + mode + ": "), std::string::npos) << mode << "\n" << out;
  }
  // No mode may lack an eye or a target record. The colon and space before the 0 keep a count such
  // as 10 from matching.
  EXPECT_EQ(out.find(": 0 eye"), std::string::npos) << out;
  EXPECT_EQ(out.find(", 0 target"), std::string::npos) << out;
  EXPECT_NE(out.find("zones: 0 1 2 3 4 5 6"), std::string::npos) << out;
}

}  // namespace
