#include "core/key_bindings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/object_scripter.h"
#include "support/data_root.h"
#include "support/scratch_dir.h"

namespace {

// A scripter with the bindings' commands and a "note" command that records its text;
// the tables are emptied again when the test ends.
struct KeyBindingsTest : ::testing::Test {
  core::tObjectScripter scripter;
  std::vector<std::string> notes;

  void SetUp() override {
    core::KeyBindings::Register(scripter);
    scripter.RegisterCommand(
        "note", [this](const core::ScriptArgs& a, void*) { notes.push_back(a[0].s ? a[0].s : ""); }, "s");
  }
  void TearDown() override { core::KeyBindings::Clear(); }
};

TEST_F(KeyBindingsTest, NothingIsBoundAfterRegister) {
  for (int key = -1; key <= 256; ++key) {
    EXPECT_EQ(core::KeyBindings::Dispatch(key, 1), 0) << key;
    EXPECT_EQ(core::KeyBindings::Dispatch(key, 0), 0) << key;
  }
}

// Each row: script lines, then one key event, the notes it leaves and what Dispatch says.
TEST_F(KeyBindingsTest, BindingTable) {
  struct Row {
    const char* name;
    std::vector<const char*> lines;
    int key;
    int down;
    std::vector<std::string> notes;
    int result;
  };
  const Row rows[] = {
      {"bind runs on key down", {"bind KEY_F5 \"note f5\""}, 116, 1, {"f5"}, 1},
      {"bind does not run on key up", {"bind KEY_F5 \"note f5\""}, 116, 0, {}, 0},
      {"bindup runs on key up", {"bind 116 \"note down\"", "bindup 116 \"note up\""}, 116, 0, {"up"}, 1},
      {"bindup leaves the down binding", {"bind 116 \"note down\"", "bindup 116 \"note up\""}, 116, 1, {"down"}, 1},
      {"a number is the same key as its name", {"bind 112 \"note num\""}, 0x70, 1, {"num"}, 1},
      {"binddown is bind", {"binddown KEY_A \"note a\""}, 'A', 1, {"a"}, 1},
      {"a second bind replaces the first",
       {"bind KEY_F1 \"note one\"", "bind KEY_F1 \"note two\""},
       112,
       1,
       {"two"},
       1},
      {"two commands run in order", {"bind KEY_F2 \"note x; note y\""}, 113, 1, {"x", "y"}, 1},
      {"keys out of range bind nothing", {"bind 256 \"note no\"", "bind -1 \"note no\""}, 0, 1, {}, 0},
      {"an alias runs its text", {"alias twice \"note 1; note 2\"", "bind KEY_T twice"}, 'T', 1, {"1", "2"}, 1},
      {"the first alias of a name stands",
       {"alias al \"note first\"", "alias al \"note second\"", "bind KEY_Q al"},
       'Q',
       1,
       {"first"},
       1},
  };
  for (const Row& row : rows) {
    core::KeyBindings::Clear();
    notes.clear();
    core::tObjectScripter s;
    core::KeyBindings::Register(s);
    s.RegisterCommand(
        "note", [this](const core::ScriptArgs& a, void*) { notes.push_back(a[0].s ? a[0].s : ""); }, "s");
    for (const char* line : row.lines) s.ExecuteText(line);
    EXPECT_EQ(core::KeyBindings::Dispatch(row.key, row.down), row.result) << row.name;
    EXPECT_EQ(notes, row.notes) << row.name;
    core::KeyBindings::Clear();  // the records point at this row's scripter
  }
}

TEST_F(KeyBindingsTest, DispatchRunsOnceForEachKeyDown) {
  scripter.ExecuteText("bind KEY_F5 \"note hit\"");
  EXPECT_EQ(core::KeyBindings::Dispatch(116, 1), 1);
  EXPECT_EQ(core::KeyBindings::Dispatch(116, 1), 1);
  EXPECT_EQ(notes.size(), 2u);
  // A text that rebinds its own key runs to its end; the next press runs the new text.
  scripter.ExecuteText("bind KEY_F6 \"note old; bind KEY_F6 nosuch\"");
  EXPECT_EQ(core::KeyBindings::Dispatch(117, 1), 1);
  EXPECT_EQ(notes.back(), "old");
}

TEST_F(KeyBindingsTest, NamedValues) {
  const struct {
    const char* name;
    int value;
  } values[] = {{"true", 1},        {"false", 0},     {"on", 1},          {"off", 0},
                {"KEY_TILDE", 192}, {"KEY_A", 65},    {"KEY_0", 48},      {"KEY_PGUP", 33},
                {"KEY_PGDN", 34},   {"KEY_F24", 135}, {"KEY_RMENU", 165}, {"KEY_OEM_CLEAR", 254}};
  for (const auto& v : values) EXPECT_EQ(scripter.GetInt(v.name), v.value) << v.name;
  // The named values stand in for numbers on a command line.
  scripter.ExecuteText("bind KEY_TILDE \"note tilde\"");
  EXPECT_EQ(core::KeyBindings::Dispatch(192, 1), 1);
}

// An alias that names itself and a file that runs itself stop at the nesting limit; the
// program goes on and the console still works.
TEST_F(KeyBindingsTest, SelfCallingAliasAndExecStop) {
  support::ScratchDir scratch;
  support::ScopedDataRoot root(scratch.str());
  std::vector<std::string> printed;
  struct Sink : core::ScriptOutput {
    std::vector<std::string>* lines;
    void AddLine(const char* text) override { lines->push_back(text); }
  } sink;
  sink.lines = &printed;
  scripter.SetOutput(&sink);

  scripter.ExecuteText("alias a \"note a; a\"");
  scripter.ExecuteText("a");
  EXPECT_EQ(notes.size(), static_cast<std::size_t>(core::kScriptMaxDepth - 1));
  ASSERT_FALSE(printed.empty());
  EXPECT_NE(printed.back().find("nested too deeply"), std::string::npos) << printed.back();

  std::ofstream(scratch / "loop.cfg") << "note file\nexec loop.cfg\n";
  notes.clear();
  printed.clear();
  scripter.ExecuteText("exec loop.cfg");
  EXPECT_GE(notes.size(), 1u);
  EXPECT_LT(notes.size(), static_cast<std::size_t>(core::kScriptMaxDepth));
  ASSERT_FALSE(printed.empty());
  EXPECT_NE(printed.back().find("nested too deeply"), std::string::npos);

  // Names that would leave the data folders are not run.
  printed.clear();
  scripter.ExecuteText("exec ../loop.cfg");
  scripter.ExecuteText("exec /etc/passwd");
  EXPECT_EQ(printed.size(), 2u);

  notes.clear();
  scripter.ExecuteText("note after");
  EXPECT_EQ(notes, (std::vector<std::string>{"after"}));
  scripter.SetOutput(nullptr);
}

}  // namespace
