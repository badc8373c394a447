/*
 * Checks the script compiler from source text to bytes and back, then in the processor that plays
 * the result. Text is parsed into a QspScript and written out as bytes; the way back reads the
 * bytes into a QspScript and formats it as canonical text. The helpers wrap these two paths, one
 * of them returning the error in place of failing the test. The processor is driven through free
 * functions with shared state, so its test sets it up first, then adds handlers and the script,
 * and shuts it down at the end. The last test runs the built program on files.
 */
#include "qspc/qsp_source.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/qsp.h"
#include "support/scratch_dir.h"

namespace {

// Without a handler set the ids in the source are not checked against a list. Failures are
// recorded but do not stop the caller, which then works on whatever bytes there are.
std::vector<std::uint8_t> Compile(const std::string& source, std::optional<std::set<int>> handlers = std::nullopt) {
  qspc::QspScript script;
  std::vector<std::uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(qspc::ParseQspSource(source, "s.txt", handlers, &script, &error)) << error;
  EXPECT_TRUE(qspc::WriteQspScript(script, "s.txt", &bytes, &error)) << error;
  return bytes;
}

// Parsing and writing share one error string, and the first stage to fail ends the chain. A source
// that passes both gives "compiled", which matches no expected message, so the case that sent it
// fails.
std::string CompileError(const std::string& source, std::optional<std::set<int>> handlers = std::nullopt) {
  qspc::QspScript script;
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (qspc::ParseQspSource(source, "s.txt", handlers, &script, &error) &&
      qspc::WriteQspScript(script, "s.txt", &bytes, &error)) {
    return "compiled";
  }
  return error;
}

std::string Dump(const std::vector<std::uint8_t>& bytes) {
  qspc::QspScript script;
  std::string error;
  EXPECT_TRUE(qspc::ReadQspScript(bytes, &script, &error)) << error;
  return qspc::FormatQspSource(script);
}

// A round trip would miss a mistake that the writer and the reader share, so this test pins the
// bytes themselves. Numbers are stored low byte first, b4 and b5 are zero when not given, and the
// option size of 16 includes its own field.
TEST(Qspc, OneOptionScriptMatchesTheLayoutByHand) {
  const auto bytes = Compile(
      "section 3\n"
      "  option\n"
      "    value 5\n"
      "    handler 2\n"
      "    data 9\n");
  const std::vector<std::uint8_t> expected = {
      'Q', 'S', 'P', 0, 0x00, 0x90, 0x01, 0x00, 1, 0, 0, 0,  // magic, version 1.90, one section
      28, 0, 0, 0, 3, 0, 0, 0,                               // section size, id
      1, 0, 20, 0,                                           // one option, no decision, records at 20
      16, 0, 0, 0,                                           // option size, flags, use count
      5, 0, 0, 0, 0, 0, 2, 0, 9, 0, 0, 0,                    // value, b4, b5, handler, text flag, data
      0, 0, 0, 0, 0, 0, 0, 0};                               // scratch for one option
  EXPECT_EQ(bytes, expected);
}

// Options count from 0 within their node, so excludes=3 means the one with key=99 and
// requires=greet stands for index 0. The text holds an e with acute accent as two UTF-8 bytes,
// which the script stores as one. Empty branches and a section without options are allowed.
const char kRichSource[] =
    "# every construct once\n"
    "section 1\n"
    "  option greet once weight=3   # a label and an extended field\n"
    "    value 12\n"
    "    b4 4\n"
    "    b5 0x55\n"
    "    handler 2\n"
    "    text \"Hello \\\"you\\\" \xC3\xA9\"\n"
    "    bytes 1 2 3\n"
    "  option limited max=2 key=7 requires=greet excludes=3\n"
    "    handler 4\n"
    "    data 0xDEADBEEF\n"
    "    u16 513\n"
    "    u32 -1\n"
    "  option\n"
    "    value -5\n"
    "    handler 0\n"
    "  option key=99\n"
    "    handler 0\n"
    "  decision 40\n"
    "    yes:\n"
    "      option\n"
    "        handler 2\n"
    "        value 100\n"
    "      decision 41\n"
    "        no:\n"
    "          option\n"
    "            handler 4\n"
    "            value 200\n"
    "    no:\n"
    "  decision 42\n"
    "    yes:\n"
    "      option\n"
    "        handler 0\n"
    "        value 300\n"
    "section 0xFFFFFFFF\n"
    "  option\n"
    "    handler 0\n"
    "section 9\n";

TEST(Qspc, SourceScriptDumpRoundTrip) {
  const auto bytes = Compile(kRichSource, std::set<int>{0, 2, 4});
  const std::string canonical = Dump(bytes);
  const auto again = Compile(canonical);
  EXPECT_EQ(again, bytes);
  EXPECT_EQ(Dump(again), canonical);
  // The label "greet" is gone because the bytes keep only indexes. An option with an extended
  // field gets its weight and max written out even where the source left them to their defaults,
  // here max=255 and below weight=1.
  EXPECT_NE(canonical.find("option once weight=3 max=255\n"), std::string::npos) << canonical;
  EXPECT_NE(canonical.find("option limited key=7 weight=1 max=2 requires=0 excludes=3\n"), std::string::npos);
}

// Loads the compiled script with the game's processor and records what the
// handlers receive.
TEST(Qspc, CompiledScriptRunsInTheProcessor) {
  const auto bytes = Compile(kRichSource);
  qSP_Callbacks host;
  host.MemAlloc = [](std::size_t n) { return std::malloc(n); };
  host.MemFree = [](void* p) { std::free(p); };
  // The script is served from memory under any name, so no file is needed. The lambdas hold a
  // reference to the bytes, which must therefore outlive the processor's use of them.
  host.FileSize = [&](const char*) { return std::int64_t(bytes.size()); };
  host.FileLoadAt = [&](const char*, void* dest, std::size_t capacity) {
    if (bytes.size() > capacity) return 0;
    std::memcpy(dest, bytes.data(), bytes.size());
    return 1;
  };
  qSP_setup(host);
  std::vector<std::pair<int, std::vector<std::uint8_t>>> seen;
  for (int id : {0, 2, 4}) {
    // A span owns nothing, so the payload is copied here to be compared after the call has
    // returned.
    qSP_sethandler(id, [&seen, id](int, std::span<const std::uint8_t> payload) {
      seen.emplace_back(id, std::vector<std::uint8_t>(payload.begin(), payload.end()));
      return 1;
    });
  }
  bool answer = true;
  // The callback reads the variable by reference, so changing it later changes the answers without
  // adding the script again.
  const int script = qSP_addscript("s.gam", [&](int, std::int32_t, int, std::int32_t) { return answer ? 1 : 0; });
  ASSERT_GT(script, 0);

  // All decisions answer yes. Collected: "greet" (handler 2), the plain option
  // (handler 0), the yes option of decision 40 (handler 2), that of 42 (handler
  // 0); the keyed option waits for "greet". Without Random each group takes its
  // first candidate.
  qSP_call(script, 1, 7);
  // Four options are collected but they share two handlers: value 12 and value 100 for handler 2,
  // value -5 and value 300 for handler 0. One runs per handler, hence two calls.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, 2);
  // The payload starts at the value, after the record's size, flags and use count. Eight bytes of
  // fields, 14 of text with its closing zero and the three extra bytes make 25, padded with zeros
  // to 28.
  const std::vector<std::uint8_t> greet = {12, 0, 0, 0, 4, 0x55, 2, 1, 'H', 'e', 'l', 'l', 'o', ' ', '"', 'y',
                                           'o', 'u', '"', ' ', 0xE9, 0, 1, 2, 3, 0, 0, 0};
  EXPECT_EQ(seen[0].second, greet);  // up to the record's 4-byte end
  EXPECT_EQ(seen[1].first, 0);
  EXPECT_EQ(seen[1].second, (std::vector<std::uint8_t>{0xFB, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}));
  seen.clear();

  // All answer no: "greet" (once) is used up, so the keyed option is collected;
  // the no branch of 40 is empty and 42 has none.
  answer = false;
  qSP_call(script, 1, 7);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, 4);
  // No value was given, so it is 0. 513 is stored as 1, 2 because 2 * 256 + 1 = 513, and -1 as
  // four bytes of 0xFF. The 18 bytes are padded to 20.
  EXPECT_EQ(seen[0].second, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 4, 0, 0xEF, 0xBE, 0xAD, 0xDE, 1, 2,
                                                       0xFF, 0xFF, 0xFF, 0xFF, 0, 0}));
  EXPECT_EQ(seen[1].first, 0);
  seen.clear();
  // The option has run once of its two times, so the use limit does not keep it out here.
  qSP_call(script, 1, 8);  // the keyed option needs data 7
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first, 0);
  // The host functions, handlers and decision callback refer to locals of this test, so the
  // processor has to be shut down before they go out of scope.
  qSP_shutdown();
}

TEST(Qspc, BadSourcesNameFileAndLine) {
  std::string many_options = "section 1\n";
  for (int i = 0; i < 256; ++i) many_options += "  option\n";
  std::string many_decisions = "section 1\n";
  for (int i = 0; i < 256; ++i) many_decisions += "  decision 1\n";
  std::string big_text = "section 1\n  option\n    text \"" + std::string(70000, 'a') + "\"\n";
  // The yes subtree holds two nodes of 40 000 bytes, so the no branch lies past 16 bits.
  std::string far_branch = "section 1\n  decision 1\n    yes:\n";
  // Each inner node has five texts of 8000 bytes, so records and nodes stay within 16 bits on
  // their own. Only the two together, 80 000 bytes, push the "no" branch out of reach of its
  // decision.
  for (int d = 0; d < 2; ++d) {
    far_branch += "      decision 2\n        yes:\n";
    for (int i = 0; i < 5; ++i) far_branch += "          option\n            text \"" + std::string(8000, 'b') + "\"\n";
  }
  far_branch += "    no:\n";
  std::string deep = "section 1\n";
  // Makes two more levels than qSP_kMaxDepth. Each decision sits two spaces inside the "yes:"
  // above it, which keeps the indentation valid, so the depth is the only fault.
  for (int i = 0; i <= qSP_kMaxDepth + 1; ++i) {
    deep += std::string(std::size_t(2 + 4 * i), ' ') + "decision 1\n" + std::string(std::size_t(4 + 4 * i), ' ') + "yes:\n";
  }
  const std::pair<std::string, std::string> cases[] = {
      {many_options, "s.txt:1: more than 255 options in one node"},
      {many_decisions, "s.txt:1: more than 255 decisions in one node"},
      {big_text, "s.txt:2: option record exceeds 65535 bytes"},
      {far_branch, "s.txt:2: branch lies more than 65535 bytes past its decision"},
      {deep, "decisions nested deeper than"},
      {"section 1\n  option requires=nobody\n", "s.txt:2: unknown label 'nobody'"},
      {"section 1\n  option a\n  option a\n", "s.txt:3: label 'a' used twice in one node"},
      {"section 1\n  option excludes=1\n", "s.txt:2: option index 1 is not an option of this node"},
      {"section 1\n  option 9x\n", "s.txt:2: bad option word '9x'"},
      {"section 1\n  option limited\n", "s.txt:2: 'limited' needs 'max=<n>'"},
      {"section 1\n  option weight=256\n", "s.txt:2: bad number '256'"},
      {"section 1\n  option\n    handler 3\n", "s.txt:2: handler id 3 is not one of --handlers"},
      {"section 1\n  option\n    data 1\n    text \"x\"\n", "s.txt:4: an option has either 'text' or 'data'"},
      {"section 1\n  option\n    colour 3\n", "s.txt:3: expected a payload line"},
      {"section 1\n\toption\n", "s.txt:2: tab in indentation"},
      {"section 1\n    option\n  option\n", "s.txt:3: indentation does not match"},
      {"section 1\n  decision 1\n    maybe:\n", "s.txt:3: expected 'yes:' or 'no:'"},
      {"section 1\n  decision 1\n    yes:\n    yes:\n", "s.txt:4: branch 'yes:' given twice"},
      {"section 1\n  decision 65536\n", "s.txt:2: bad number '65536'"},
      {"  option\n", "s.txt:1: expected 'section <id>'"},
      {"section 1\nsection 1\n", "s.txt:2: section 1 already defined on line 1"},
      {"# nothing\n", "s.txt:1: no sections"},
      {"section 1\n  option\n    text \"\xE4\xB8\xAD\"\n", "s.txt:3: character U+4E2D is not in Windows-1252"},
  };
  for (const auto& [source, message] : cases) {
    const std::string error = CompileError(source, std::set<int>{0, 2});
    EXPECT_NE(error.find(message), std::string::npos) << "got: " << error.substr(0, 200);
  }
}

TEST(Qspc, CommandLineLeavesNoOutputOnError) {
  support::ScratchDir scratch;
  const std::filesystem::path dir = scratch.path();
  const std::string qspc = std::string(GLACIER_QSPC);
  const std::string out = (dir / "out.gam").string();
  std::ofstream(dir / "good.txt") << "section 1\n  option\n    handler 2\n";
  std::ofstream(dir / "bad.txt") << "section 1\n  option\n    handler 3\n";
  // Has to stop the test on failure, because file_size throws when there is no output to measure.
  ASSERT_EQ(std::system((qspc + " --handlers 2 -o " + out + " " + (dir / "good.txt").string()).c_str()), 0);
  const auto good_size = std::filesystem::file_size(out);
  // Writes to the same output path as the good run, so a failed compile that had truncated the
  // file would show. The expected complaint is kept out of the test log.
  EXPECT_NE(std::system((qspc + " --handlers 2 -o " + out + " " + (dir / "bad.txt").string() + " 2>/dev/null").c_str()), 0);
  EXPECT_EQ(std::filesystem::file_size(out), good_size);  // the earlier output stands whole
  EXPECT_FALSE(std::filesystem::exists(out + ".tmp"));
  EXPECT_EQ(std::system((qspc + " --help >/dev/null").c_str()), 0);
}

}  // namespace
