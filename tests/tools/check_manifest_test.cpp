// o3dtool check-manifest: the built default manifest holds what data/art/expected.txt
// lists; a missing expected object, a missing or unparsable file and bad options
// fail with exit 2; manifest variables reach the paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// The program's exit status is the result and its printed text lands in out, so a test checks the
// status first and then searches the text.
int RunTool(const std::string& args, std::string* out) {
  return support::RunProgram(std::string(GLACIER_O3DTOOL) + " " + args, out);
}

// Binary mode keeps line ends exactly as given, which the expected list with one \r\n line needs.
// The temporary stream closes at the end of its statement, so the text is written out before the
// tool is started to read it.
void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

const std::string kDefaultManifest = std::string(GLACIER_DATA_DIR) + "/art/manifest.txt";
const std::string kExpected = std::string(GLACIER_TEST_SOURCE_DIR) + "/../../data/art/expected.txt";

}  // namespace

TEST(CheckManifest, DefaultManifestHoldsEveryExpectedObject) {
  std::string out;
  ASSERT_EQ(RunTool("check-manifest " + kDefaultManifest + " --expect " + kExpected, &out), 0) << out;
  EXPECT_NE(out.find("[default] section 1\n  loaded art/default.o3d\n"), std::string::npos) << out;
  EXPECT_NE(out.find("[fonts] section 2\n  loaded art/overlays/14sw_bp.o3d\n  loaded art/players/jersey_font.o3d\n"),
            std::string::npos)
      << out;
  // The leading space pins the count to zero: "10 missing" would not match.
  EXPECT_NE(out.find(" 0 missing\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("missing:"), std::string::npos) << out;
}

TEST(CheckManifest, MissingExpectedObjectsFail) {
  support::ScratchDir scratch;
  // A name no section holds, and one held only by another section ([default]).
  const fs::path expect = scratch / "expected.txt";
  WriteText(expect,
            "# names\n\nfonts INVMAT font_blend\nfonts INVFNT no_such_font\r\nfonts INVTEX white\n"
            "default INVNONE default\n");
  std::string out;
  EXPECT_EQ(RunTool("check-manifest " + kDefaultManifest + " --expect " + expect.string(), &out), 2) << out;
  EXPECT_NE(out.find("missing: [fonts] INVFNT no_such_font (line 4)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("missing: [fonts] INVTEX white (line 5)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("missing: [default] INVNONE default (line 6)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("4 objects checked, 3 missing"), std::string::npos) << out;

  // Only the sections asked for are loaded and checked.
  EXPECT_EQ(RunTool("check-manifest " + kDefaultManifest + " --section default --expect " + expect.string(), &out), 2);
  // The run above printed [fonts] lines into the same string, so this check needs RunProgram to
  // replace the old text. Of the four expected objects just the [default] one remains, hence 1
  // checked and 1 missing.
  EXPECT_EQ(out.find("[fonts]"), std::string::npos) << out;
  EXPECT_NE(out.find("1 objects checked, 1 missing"), std::string::npos) << out;
}

TEST(CheckManifest, ReportsEachFileAndExpandsVariables) {
  support::ScratchDir scratch;
  std::string out;
  // Builds a real art file under the name that logo$(home).o3d gives with home=abc. The folder
  // data/art/teams does not exist yet, so the build command has to create it.
  ASSERT_EQ(RunTool("build " + std::string(GLACIER_TEST_SOURCE_DIR) + "/../../data/art/default.recipe -o " +
                        (scratch / "data/art/teams/logoabc.o3d").string(),
                    &out),
            0)
      << out;
  WriteText(scratch / "data/art/bad.o3d", "not art");
  const fs::path manifest = scratch / "data/art/manifest.txt";
  // The manifest lies in data/art and its entries start with art/, so they resolve from the folder
  // above the manifest's own. [second] is empty and [third lacks its bracket.
  WriteText(manifest, "[teams]\nart/teams/logo$(home).o3d\nart/missing.o3d\nart/bad.o3d\n[second]\n[third\n");
  EXPECT_EQ(RunTool("check-manifest " + manifest.string() + " --var home=abc --section teams --section nowhere", &out),
            2);
  EXPECT_NE(out.find("[teams] section 1\n  loaded art/teams/logoabc.o3d\n"
                     "  failed art/missing.o3d: not found\n"
                     "  failed art/bad.o3d: does not parse\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("[nowhere]: no such section"), std::string::npos) << out;
  EXPECT_NE(out.find("manifest : Could not load file : art/missing.o3d"), std::string::npos) << out;

  // Every section, with the one cut short reported.
  EXPECT_EQ(RunTool("check-manifest " + manifest.string(), &out), 2);
  // Without --var the variable expands to nothing, so the entry becomes logo.o3d, which was not
  // built.
  EXPECT_NE(out.find("  failed art/teams/logo.o3d: not found\n"), std::string::npos) << out;
  EXPECT_NE(out.find("[second] section 2\n"), std::string::npos) << out;
  EXPECT_NE(out.find("has no ']'"), std::string::npos) << out;
  EXPECT_NE(out.find("parse error at section third"), std::string::npos) << out;
}

TEST(CheckManifest, RefusesBadCommandLines) {
  support::ScratchDir scratch;
  WriteText(scratch / "bad_expect.txt", "fonts INVFNT\n");
  const std::string manifest = kDefaultManifest;
  struct Case {
    std::string args;
    std::string says;
  };
  // The variable cases cover a missing =, characters outside the allowed set in the value and in
  // the name, and a value of 32 characters, which is too long. Each says is a part of the message,
  // not its whole text.
  const Case cases[] = {
      {"check-manifest", "usage:"},
      {"check-manifest " + manifest + " --var home", "usage:"},
      {"check-manifest " + manifest + " --var home=../x", "must be [A-Za-z0-9_-]"},
      {"check-manifest " + manifest + " --var h/me=x", "must be [A-Za-z0-9_-]"},
      {"check-manifest " + manifest + " --var home=" + std::string(32, 'a'), "must be"},
      {"check-manifest " + manifest + " --expect", "usage:"},
      {"check-manifest " + manifest + " --frobnicate x", "usage:"},
      {"check-manifest " + manifest + " --expect " + (scratch / "none.txt").string(), "cannot read"},
      {"check-manifest " + manifest + " --expect " + (scratch / "bad_expect.txt").string(),
       "bad_expect.txt:1: expected a section"},
      {"check-manifest " + (scratch / "art/nothing.txt").string(), "cannot read the manifest"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(RunTool(c.args, &out), 2) << c.args;
    EXPECT_NE(out.find(c.says), std::string::npos) << c.args << "\n" << out;
  }
  std::string out;
  // Asking for help exits 0, whereas the bare command in the table above prints its usage and
  // exits 2.
  EXPECT_EQ(RunTool("check-manifest --help", &out), 0);
  EXPECT_NE(out.find("o3dtool check-manifest <manifest.txt>"), std::string::npos) << out;
}
