/*
 * Drives tObjectScripter with lines of text, config and exec files, and direct calls, then checks
 * what reached the bound variables, the commands and the output. Rig binds its own fields and
 * commands that record their arguments, so a statement shows up as a changed field, an entry in
 * calls or a captured message. The scripter works on the bound addresses themselves, so a Rig has
 * to stay where it was built. Further tests cover the tokenizer, name hashing, nesting and length
 * limits, line filters, context ownership and completion.
 */
#include "core/object_scripter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/log.h"

namespace core {
namespace {

// Copies each message, so the tests can examine it after the call that printed it has returned.
struct RecordingOutput : ScriptOutput {
  std::vector<std::string> lines;
  void AddLine(const char* text) override { lines.emplace_back(text); }
  // Looks for a fragment in any line, so a test need not repeat the file and line prefix that some
  // messages carry.
  bool Has(std::string_view text) const {
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
};

struct Call {
  std::string name;
  // Arguments in call order. For "fov" a second number is added, 1 if the method received the
  // address of cam as its object.
  std::vector<int> ints;
};

// A scripter with a few bound variables, two commands and an object class "tCam".
struct Rig {
  Rig() {
    // The scripter is given a pointer to out, and the variables below are bound by address. The
    // command lambdas capture this, so copying or moving a Rig would leave them all referring to
    // the old one.
    s.SetOutput(&out);
    s.RegisterVariable("int", "x", &x);
    s.RegisterVariable("int", "y", &y);
    s.RegisterVariable("float", "fl", &fl);
    s.RegisterVariable("string", "text", text);
    // The signature string has one letter per argument, so "ii" reads two integers into a[0].i and
    // a[1].i.
    s.RegisterCommand("two", [this](const ScriptArgs& a, void*) { calls.push_back({"two", {a[0].i, a[1].i}}); },
                      "ii");
    s.RegisterCommand("one", [this](const ScriptArgs& a, void*) { calls.push_back({"one", {a[0].i}}); }, "i");
    auto cam_class = std::make_unique<ScriptClass>("tCam", 64);
    // A method gets the address of the object it is called on as self, where the plain commands
    // here ignore that parameter.
    cam_class->AddMethod("fov", [this](const ScriptArgs& a, void* self) {
      calls.push_back({"fov", {a[0].i, self == &cam ? 1 : 0}});
      return ScriptResult{};
    }, "i");
    s.AddClass(std::move(cam_class));
    // Binding cam under the class name is what lets "use cam" make "fov" callable.
    s.RegisterVariable("tCam", "cam", &cam);
  }

  tObjectScripter s;
  RecordingOutput out;
  int x = 0;
  int y = 0;
  float fl = 0.0f;
  char text[kScriptStringSize] = {};
  int cam = 0;
  std::vector<Call> calls;
};

// Inheriting from Rig gives each test a fresh one and lets it use s, out, x and the rest directly.
class ScripterFixture : public ::testing::Test, protected Rig {};

// The folder is named after the running test, so tests that use the same file name do not
// overwrite each other. It must be called from within a test, since there is no current test info
// elsewhere.
std::string WriteTemp(const std::string& name, const std::string& body) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  auto dir = std::filesystem::path(GLACIER_SCRATCH_DIR) /
             (std::string("scripter_") + info->test_suite_name() + "_" + info->name());
  std::filesystem::create_directories(dir);
  auto path = dir / name;
  // Binary mode keeps "\r\n" and embedded NUL bytes as given. The temporary stream closes at the
  // end of this statement, so the file is complete before its path is returned.
  std::ofstream(path, std::ios::binary) << body;
  return path.string();
}

TEST(Scripter, LineSemanticsTable) {
  struct Row {
    const char* what;
    std::vector<std::string> lines;
    std::function<void(Rig&)> check;
  };
  const std::vector<Row> rows = {
      {"assign and show", {"x 5", "x"},
       [](Rig& f) {
         EXPECT_EQ(f.x, 5);
         EXPECT_EQ(f.out.lines.back(), "5");
       }},
      {"quoted string keeps its blank", {"text \"two words\""},
       [](Rig& f) { EXPECT_STREQ(f.text, "two words"); }},
      {"unknown word", {"nosuchthing 3"},
       [](Rig& f) { EXPECT_TRUE(f.out.Has("Unrecognized object or method")); }},
      {"missing argument reads 0, call still made", {"two 7"},
       [](Rig& f) {
         EXPECT_TRUE(f.out.Has("Bad number of arguments for function \"two\""));
         // ASSERT stops the check here if no call was made, before calls[0] is read.
         ASSERT_EQ(f.calls.size(), 1u);
         EXPECT_EQ(f.calls[0].ints, (std::vector<int>{7, 0}));
       }},
      {"int argument naming an int variable", {"x 42", "one x"},
       [](Rig& f) { EXPECT_EQ(f.calls.at(0).ints[0], 42); }},
      {"use: method of the current object, other lines unchanged", {"use cam", "fov 60", "x 9", "one 3", "use"},
       [](Rig& f) {
         // "use cam" sends "fov" to cam, which the trailing 1 confirms, while "x" and "one" still
         // reach the variable and the command. A bare "use" clears the current object.
         ASSERT_EQ(f.calls.size(), 2u);
         EXPECT_EQ(f.calls[0].name, "fov");
         EXPECT_EQ(f.calls[0].ints, (std::vector<int>{60, 1}));
         EXPECT_EQ(f.x, 9);
         EXPECT_EQ(f.calls[1].name, "one");
         EXPECT_EQ(f.s.current_object(), nullptr);
       }},
      {"statements split at ';' but not inside quotes", {"x 1; one 2", "text \"a;b\""},
       [](Rig& f) {
         EXPECT_EQ(f.x, 1);
         EXPECT_EQ(f.calls.at(0).ints[0], 2);
         EXPECT_STREQ(f.text, "a;b");
       }},
      {"blank statements name no method", {"x 1; ;  ", "   "},
       [](Rig& f) {
         EXPECT_EQ(f.x, 1);
         // "x 1; ;  " holds two blank statements and the line of blanks is a third, hence three
         // messages.
         EXPECT_EQ(f.out.lines, (std::vector<std::string>(3, "Unrecognized object or method")));
       }},
      {"float set and int read of it", {"fl 2.5", "one fl"},
       [](Rig& f) {
         EXPECT_FLOAT_EQ(f.fl, 2.5f);
         EXPECT_EQ(f.calls.at(0).ints[0], 2);  // round to nearest even
       }},
      {"int set from the name of an int variable", {"x 12", "y x"},
       [](Rig& f) { EXPECT_EQ(f.y, 12); }},
      {"decimal conversion saturates", {"x 99999999999999999999", "one -99999999999999999999"},
       [](Rig& f) {
         // Both numbers are far beyond 32 bits and stop at the nearest limit instead of wrapping.
         EXPECT_EQ(f.x, INT32_MAX);
         EXPECT_EQ(f.calls.at(0).ints[0], INT32_MIN);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A fresh Rig per row keeps values, calls and messages from one row out of the next.
    Rig f;
    for (const auto& line : row.lines) f.s.ExecuteText(line);
    row.check(f);
  }
}

TEST_F(ScripterFixture, DirectAccessChecksClasses) {
  // Setting an unknown name creates the variable, while reading one, as with "ghost" below,
  // reports it and returns 0.
  s.SetInt("fresh", 3);
  s.ExecuteText("fresh");
  EXPECT_EQ(out.lines.back(), "3");
  EXPECT_EQ(s.GetInt("fl"), 0);
  EXPECT_TRUE(out.Has("Wrong class on direct access to variable \"fl\""));
  EXPECT_EQ(s.GetInt("ghost"), 0);
  EXPECT_TRUE(out.Has("Could not find variable \"ghost\""));
  // The same class check guards writes: an integer cannot be stored in a string variable.
  s.SetInt("text", 1);
  EXPECT_TRUE(out.Has("Wrong class on direct access to var \"text\""));
  int other = 0;
  // A second registration of a name returns null and changes nothing, so "x 4" below still writes
  // to the first x.
  EXPECT_EQ(s.RegisterVariable("int", "x", &other), nullptr);
  EXPECT_TRUE(out.Has("Variable \"x\" already exists!"));
  s.ExecuteText("x 4");
  EXPECT_EQ(x, 4);
  EXPECT_EQ(other, 0);
}

TEST_F(ScripterFixture, StringsAreCutTo255Characters) {
  std::string long_text(300, 'q');
  s.ExecuteText("text " + long_text);
  EXPECT_EQ(std::string(text), long_text.substr(0, 255));
  // The limit also holds for a string the scripter creates itself, not just for the bound buffer
  // above.
  s.SetString("made", long_text);
  EXPECT_EQ(std::string(s.GetString("made")), long_text.substr(0, 255));
}

TEST_F(ScripterFixture, EqualHashesAreStillDifferentNames) {
  // "ab" and "bR" hash alike; a line naming "bR" must not reach "ab".
  ASSERT_EQ(ScriptNameHash("ab"), ScriptNameHash("bR"));
  int ab = 1;
  s.RegisterVariable("int", "ab", &ab);
  s.ExecuteText("bR 5");
  EXPECT_EQ(ab, 1);
  EXPECT_TRUE(out.Has("Unrecognized object or method"));
}

TEST(ScriptNameTable, HashAndGrowth) {
  // Bytes above 127 count as negative values.
  EXPECT_EQ(ScriptNameHash("\xff"), 0xFFFFFFFFu ^ 0xF0000000u ^ 0xF0u);
  EXPECT_EQ(ScriptNameHash("a"), 97u);
  tObjectScripter s;
  // Sized up front because the element addresses are registered; growing the vector later would
  // invalidate them.
  std::vector<int> values(1025);
  for (int i = 0; i < 1025; ++i) s.RegisterVariable("int", "v" + std::to_string(i), &values[static_cast<std::size_t>(i)]);
  for (int i = 0; i < 1025; ++i) {
    ScriptVariable* var = s.FindVariable("v" + std::to_string(i));
    ASSERT_NE(var, nullptr) << i;
    // Comparing addresses proves that the name found its own variable after the table filled up,
    // not just some variable.
    EXPECT_EQ(var->value, &values[static_cast<std::size_t>(i)]);
  }
}

TEST(ScriptTokenizer, QuotesSeparatorsAndLimits) {
  ScriptTokenizer t;
  // Leading and repeated blanks yield no empty tokens. A quote that opens a token is stripped; one
  // inside a token stays in the text but still protects the blank, so d"e f"g is a single token.
  t.Split("  a  \"b c\" d\"e f\"g ", ' ');
  ASSERT_EQ(t.count(), 3);
  EXPECT_EQ(t[0], "a");
  EXPECT_EQ(t[1], "b c");
  EXPECT_EQ(t[2], "d\"e f\"g");
  // A quote that is never closed runs to the end of the text, blanks included. The count of 1 also
  // shows that Split discards the previous tokens.
  t.Split("\"open quote runs on", ' ');
  ASSERT_EQ(t.count(), 1);
  EXPECT_EQ(t[0], "open quote runs on");
  std::string forty;
  for (int i = 0; i < 40; ++i) forty += "w ";
  t.Split(forty, ' ');
  EXPECT_EQ(t.count(), kScriptMaxTokens);
  // Surplus words are dropped, and this flag lets the caller report the loss.
  EXPECT_TRUE(t.tokens_cut());
  t.Split(std::string(2000, 'z'), ' ');
  ASSERT_EQ(t.count(), 1);
  EXPECT_EQ(t[0].size(), kScriptLineMax);
  // An over-long text has its own flag, separate from the one for too many tokens.
  EXPECT_TRUE(t.text_cut());
}

TEST_F(ScripterFixture, FilesSkipTheirCommentLines) {
  // In a config file the section line and lines starting with ';' or '#' are skipped, and '='
  // separates name and value as a blank would. The "\r" must not end up in the values.
  std::string cfg = WriteTemp("cfg.ini", "[Section]\r\n; x=1\r\n# x=2\r\nx=7\r\none=4\r\n");
  EXPECT_TRUE(s.ExecuteConfigFile(cfg));
  EXPECT_EQ(x, 7);
  EXPECT_EQ(calls.at(0).ints[0], 4);

  // An exec file skips only '#' lines and keeps '=' as it is.
  std::string exec = WriteTemp("exec.cfg", "# x 1\n[x 2\nx 8\n");
  EXPECT_TRUE(s.ExecuteFile(exec));
  EXPECT_EQ(x, 8);
  EXPECT_TRUE(out.Has("exec.cfg:2: Unrecognized object or method"));

  // A file that cannot be opened makes the call return false and is reported with its full path.
  EXPECT_FALSE(s.ExecuteFile("/nonexistent/dir/file.cfg"));
  EXPECT_TRUE(out.Has("Cannot execute config file (/nonexistent/dir/file.cfg)"));
  std::filesystem::remove(cfg);
  std::filesystem::remove(exec);
}

TEST_F(ScripterFixture, LongFileLinesAreCutNotContinued) {
  // The tail of an over-long line must never run as a line of its own.
  std::string line = "text " + std::string(600, 'a') + ";x=9\n";
  std::string path = WriteTemp("long.ini", line + "one=1\n");
  s.ExecuteConfigFile(path);
  // The cut falls inside the 600 letters, so ";x=9" is lost along with them and x keeps its 0.
  EXPECT_EQ(x, 0);
  // Two limits act in turn: the line is cut first, then the string value is held to 255
  // characters.
  EXPECT_EQ(std::string(text), std::string(255, 'a'));
  EXPECT_TRUE(out.Has("long.ini:1: Line cut"));
  // The line after the cut one runs normally, so reading resumes at the next real line.
  EXPECT_EQ(calls.size(), 1u);
  std::filesystem::remove(path);
}

TEST_F(ScripterFixture, NestingIsBounded) {
  // A command that runs itself again stops at the nesting limit.
  int runs = 0;
  // The command re-enters the scripter from inside its own call. The lambda refers to a local
  // counter, so it may not run once this test has ended.
  s.RegisterCommand("again", [&](const ScriptArgs&, void*) {
    ++runs;
    s.ExecuteText("again");
  }, "");
  s.ExecuteText("again");
  // The outer ExecuteText counts as the first level, so the command runs exactly as often as the
  // limit allows and the next nested call is refused.
  EXPECT_EQ(runs, kScriptMaxDepth);
  EXPECT_TRUE(out.Has("nested too deeply"));
}

TEST_F(ScripterFixture, FilterAndMessageLimit) {
  std::string body = "[Video]\nDriver=/tmp/x.so\n[Rules]\nx=3\n";
  for (int i = 0; i < 30; ++i) body += "bogus" + std::to_string(i) + "=1\n";
  std::string path = WriteTemp("filter.ini", body);
  // The filter sees the current section without its brackets and the first word of the line. kSkip
  // drops a line silently, kReject reports it as ignored, and kRun executes it.
  auto filter = [](std::string_view section, std::string_view head) {
    if (section == "Video") return ScriptLineVerdict::kSkip;
    return head == "x" ? ScriptLineVerdict::kRun : ScriptLineVerdict::kReject;
  };
  s.ExecuteConfigFile(path, filter, 20);
  EXPECT_EQ(x, 3);
  EXPECT_FALSE(out.Has("Driver"));
  // The 30 rejected lines meet a limit of 20, so 20 messages are printed and one closing line sums
  // up the remaining 10.
  ASSERT_EQ(out.lines.size(), 21u);
  EXPECT_TRUE(out.Has("filter.ini:5: Ignored \"bogus0\""));
  EXPECT_EQ(out.lines.back(), "filter.ini: 10 more messages");
  std::filesystem::remove(path);
}

TEST(Scripter, ConfigTextRunsLikeTheFile) {
  // The same bytes through the file and the in-memory run give the same effects and
  // the same messages, line numbers included.
  const std::vector<std::string> bodies = {
      "[Rules]\r\nx=3\r\n; y=1\r\none=4\r\nbogus=1\r\n",
      "x=5\n\n\nnosuch 1\none 2",                          // no line end after the last line
      std::string("x=6\none=1\0one=2\nbad\n", 21),          // a NUL ends its line
      "text " + std::string(600, 'a') + ";x=9\none=1\n",     // a cut line
  };
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body.substr(0, 40));
    // Two separate rigs, so the second run cannot inherit values or messages from the first.
    Rig from_file;
    from_file.s.ExecuteConfigFile(WriteTemp("same.ini", body));
    Rig from_text;
    // The bare name is enough for identical messages, because the file run prefixes its messages
    // with the file name and not the whole path.
    EXPECT_TRUE(from_text.s.ExecuteConfigText("same.ini", body));
    EXPECT_EQ(from_text.x, from_file.x);
    EXPECT_EQ(from_text.out.lines, from_file.out.lines);
    // Equal sizes are asserted first because the loop below indexes both vectors.
    ASSERT_EQ(from_text.calls.size(), from_file.calls.size());
    for (std::size_t i = 0; i < from_file.calls.size(); ++i) EXPECT_EQ(from_text.calls[i].ints, from_file.calls[i].ints);
  }
}

TEST_F(ScripterFixture, ObjectArgumentsAndOwnedContexts) {
  // Static so that the cleanup lambda can reach it without a capture. It is set back to 0 on the
  // next line in case the test is repeated in one process.
  static int freed = 0;
  freed = 0;
  int marker = 0;
  // Starts at an address that neither call should produce, so a command that never ran cannot pass
  // as a result.
  void* seen = &marker;
  {
    tObjectScripter local;
    int* ctx = new int(7);
    // The bracketed signature takes an object argument. An int variable is accepted too, and
    // a[0].obj is then the address it is bound to.
    local.RegisterCommand("take", [&](const ScriptArgs& a, void* self) {
      seen = a[0].obj;
      EXPECT_EQ(*static_cast<int*>(self), 7);
    }, "[tAnything]", ctx, [](void* p) {
      ++freed;
      delete static_cast<int*>(p);
    });
    int target = 0;
    local.RegisterVariable("int", "target", &target);
    local.ExecuteText("take target");
    EXPECT_EQ(seen, &target);
    local.ExecuteText("take nobody");
    // An unknown name does not stop the call; the command runs with a null object and has to allow
    // for that.
    EXPECT_EQ(seen, nullptr);
  }
  // The scripter owned the context and ran the cleanup function once when it was destroyed at the
  // end of the block.
  EXPECT_EQ(freed, 1);
}

TEST_F(ScripterFixture, CompletionCycles) {
  int dx = 0, dy = 0;
  s.RegisterVariable("int", "disp_x", &dx);
  s.RegisterVariable("int", "disp_y", &dy);
  // Matches come in registration order, then the typed word itself, and then the cycle starts
  // over.
  EXPECT_STREQ(s.BeginCompletion("disp"), "disp_x");
  EXPECT_STREQ(s.NextCompletion(), "disp_y");
  EXPECT_STREQ(s.NextCompletion(), "disp");
  EXPECT_STREQ(s.NextCompletion(), "disp_x");

  // Empty line: the commands only, in registration order, then the empty word.
  std::vector<std::string> seen{s.BeginCompletion("")};
  // The bound of 200 ends the loop even if the empty word never comes round.
  for (int i = 0; i < 200 && seen.back() != ""; ++i) seen.emplace_back(s.NextCompletion());
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "disp_x"), 0);
  ASSERT_GE(seen.size(), 4u);
  // The last entry is the empty word, so the three before it are the commands registered last. Any
  // that come earlier are left open.
  std::vector<std::string> commands(seen.end() - 4, seen.end() - 1);
  EXPECT_EQ(commands, (std::vector<std::string>{"use", "two", "one"}));

  // A variable name followed by a blank offers the methods of its class. The line as typed is part
  // of this cycle as well, before "x as_int" returns.
  EXPECT_STREQ(s.BeginCompletion("x "), "x as_int");
  for (const char* m : {"x print", "x set", "x create", "x detroy", "x ", "x as_int"})
    EXPECT_STREQ(s.NextCompletion(), m);

  // Completion replaces just the last word and keeps "two 5" in front of it; in an argument
  // position it offers variables.
  EXPECT_STREQ(s.BeginCompletion("two 5 d"), "two 5 disp_x");
  EXPECT_STREQ(s.NextCompletion(), "two 5 disp_y");
  // With no match the typed word comes back, however often the next one is requested.
  EXPECT_STREQ(s.BeginCompletion("zzz"), "zzz");
  EXPECT_STREQ(s.NextCompletion(), "zzz");

  // Over-long words are cut to the completion field.
  EXPECT_EQ(std::string(s.BeginCompletion(std::string(100, 'k'))), std::string(31, 'k'));
}

}  // namespace
}  // namespace core
