/*
 * Checks the animation table tool both by calling its functions and by running the built program.
 * Text passes through ParseTable and CheckEntries into entries, BuildTableFile turns those into
 * bytes, and ReadTableFile with FormatTable leads back to text, so each direction is held against
 * the other. The game's loader then reads the same bytes, which ties the tool's output to its
 * consumer. Parsing and checking append to one shared error list, and a table counts as good when
 * that list is still empty after both.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "animtab/anim_table_source.h"
#include "game/anim_library.h"
#include "platform/log.h"
#include "support/read_text.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

// The source text is found from the test source folder, the built file from the data folder, so
// the two default checks below cover different inputs.
const std::string kDefaultTable = std::string(GLACIER_TEST_SOURCE_DIR) + "/../../data/art/players/anim_table.txt";
const std::string kDefaultFile = std::string(GLACIER_DATA_DIR) + "/art/players/anim_win.o3d";

using support::ReadText;

// Returns the program's exit result and puts its output in *out. The arguments are appended as
// they stand, without quoting.
int RunAnimtab(const std::string& args, std::string* out) {
  return support::RunProgram(std::string(GLACIER_ANIMTAB) + " " + args, out);
}

// For sources that must be valid. It returns a value, so it can't use ASSERT, which needs a void
// function; it records the failure and still hands back the entries. errors.front() is read only
// when the list isn't empty.
std::vector<animtab::TableEntry> ParseClean(const std::string& text) {
  std::vector<std::string> errors;
  std::vector<animtab::TableEntry> entries = animtab::ParseTable(text, "t.txt", errors);
  animtab::CheckEntries(entries, errors);
  EXPECT_TRUE(errors.empty()) << errors.front();
  return entries;
}

// Canonical text: the heading, then aligned lines. A loop, a one-shot, a cycle
// wrapping through the clip's ends and a backward clip at the i16 limits.
const char kCanonical[] =
    "# action                         clip          first   last    div  event    end  blend  c-beg  c-end  wraps\n"
    "AC_SKATE_FORWARD                 AF_SKAT06         0     30     30      0      0      1      0     30      0\n"
    "AC_SHOT_WRIST                    AF_SHOT01         0     30      0     12     30      0      0      0      0\n"
    "AC_SKATE_BACKWARDS               AF_SKAT10         0     30     30     20      5      4     25      5      1\n"
    "AC_SAVE_DESP_STACK_PADS_LEFT     AF_GSAV07     32767      0      0  32767      0      1  32767      0      0\n";

TEST(AnimTab, BuildThenDumpReproducesTheCanonicalText) {
  const std::vector<animtab::TableEntry> entries = ParseClean(kCanonical);
  ASSERT_EQ(entries.size(), 4u);
  // The expected size is 6 + 6 + 4 * 98 = 404 bytes: two chunk headers and four records.
  const std::vector<std::uint8_t> file = animtab::BuildTableFile(entries);
  // A root chunk holding one table chunk of 98-byte records.
  ASSERT_EQ(file.size(), 6u + 6u + 4u * game::kAnimRecordSize);
  // Each chunk header is a 16-bit id and a 32-bit size, low byte first. The root's header takes
  // bytes 0 to 5, so the table's id is at byte 6.
  EXPECT_EQ(file[0] | file[1] << 8, 0x0001);
  EXPECT_EQ(file[6] | file[7] << 8, 0x8201);

  std::vector<animtab::TableEntry> read;
  std::string error;
  ASSERT_TRUE(animtab::ReadTableFile(file, "f.o3d", read, error)) << error;
  EXPECT_EQ(animtab::FormatTable(read), kCanonical);
  // Entries read from a file are placed by record, counted from 1, so index 1 is "record 2".
  EXPECT_EQ(read[1].where, "f.o3d: record 2");
  // Building again from the dumped text must give the same bytes, which shows that the text leaves
  // out nothing the file stores.
  EXPECT_EQ(animtab::BuildTableFile(ParseClean(animtab::FormatTable(read))), file);

  // Comments, blank lines and comma separators are the source's business only.
  const std::vector<animtab::TableEntry> loose =
      ParseClean("# skating\n\nAC_SKATE_FORWARD, AF_SKAT06, 0, 30, 30, 0, 0, 1, 0, 30, 0  # loop\r\n");
  ASSERT_EQ(loose.size(), 1u);
  EXPECT_EQ(loose[0].where, "t.txt:3");
  EXPECT_EQ(animtab::BuildTableFile(loose), animtab::BuildTableFile({entries[0]}));

  // The game's loader reads what the tool wrote.
  game::AnimLibrary library;
  EXPECT_EQ(game::LoadAnimTable(file, library), game::kAnimLoadHandled);
  EXPECT_EQ(library.Count(game::AC_SKATE_BACKWARDS), 1);
  // The cycle goes from 25 to the clip's end at 30, then from 0 to 5. That is 5 steps, 5 steps and
  // one more for the join: 5 + 5 + 1 = 11.
  EXPECT_EQ(library.Pick(game::AC_SKATE_BACKWARDS)->cycle_length, 11);  // wraps through the ends
}

TEST(AnimTab, MalformedSourcesNameTheLine) {
  // Placed before and after each bad line. The first copy makes the bad line number 2, and the
  // second shows that reading goes on past an error. It also means that listing a record twice is
  // accepted.
  const std::string good = "AC_SKATE_FORWARD AF_SKAT06 0 30 30 0 0 1 0 30 0\n";
  struct Case {
    const char* what;
    std::string line;
    const char* message;
  };
  // Each line breaks one rule. The limits are tried just outside: 32768 and -32769 for 16-bit
  // numbers, a 16-character clip name against a limit of 15, event frame 31 in a clip of 0 to 30.
  // In "3O" the second character is a letter.
  const Case cases[] = {
      {"unknown action", "AC_SKATE_SIDEWAYS AF_SKAT06 0 30 30 0 0 1 0 30 0",
       "t.txt:2: unknown action 'AC_SKATE_SIDEWAYS'"},
      {"unknown clip", "AC_SKATE_FORWARD AF_SKAT99 0 30 30 0 0 1 0 30 0", "t.txt:2: unknown clip 'AF_SKAT99'"},
      {"action too long", "AC_" + std::string(29, 'X') + " AF_SKAT06 0 30 30 0 0 1 0 30 0", "t.txt:2: action name"},
      {"clip too long", "AC_SKATE_FORWARD AF_SKAT06_LONGER 0 30 30 0 0 1 0 30 0",
       "t.txt:2: clip name 'AF_SKAT06_LONGER' is longer than 15"},
      {"above i16", "AC_SKATE_FORWARD AF_SKAT06 0 32768 30 0 0 1 0 30 0",
       "t.txt:2: last frame '32768' is not a number"},
      {"below i16", "AC_SKATE_FORWARD AF_SKAT06 0 30 30 -32769 0 1 0 30 0", "t.txt:2: event frame '-32769'"},
      {"not a number", "AC_SKATE_FORWARD AF_SKAT06 0 30 3O 0 0 1 0 30 0", "t.txt:2: divisor '3O'"},
      {"missing column", "AC_SKATE_FORWARD AF_SKAT06 0 30 30 0 0 1 0 30", "t.txt:2: expected 11 columns"},
      {"extra column", "AC_SKATE_FORWARD AF_SKAT06 0 30 30 0 0 1 0 30 0 0", "t.txt:2: expected 11 columns"},
      {"event outside the clip", "AC_SKATE_FORWARD AF_SKAT06 0 30 30 31 0 1 0 30 0",
       "t.txt:2: event frame 31 is outside"},
      {"negative divisor", "AC_SKATE_FORWARD AF_SKAT06 0 30 -1 0 0 1 0 30 0", "t.txt:2: divisor -1 is negative"},
      {"cycle outside the clip", "AC_SKATE_FORWARD AF_SKAT06 0 30 30 0 0 1 0 40 0", "t.txt:2: cycle end 40"},
      {"wraps flag", "AC_SKATE_FORWARD AF_SKAT06 0 30 30 0 0 1 0 30 2", "t.txt:2: cycle wraps flag"},
      {"a shot that blends", "AC_SHOT_WRIST AF_SHOT01 0 30 0 12 30 1 0 30 0", "t.txt:2: a shot record acts"},
      {"a shot's event at its end", "AC_SHOT_SLAP_DOWNSWING AF_SHOT05 20 44 0 44 44 0 0 0 0",
       "t.txt:2: a shot record's event frame 44"},
      {"a pass that loops", "AC_PASS_BACKHAND AF_PASS02 0 24 30 10 24 0 0 0 0", "t.txt:2: a pass record waits"},
      {"a faceoff stance that loops", "AC_FACEOFF_PRE_READY_TO_DRAW AF_FACE01 0 30 30 0 0 1 0 30 0",
       "t.txt:2: a climb or faceoff stance record"},
      {"a climb that loops", "AC_CLIMB_ONTO_ICE AF_CLMB02 0 45 30 22 45 0 0 0 0", "t.txt:2: a climb or faceoff"},
      {"a goalie move that blends", "AC_LATERAL_LEFT_RIGHT_GOALIE AF_GMOV01 0 30 0 15 30 1 0 30 0",
       "t.txt:2: a goalie move record acts"},
      {"a goalie signal's event at its end", "AC_SIGNAL_ICING_GOALIE AF_CELB02 45 85 0 85 85 0 45 45 0",
       "t.txt:2: a goalie signal record's event frame 85"},
      {"a save that loops", "AC_SAVE_CHEST AF_GSAV02 0 30 30 8 30 0 0 0 0", "t.txt:2: a save record waits"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    const auto entries = animtab::ParseTable(good + c.line + "\n" + good, "t.txt", errors);
    animtab::CheckEntries(entries, errors);
    // One mistake must give one message, from parsing or from checking but not from both. This has
    // to stop the test on failure, because errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u) << c.what;
    // rfind with position 0 matches only at the start, so a case may give the beginning of a
    // message and leave out the rest.
    EXPECT_EQ(errors[0].rfind(c.message, 0), 0u) << c.what << ": " << errors[0];
  }

  // The program fails with the place and writes nothing.
  support::ScratchDir scratch;
  const std::filesystem::path dir = scratch.path();
  // The temporary stream closes at the end of the statement, so the program started below sees the
  // whole file.
  std::ofstream(dir / "bad.txt") << good << cases[0].line << "\n";
  std::filesystem::remove(dir / "bad.o3d");
  std::string out;
  EXPECT_NE(RunAnimtab("build " + (dir / "bad.txt").string() + " -o " + (dir / "bad.o3d").string(), &out), 0);
  EXPECT_NE(out.find((dir / "bad.txt").string() + ":2: unknown action"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(dir / "bad.o3d"));
  EXPECT_NE(RunAnimtab("check " + (dir / "bad.txt").string(), &out), 0);
  EXPECT_NE(RunAnimtab("dump " + (dir / "bad.txt").string(), &out), 0) << "a source is not an art file";
  EXPECT_NE(out.find("not an art file"), std::string::npos) << out;
}

TEST(AnimTab, CheckListsActionsWithoutARecord) {
  // The AC_MIN record takes nothing off the missing list. Of the codes 1 to 160 only
  // AC_SKATE_FORWARD is covered, which leaves 160 - 1 = 159.
  const std::vector<animtab::TableEntry> entries =
      ParseClean("AC_SKATE_FORWARD AF_SKAT06 0 30 30 0 0 1 0 30 0\nAC_MIN AF_SKAT06 0 30 30 0 0 1 0 30 0\n");
  const std::vector<int> missing = animtab::MissingCodes(entries);
  EXPECT_EQ(missing.size(), 159u) << "code 0 needs no record";
  EXPECT_EQ(missing.front(), 1);
  EXPECT_EQ(missing.back(), 160);
  EXPECT_EQ(std::count(missing.begin(), missing.end(), game::AC_SKATE_FORWARD), 0);

  support::ScratchDir scratch;
  const std::filesystem::path dir = scratch.path();
  std::ofstream(dir / "partial.txt") << "AC_SKATE_FORWARD AF_SKAT06 0 30 30 0 0 1 0 30 0\n";
  std::string out;
  // An incomplete table may be built; it is the check command that refuses it. Looking for the
  // message about action 160 shows that the report runs to the last code.
  EXPECT_EQ(RunAnimtab("build " + (dir / "partial.txt").string() + " -o " + (dir / "partial.o3d").string(), &out), 0)
      << out;
  EXPECT_NE(RunAnimtab("check " + (dir / "partial.o3d").string(), &out), 0);
  EXPECT_NE(out.find("no record for action 160 AC_SAVE_DESP_STACK_PADS_LEFT"), std::string::npos) << out;
}

TEST(AnimTab, DefaultTableIsCompleteAndRebuildsIdentically) {
  std::string out;
  EXPECT_EQ(RunAnimtab("check " + kDefaultTable, &out), 0) << out;
  EXPECT_EQ(RunAnimtab("check " + kDefaultFile, &out), 0) << out;

  // dump -> build -> dump gives the same text and the same bytes.
  support::ScratchDir scratch;
  const std::filesystem::path dir = scratch.path();
  ASSERT_EQ(RunAnimtab("dump " + kDefaultFile, &out), 0);
  // Binary mode keeps the line ends as dumped, so the text built from is the very text compared
  // later.
  std::ofstream(dir / "default_dump.txt", std::ios::binary) << out;
  std::string again;
  ASSERT_EQ(RunAnimtab("build " + (dir / "default_dump.txt").string() + " -o " + (dir / "default.o3d").string(), &again),
            0)
      << again;
  // The players' art file opens with that table chunk, byte for byte, before its clips.
  const std::string rebuilt = ReadText((dir / "default.o3d").string());
  const std::string shipped = ReadText(kDefaultFile);
  constexpr size_t kRootHeader = 6;  // u16 id, u32 size
  // Without this the unsigned subtraction below would wrap round for a file shorter than the
  // header.
  ASSERT_GT(rebuilt.size(), kRootHeader);
  // The root headers are left out because the root's size also counts the clips in the shipped
  // file. Should the shipped file be the shorter one, its substr comes out short and the
  // comparison fails.
  EXPECT_EQ(shipped.substr(kRootHeader, rebuilt.size() - kRootHeader), rebuilt.substr(kRootHeader));
  ASSERT_EQ(RunAnimtab("dump " + (dir / "default.o3d").string(), &again), 0);
  EXPECT_EQ(again, out);

  // The game loads a record for every action 1-160, and none is dropped.
  game::AnimLibrary library;
  // Has to exist before the load, as it must be listening when the loader reports a dropped
  // record.
  platform::LogCapture log;
  ASSERT_EQ(game::LoadAnimTableFile(kDefaultFile, library), game::kAnimLoadHandled);
  EXPECT_EQ(log.CountContaining("dropping"), 0);
  // Starts at 1 because code 0 needs no record. The node is asserted before its record is used.
  for (int code = 1; code < game::kActionCodeCount; ++code) {
    game::AnimNode* node = library.NodeAt(code, 0);
    ASSERT_NE(node, nullptr) << code;
    EXPECT_TRUE(node->record.Bind(nullptr)) << code << ": its clip is in the clip name table";
  }
}

}  // namespace
