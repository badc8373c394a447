// cdsc and the cue-file reader: list -> .cds -> --dump -> the same list, a file
// written by hand from the layout, bad lines and malformed files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cdsc/cue_list.h"
#include "support/scratch_dir.h"
#include "tympan/cue_file.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are, which the comparison of .cds files needs. A file that
// cannot be opened reads as an empty string, so a missing file shows up as a mismatch.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
// The stream closes at the end of the statement, so a cdsc run that follows sees the whole text.
// Folders are not created; a caller that needs one makes it first.
void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
// The command goes through the shell, which is why callers quote their paths and can redirect
// output. The result of std::system is not a plain exit code on every platform, so the tests just
// compare it with 0.
int RunCdsc(const std::string& args) { return std::system((std::string("'") + GLACIER_CDSC + "' " + args).c_str()); }

TEST(Cdsc, ListToCueFileAndBack) {
  support::ScratchDir scratch;
  const std::string list = "flag on\ncue 100 176400\ncue 101 441000\n";
  Write(scratch / "a.txt", list);
  ASSERT_EQ(RunCdsc("'" + (scratch / "a.txt").string() + "' -o '" + (scratch / "a.cds").string() + "'"), 0);
  ASSERT_EQ(RunCdsc("--dump '" + (scratch / "a.cds").string() + "' > '" + (scratch / "dump.txt").string() + "'"), 0);
  EXPECT_EQ(Read(scratch / "dump.txt"), list);
  // The same two cues written by hand: 24 unused bytes, flag 1, the table at 36, 16 bytes.
  std::vector<std::uint8_t> hand(36 + 16, 0);
  // Stores a 32-bit value low byte first, whatever the byte order of the machine running the test.
  const auto put = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) hand[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put(24, 1);
  put(28, 36);
  put(32, 16);
  // A cue is 8 bytes, its code and then its position, so two cues make the 16 bytes given at
  // offset 32.
  put(36, 100);
  put(40, 176400);
  put(44, 101);
  put(48, 441000);
  EXPECT_EQ(Read(scratch / "a.cds"), std::string(hand.begin(), hand.end()));
  // Times at the ring's format: 2 s and 5 s are the same byte positions.
  tympan::CueFile timed;
  std::string error;
  // The ring runs at 88200 bytes a second: 2 x 88200 = 176400 and 5 x 88200 = 441000. The fraction
  // may be left out, as the second cue shows.
  ASSERT_TRUE(cdsc::ParseCueList("flag on\ncue 100 0:02.000\ncue 101 0:05\n", "t", &timed, &error)) << error;
  tympan::CueFile bytes;
  ASSERT_TRUE(cdsc::ParseCueList(list, "b", &bytes, &error)) << error;
  EXPECT_EQ(timed.cues, bytes.cues);
}

TEST(Cdsc, BadLinesNameTheirPlaceAndWriteNothing) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"cue 1 2\n", "x.txt:1: a cue needs 'flag on' before it"},
      {"flag on\ncue 1\n", "x.txt:2: expected 'cue CODE POSITION'"},
      {"flag on\ncue 1 0:75\n", "x.txt:2: bad position '0:75' (bytes, or m:ss.fff)"},
      {"# c\nflag maybe\n", "x.txt:2: expected 'flag on' or 'flag off'"},
      {"flag on\nloop 3\n", "x.txt:2: unknown line 'loop'"},
      {"\n", "x.txt: no 'flag on' or 'flag off' line"},
  };
  for (const Case& k : cases) {
    tympan::CueFile file;
    std::string error;
    EXPECT_FALSE(cdsc::ParseCueList(k.text, "x.txt", &file, &error)) << k.text;
    EXPECT_EQ(error, k.error);
  }
  support::ScratchDir scratch;
  Write(scratch / "bad.txt", "flag on\ncue x 1\n");
  EXPECT_NE(RunCdsc("'" + (scratch / "bad.txt").string() + "' -o '" + (scratch / "bad.cds").string() + "' 2>/dev/null"),
            0);
  // The bad line comes after a good one, and still no output file may be left behind.
  EXPECT_FALSE(fs::exists(scratch / "bad.cds"));
}

TEST(CueFile, NameBesideTheMusicFile) {
  struct Case {
    const char* music;
    const char* cues;
  };
  // The extension is looked for in the file name alone: the dot in the folder x.y does not count,
  // nor does the one that starts .hidden. A name without an extension gets .cds added.
  const Case cases[] = {
      {"./sound/music/Music11.wav", "./sound/music/Music11.cds"},
      {"~/.local/share/x.y/DORCH02.wav", "~/.local/share/x.y/DORCH02.cds"},
      {"noext", "noext.cds"},
      {"sound/.hidden", "sound/.hidden.cds"},
      {"sound\\music\\Music11.WAV", "sound\\music\\Music11.cds"},
  };
  for (const Case& k : cases) EXPECT_EQ(tympan::CueFileNameFor(k.music), k.cues) << k.music;
  support::ScratchDir scratch;
  Write(scratch / "a.txt", "flag off\n");
  // A dotted folder again, this time through the program. T.wav is never written, so --for has to
  // work from the name alone.
  fs::create_directories(scratch / "x.y");
  ASSERT_EQ(RunCdsc("'" + (scratch / "a.txt").string() + "' --for '" + (scratch / "x.y" / "T.wav").string() + "'"), 0);
  EXPECT_TRUE(fs::exists(scratch / "x.y" / "T.cds"));
}

TEST(CueFile, MalformedFilesAreRefused) {
  tympan::CueFile good;
  good.enabled = true;
  good.cues = {{100, 8}, {101, 16}};
  const std::vector<std::uint8_t> base = good.Build();
  // Returns a copy of the good file with one 32-bit field replaced, so each row built with it
  // differs from a valid file in a single place.
  const auto with = [&](std::size_t at, std::uint32_t v) {
    std::vector<std::uint8_t> b = base;
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    return b;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool ok;
    std::size_t cues;
  };
  // The good file is 36 + 16 = 52 bytes. A table moved to 40 would end at 56. The last two rows
  // defeat a check done in 32 bits: 36 + 0xFFFFFFF8 wraps to 28 and 0xFFFFFFF0 + 16 wraps to 0,
  // both within the file. 0xFFFFFFF8 is also a multiple of 8, so the whole-cue rule does not catch
  // it.
  const std::vector<Case> cases = {
      {"as built", base, true, 2},
      {"flag 0: no cues", with(24, 0), true, 0},
      {"cut header", std::vector<std::uint8_t>(base.begin(), base.begin() + 30), false, 0},
      {"size not whole cues", with(32, 12), false, 0},
      {"table past the end", with(28, 40), false, 0},
      {"offset and size wrap", with(32, 0xFFFFFFF8u), false, 0},
      {"offset past the end", with(28, 0xFFFFFFF0u), false, 0},
  };
  for (const Case& k : cases) {
    tympan::CueFile file;
    std::string error;
    EXPECT_EQ(tympan::CueFile::Parse(k.bytes, &file, &error), k.ok) << k.what;
    // Checked for refused files too: a failed parse must not leave cues behind for the caller.
    EXPECT_EQ(file.cues.size(), k.cues) << k.what;
  }
}

}  // namespace
