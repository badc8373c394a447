// ovlc: build -> dump -> build is byte-identical, malformed sources are refused at their
// line, and the default layout passes the check against the English overlay table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovlc/overlay_source.h"
#include "support/read_text.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

// Exercises the overlay compiler by two routes: in process, through BuildOverlayText and
// DumpOverlay, and as the GLACIER_OVLC program, judged by its exit status and captured output. The
// in-process tests keep sources and results in memory. The command-line test works in a scratch
// folder, where its checks read what earlier builds wrote.
const std::string kData = std::string(GLACIER_TEST_SOURCE_DIR) + "/../../data";

TEST(Ovlc, BuildDumpBuildIsByteIdentical) {
  // The second source packs the awkward spellings together: escaped quotes, UTF-8 bytes, an empty
  // text, fonts and sources by number as well as by name, an exponent, a group, and a page that
  // includes another by its name.
  const std::string sources[] = {
      support::ReadText(kData + "/overlays/overlay.ovl"),
      "pages 4\n"
      "page 1 one\n"
      "  text \"Caf\xC3\xA9 \\\"x\\\"\" id 12 font 3 colour #010203 at 0.25 320u centred\n"
      "  text \"\" font 14SW_BP colour #FFFFFF at 0 0\n"
      "  source goal_caption font 22FG_WP colour #00FF00 at 1e-3 0.5\n"
      "  group at 10u 20u\n"
      "    source 37 font 14SW_WP colour #000000\n"
      "    text id 5 font 9 colour #ABCDEF\n"
      "  end\n"
      "  gradient #000001 #000002 #000003 #000004 translucent at 0 0 size 1 1\n"
      "  image source away_logo at 0.1 0.2 size 0.3 0.4\n"
      "end\n"
      "page 2\n  include one\n  box #FFFFFF at 0 0 size 0.5 0.5\nend\n",
  };
  for (const std::string& text : sources) {
    std::vector<std::uint8_t> first, second;
    std::string error, dumped;
    ASSERT_TRUE(ovlc::BuildOverlayText(text, kData + "/overlays/overlay.ovl", &first, &error)) << error;
    ASSERT_TRUE(ovlc::DumpOverlay(first, &dumped, &error)) << error;
    // The rebuild gets another file name, so equal bytes also mean that the name leaves no trace
    // in the output.
    ASSERT_TRUE(ovlc::BuildOverlayText(dumped, "dump.ovl", &second, &error)) << error << "\n" << dumped;
    EXPECT_EQ(first, second) << dumped;
  }
}

TEST(Ovlc, MalformedSourcesAreRefusedAtTheirLine) {
  struct Case {
    const char* source;
    const char* message;
  };
  const Case cases[] = {
      {"page 1\n  source no_such_source font 14SW_WP colour #FFFFFF at 0 0\nend\n", "a.ovl:2: unknown text source"},
      {"page 1\n  text \"x\" font 14SW_WP colour source 3 at 0 0\nend\n", "a.ovl:2: colour sources"},
      {"page 1\n  image named \"logo\" at 0 0 size 1 1\nend\n", "a.ovl:2: named images"},
      {"page 1 a\n  include b\nend\npage 2 b\n  include a\nend\n", "a.ovl:5: include loop"},
      {"page 1\n\n  text \"x\" font COMIC colour #FFFFFF at 0 0\nend\n", "a.ovl:3: unknown font"},
      {"page 1\n  box #FFF at 0 0 size 1 1\nend\n", "a.ovl:2: bad colour"},
      {"page 1\n  include 7\nend\n", "a.ovl:2: page 7 is not defined"},
      {"page 1\n  box #FFFFFF at 0 0 size 1 1\n", "a.ovl:2: page 1 has no end"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(ovlc::BuildOverlayText(c.source, "a.ovl", &bytes, &error)) << c.source;
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
  }
  // Nine nested includes are one too many; eight pass.
  std::string chain;
  // Page p includes page p + 1 and page 9 includes nothing, so page 0 reaches the end through nine
  // includes and page 1 through eight.
  for (int p = 0; p < 10; ++p)
    chain += "page " + std::to_string(p) + "\n" + (p < 9 ? "  include " + std::to_string(p + 1) + "\n" : "") + "end\n";
  std::vector<std::uint8_t> bytes;
  std::string error;
  EXPECT_FALSE(ovlc::BuildOverlayText(chain, "a.ovl", &bytes, &error));
  EXPECT_NE(error.find("deeper than 8"), std::string::npos) << error;
}

TEST(Ovlc, CommandLineBuildsAndChecksTheDefaultLayout) {
  support::ScratchDir scratch;
  std::string out;
  const std::string bin = (scratch / "overlay.bin").string();
  ASSERT_EQ(
      support::RunProgram(std::string(GLACIER_OVLC) + " build " + kData + "/overlays/overlay.ovl -o " + bin, &out), 0)
      << out;
  const std::string lang = std::string(GLACIER_DATA_DIR) + "/langh/RudivozE.lan";
  EXPECT_EQ(support::RunProgram(std::string(GLACIER_OVLC) + " check " + bin + " --lang " + lang, &out), 0) << out;
  EXPECT_EQ(support::RunProgram(std::string(GLACIER_OVLC) + " check " + std::string(GLACIER_DATA_DIR) +
                                    "/art/overlays/overlay.bin --lang " + lang,
                                &out),
            0)
      << out;
  // A layout missing a requested page, or naming a string id without a text, fails.
  const std::string bad_src = (scratch / "bad.ovl").string();
  const std::string bad = (scratch / "bad.bin").string();
  // The quotes and the redirection need a shell. Its printf turns each \n into a line break, so a
  // percent sign added to this layout would be read as a format.
  support::RunProgram("printf 'page 1\\n  text id 4242424 font 1 colour #FFFFFF at 0 0\\nend\\n' > " + bad_src, &out);
  ASSERT_EQ(support::RunProgram(std::string(GLACIER_OVLC) + " build " + bad_src + " -o " + bad, &out), 0) << out;
  EXPECT_EQ(support::RunProgram(std::string(GLACIER_OVLC) + " check " + bad + " --lang " + lang, &out), 1);
  // Both faults must appear in the output of one run, so the check has to go on after its first
  // finding.
  EXPECT_NE(out.find("string id 4242424 has no text"), std::string::npos) << out;
  EXPECT_NE(out.find("page 57 is requested but missing"), std::string::npos) << out;
  // A source fault exits 1 with its line.
  EXPECT_EQ(support::RunProgram(std::string(GLACIER_OVLC) + " build " + bad + " -o " + bad_src, &out), 1);
}

}  // namespace
