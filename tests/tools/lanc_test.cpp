/*
 * Exercises the conversion of numbered strings between text source and binary table, through the
 * lanc functions and through the command-line program. Sources go through Parse to entries and
 * through WriteLanTable to bytes, which are compared with a layout worked out by hand, read back
 * into source, or given to the game's own core::LanguageTables. Those runtime tables are reached
 * through one shared instance, so a test that looks up text must keep a Registered alive while it
 * does so.
 */
#include "lanc/lan_source.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/language_tables.h"
#include "support/scratch_dir.h"

namespace {

using lanc::LanEntry;

// For sources that must be accepted. A refusal is recorded with its message but does not stop the
// test, which goes on with whatever entries were filled in.
std::vector<LanEntry> Parse(const std::string& source, bool allow_duplicates = false) {
  std::vector<LanEntry> entries;
  std::string error;
  EXPECT_TRUE(lanc::ParseLanSource(source, "t.txt", allow_duplicates, &entries, &error)) << error;
  return entries;
}

// Makes one table the runtime's current set for the life of the object. It keeps its own copy
// because AddTable and RemoveTable are both given the address of the bytes, which must stay the
// same and valid until the destructor has finished.
struct Registered {
  explicit Registered(const std::vector<std::uint8_t>& table) : bytes(table) {
    core::LanguageTables::Create(1);
    ok = core::LanguageTables::Get()->AddTable(bytes.data(), bytes.size());
  }
  ~Registered() {
    // The table is taken out while the instance still exists; after Destroy there is nothing to
    // remove it from.
    core::LanguageTables::Get()->RemoveTable(bytes.data());
    core::LanguageTables::Destroy();
  }
  std::vector<std::uint8_t> bytes;
  bool ok = false;
};

TEST(Lanc, TwoEntryTableMatchesTheLayoutByHand) {
  const auto table = lanc::WriteLanTable(Parse("7 = Hi\n0x102 = \"Go \"\n"));
  // Offsets count from the start of the file: a 12-byte header and two 8-byte entries put the
  // first text at 28, and "Hi" with its closing zero takes 3 bytes, so the second starts at 31.
  // Numbers are stored low byte first.
  const std::vector<std::uint8_t> expected = {
      'X', 'L', 'A', 'T', 0, 0, 0, 0,  2, 0, 0, 0,     // magic, unused, count
      7, 0, 0, 0, 28, 0, 0, 0,                        // id 7 at 28
      0x02, 0x01, 0, 0, 31, 0, 0, 0,                  // id 0x102 at 31
      'H', 'i', 0, 'G', 'o', ' ', 0};
  EXPECT_EQ(table, expected);
}

TEST(Lanc, SourceTableDumpRoundTrip) {
  // Plain text loses its outer spaces and line end but keeps a '#', while quoted text keeps its
  // spaces and may be followed by a comment. Also covered are a hexadecimal id (0x3E9 is 1001), an
  // empty text, the largest 32-bit id and a last line without a line end.
  const std::string source =
      "# header comment\n"
      "\n"
      "  1000 =   Play game   \n"
      "0x3E9 = \"  padded\\t\\\"quoted\\\"\\\\ \" # trailing comment\n"
      "1002 = Caf\xC3\xA9 \xE2\x82\xAC 5 # not a comment in plain text\r\n"
      "1003 =\n"
      "4294967295 = \"line one\\nline two\"";
  const auto entries = Parse(source);
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[2].text, "Caf\xE9 \x80 5 # not a comment in plain text");  // Windows-1252

  const auto table = lanc::WriteLanTable(entries);
  Registered registered(table);
  ASSERT_TRUE(registered.ok);
  for (const LanEntry& e : entries) EXPECT_EQ(core::LookupTranslation(e.id), e.text) << e.id;

  std::vector<LanEntry> read;
  std::string error, canonical;
  ASSERT_TRUE(lanc::ReadLanTable(table, &read, &error)) << error;
  ASSERT_TRUE(lanc::FormatLanSource(read, &canonical, &error)) << error;
  // The written form is uniform: decimal ids, every text quoted and escaped, characters back in
  // UTF-8, and comments and blank lines gone.
  EXPECT_EQ(canonical,
            "1000 = \"Play game\"\n"
            "1001 = \"  padded\\t\\\"quoted\\\"\\\\ \"\n"
            "1002 = \"Caf\xC3\xA9 \xE2\x82\xAC 5 # not a comment in plain text\"\n"
            "1003 = \"\"\n"
            "4294967295 = \"line one\\nline two\"\n");
  // The canonical source compiles to the same table.
  EXPECT_EQ(lanc::WriteLanTable(Parse(canonical)), table);
}

TEST(Lanc, BadSourcesNameFileAndLine) {
  // The message need only occur within the error, so some are cut short. 4294967296 is one past 32
  // bits, C3 lacks its second byte, C0 AF is an overlong form, and 0x5 repeats 5. Comment lines
  // count towards the line number.
  const std::pair<const char*, const char*> cases[] = {
      {"1 = a\nno equals here\n", "t.txt:2: expected '<id> = <text>'"},
      {"x1 = a\n", "t.txt:1: bad string id 'x1'"},
      {"4294967296 = a\n", "t.txt:1: bad string id"},
      {"= a\n", "t.txt:1: bad string id"},
      {"1 = \"open\n", "t.txt:1: quoted text has no closing quote"},
      {"1 = \"a\" b\n", "t.txt:1: text after the closing quote"},
      {"1 = \"\\q\"\n", "t.txt:1: unknown escape"},
      {"1 = \xE4\xB8\xAD\n", "t.txt:1: character U+4E2D is not in Windows-1252"},
      {"1 = \xC3\n", "t.txt:1: invalid UTF-8"},
      {"1 = \xC0\xAF\n", "t.txt:1: invalid UTF-8"},
      {"1 = a\x01\n", "t.txt:1: control character"},
      {"5 = a\n# c\n0x5 = b\n", "t.txt:3: duplicate id 5 (first on line 1)"},
  };
  for (const auto& [source, message] : cases) {
    std::vector<LanEntry> entries;
    std::string error;
    EXPECT_FALSE(lanc::ParseLanSource(source, "t.txt", false, &entries, &error)) << source;
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

TEST(Lanc, DuplicatesWhenAllowedKeepFirstEntryWins) {
  const auto entries = Parse("5 = first\n6 = other\n5 = second\n", true);
  Registered registered(lanc::WriteLanTable(entries));
  ASSERT_TRUE(registered.ok);
  EXPECT_STREQ(core::LookupTranslation(5), "first");
  // The source defines 5 and 6, so 7 and 8 are what remains of the ids asked for.
  EXPECT_EQ(lanc::MissingIds(entries, {5, 7, 6, 8}), (std::vector<std::uint32_t>{7, 8}));
}

// The command line: --require names what is missing and leaves no output.
TEST(Lanc, CommandLineRequireAndDump) {
  support::ScratchDir scratch;
  const std::filesystem::path dir = scratch.path();
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // program reads it.
  std::ofstream(dir / "src.txt") << "1 = one\n2 = two\n";
  const std::string lanc = std::string(GLACIER_LANC);
  const std::string out = (dir / "out.lan").string();
  std::filesystem::remove(out);
  const std::string log = (dir / "log.txt").string();

  // Standard error goes to the log so that the message can be read back. Ids may be given in
  // hexadecimal, but 0x4 is reported as 4.
  EXPECT_NE(std::system((lanc + " --require 1,3,0x4 -o " + out + " " + (dir / "src.txt").string() + " 2>" + log).c_str()), 0);
  std::ifstream in(log);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("missing required ids: 3, 4"), std::string::npos) << text;
  EXPECT_FALSE(std::filesystem::exists(out));

  ASSERT_EQ(std::system((lanc + " --require 1,2 -o " + out + " " + (dir / "src.txt").string()).c_str()), 0);
  const std::string dumped = (dir / "dump.txt").string();
  ASSERT_EQ(std::system((lanc + " --dump " + out + " -o " + dumped).c_str()), 0);
  std::ifstream dump(dumped);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(dump)), {}), "1 = \"one\"\n2 = \"two\"\n");
}

TEST(Lanc, DefaultLanguageTablesAreValid) {
  for (const char* name : {"masterWE", "masterWF", "masterWG", "masterWD", "RudivozE", "RudivozF",
                           "RudivozG", "RudivozD"}) {
    std::ifstream in(std::string(GLACIER_DATA_DIR) + "/langh/" + name + ".lan", std::ios::binary);
    ASSERT_TRUE(in) << name;
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    // Only acceptance by the runtime is tested, not the texts. Each round destroys its tables
    // before the next creates new ones.
    Registered registered(bytes);
    EXPECT_TRUE(registered.ok) << name;
  }
}

}  // namespace
