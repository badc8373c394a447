/*
 * Checks how a compiler's arguments turn into its own option values, the shared command line
 * fields or one error text. The helper builds an argv and two sample options whose callbacks write
 * into the same result that takes the parser's status and error, so a test reads everything from
 * one returned value. One test covers lines that parse, in mixed order, and the other the exact
 * error for lines that do not.
 */
#include "textsrc/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One compiler's command line: a flag, an option with a value that refuses
// "bad", and the shared -o, --dump, --help and input file.
struct Parsed {
  bool ok = false;
  std::string error;
  textsrc::CompilerCommandLine line;
  bool flag = false;
  std::string value;
};

Parsed Parse(std::vector<std::string> args) {
  Parsed parsed;
  const std::vector<textsrc::CompilerOption> options = {
      {"--flag", false,
       [&](const std::string&, std::string*) {
         parsed.flag = true;
         return true;
       }},
      {"--value", true,
       [&](const std::string& value, std::string* error) {
         if (value == "bad") {
           *error = "bad value";
           return false;
         }
         parsed.value = value;
         return true;
       }},
  };
  args.insert(args.begin(), "tool");
  // These pointers lead into the strings of args, so the insert above has to come first, as it may
  // move them. Nothing may change args until the parse is over.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  parsed.ok = textsrc::ParseCompilerCommandLine(static_cast<int>(argv.size()), argv.data(), options, &parsed.line,
                                                &parsed.error);
  return parsed;
}

TEST(CompilerCommandLine, OwnAndSharedOptionsInAnyOrder) {
  const Parsed compile = Parse({"--value", "v", "src.txt", "--flag", "-o", "out.bin"});
  ASSERT_TRUE(compile.ok) << compile.error;
  EXPECT_TRUE(compile.flag);
  EXPECT_EQ(compile.value, "v");
  EXPECT_EQ(compile.line.input, "src.txt");
  EXPECT_EQ(compile.line.output, "out.bin");
  EXPECT_FALSE(compile.line.dump);

  const Parsed dump = Parse({"--dump", "table.bin"});
  ASSERT_TRUE(dump.ok) << dump.error;
  EXPECT_TRUE(dump.line.dump);
  EXPECT_EQ(dump.line.input, "table.bin");
  EXPECT_EQ(dump.line.output, "");

  // Help stops the parse, even before an error later on the line.
  const Parsed help = Parse({"-h", "--nonsense"});
  // Help succeeds without an input file, while an empty line is refused for lacking one.
  EXPECT_TRUE(help.ok);
  EXPECT_TRUE(help.line.help);
}

TEST(CompilerCommandLine, ErrorsStopAtTheFirstFault) {
  // An option whose value is missing gets the same text as an unknown one. A missing input file is
  // reported when the options themselves are good, as with -o out.bin.
  const struct {
    std::vector<std::string> args;
    std::string error;
  } rows[] = {
      {{"--nonsense", "src.txt"}, "unknown option --nonsense (see --help)"},
      {{"src.txt", "--value"}, "unknown option --value (see --help)"},  // its value is missing
      {{"src.txt", "-o"}, "unknown option -o (see --help)"},
      {{"a.txt", "b.txt"}, "more than one input file"},
      {{"--value", "bad", "--nonsense"}, "bad value"},
      {{"-o", "out.bin"}, "no input file (see --help)"},
      {{}, "no input file (see --help)"},
  };
  for (const auto& row : rows) {
    const Parsed parsed = Parse(row.args);
    EXPECT_FALSE(parsed.ok) << row.error;
    EXPECT_EQ(parsed.error, row.error);
  }
}

}  // namespace
