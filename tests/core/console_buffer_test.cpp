#include "core/console_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/object_scripter.h"

namespace {

constexpr uint32_t kShift = 0x10, kTab = 0x09, kEscape = 0x1B, kReturn = 0x0D, kBack = 0x08, kUp = 0x26, kDown = 0x28,
                   kInsert = 0x2D;

struct Key {
  uint32_t code;
  bool shift = false;
};

// Presses one key (with Shift around it when asked).
void Press(core::ConsoleBuffer& console, Key key) {
  if (key.shift) console.HandleKey(kShift, 1);
  console.HandleKey(key.code, 1);
  console.HandleKey(key.code, 0);
  if (key.shift) console.HandleKey(kShift, 0);
}

// Types lower-case letters, digits, blanks and '_' as the keyboard would.
void Type(core::ConsoleBuffer& console, const std::string& text) {
  for (char c : text) {
    if (c >= 'a' && c <= 'z')
      Press(console, {static_cast<uint32_t>(c - 'a' + 'A')});
    else if (c == '_')
      Press(console, {0xBD, true});
    else
      Press(console, {static_cast<uint32_t>(c)});
  }
}

struct ConsoleFixture : ::testing::Test {
  core::tObjectScripter scripter;
  core::ConsoleBuffer console{&scripter};
  std::vector<std::string> ran;

  void SetUp() override {
    scripter.RegisterCommand(
        "record", [this](const core::ScriptArgs& a, void*) { ran.push_back(a[0].s ? a[0].s : ""); }, "s");
    scripter.RegisterCommand(
        "help", [](const core::ScriptArgs&, void*) {}, "");
    scripter.RegisterCommand(
        "hello", [](const core::ScriptArgs&, void*) {}, "");
  }

  std::string LastOutput() { return console.GetLine(console.LineCount() - 2); }
};

using ConsoleBufferTest = ConsoleFixture;

// The editing cases of the console, each a line of keys and the input it leaves.
TEST(ConsoleBufferEditing, KeysLeaveTheseInputs) {
  struct Row {
    const char* name;
    std::vector<Key> keys;
    const char* input;
  };
  const Key a{'A'}, b{'B'}, h{'H'}, e{'E'}, l{'L'}, p{'P'};
  const Row rows[] = {
      {"shift gives capitals", {{'H', true}, {'E', true}, {'L', true}, {'P', true}}, "HELP"},
      {"no shift gives small letters", {h, e, l, p}, "help"},
      {"punctuation",
       {{0xBA}, {0xBA, true}, {0xBD}, {0xBD, true}, {0xBE}, {0xDC}, {0xBF}, {0xDE, true}, {'7', true}},
       ";:-_.\\\\\"7"},
      {"backspace on empty does nothing", {{kBack}, {kBack}, a}, "a"},
      {"up shows the newest, then older, then stays", {a, {kReturn}, b, {kReturn}, {kUp}, {kUp}, {kUp}}, "a"},
      {"one up shows the newest", {a, {kReturn}, b, {kReturn}, {kUp}}, "b"},
      {"down from the newest empties", {a, {kReturn}, b, {kReturn}, {kUp}, {kDown}}, ""},
      {"tab tab escape restores the typed text", {h, e, {kTab}, {kTab}, {kEscape}}, "he"},
      {"escape without completion keeps the text", {h, {kEscape}}, "h"},
  };
  for (const Row& row : rows) {
    core::tObjectScripter s;
    s.RegisterCommand(
        "help", [](const core::ScriptArgs&, void*) {}, "");
    s.RegisterCommand(
        "hello", [](const core::ScriptArgs&, void*) {}, "");
    core::ConsoleBuffer c(&s);
    for (const Key& k : row.keys) Press(c, k);
    EXPECT_EQ(c.input_text(), row.input) << row.name;
  }
}

TEST_F(ConsoleBufferTest, EnterRunsTheLineAndKeepsItInOutputAndHistory) {
  Type(console, "record abc");
  Press(console, {kReturn});
  EXPECT_EQ(ran, (std::vector<std::string>{"abc"}));
  EXPECT_EQ(std::string(console.GetLine(0)), "] record abc");
  EXPECT_EQ(console.input_text(), "");

  // An empty line: the bare prompt goes out, an empty entry into the history.
  Press(console, {kReturn});
  EXPECT_EQ(std::string(console.GetLine(1)), "] ");
  Press(console, {kUp});
  EXPECT_EQ(console.input_text(), "");
  Press(console, {kUp});
  EXPECT_EQ(console.input_text(), "record abc");
}

TEST_F(ConsoleBufferTest, TabCompletesAndKeysTheConsoleDoesNotEditAreNotTaken) {
  Type(console, "hel");
  Press(console, {kTab});
  EXPECT_TRUE(console.input_text() == "help" || console.input_text() == "hello") << console.input_text();
  EXPECT_EQ(console.HandleKey(0x70, 1), 0);     // F1
  EXPECT_EQ(console.HandleKey(0xDE, 1), 0);     // quote key without Shift
  EXPECT_EQ(console.HandleKey(kInsert, 1), 0);  // Insert without Shift
  EXPECT_EQ(console.HandleKey('A', 0), 0);      // key up
  EXPECT_EQ(console.HandleKey('A', 1), 1);
}

TEST_F(ConsoleBufferTest, LinesPastTheEndAreEmptyAndTheCursorBlinks) {
  console.AddLine("one");
  EXPECT_EQ(console.LineCount(), 2);
  EXPECT_STREQ(console.GetLine(2), "");
  EXPECT_STREQ(console.GetLine(99), "");
  EXPECT_STREQ(console.GetLine(-1), "");
  Type(console, "ab");
  int marked = 0;
  for (int i = 0; i < 20; ++i) {
    const std::string line = console.GetLine(1);
    if (line == "] ab|")
      ++marked;
    else
      EXPECT_EQ(line, "] ab");
  }
  EXPECT_EQ(marked, 8);
}

// Nothing typed, pasted, recalled or completed passes the input's room.
TEST_F(ConsoleBufferTest, TextsAreCutToTheInputsRoom) {
  const std::size_t room = core::ConsoleBuffer::kTextMax;
  Type(console, std::string(room, 'x'));
  EXPECT_EQ(console.HandleKey('Y', 1), 1);  // taken, but there is no room for it
  EXPECT_EQ(console.input_text(), std::string(room, 'x'));

  // A long history entry comes back whole, and no longer than the room.
  Press(console, {kReturn});
  Press(console, {kUp});
  EXPECT_EQ(console.input_text().size(), room);

  // A 5,000-character paste fills the room left; line ends are dropped.
  Press(console, {kDown});
  Type(console, "ab");
  console.SetClipboardSource([] { return std::string(2500, 'p') + "\r\n" + std::string(2500, 'q'); });
  Press(console, {kInsert, true});
  EXPECT_EQ(console.input_text().size(), room);
  EXPECT_EQ(console.input_text().substr(0, 3), "abp");

  // Completion starts from at most 255 characters and Escape restores those.
  Press(console, {kReturn});
  Type(console, std::string(600, 'z'));
  Press(console, {kTab});
  EXPECT_LE(console.input_text().size(), room);
  Press(console, {kEscape});
  EXPECT_EQ(console.input_text(), std::string(core::ConsoleBuffer::kCompletionSaveMax, 'z'));
}

// The scripter answers into the console: a variable typed alone shows its value.
TEST_F(ConsoleBufferTest, ScripterAnswersAppearAsOutputLines) {
  scripter.SetInt("console", 1);
  Type(console, "console");
  Press(console, {kReturn});
  ASSERT_EQ(console.LineCount(), 3);
  EXPECT_EQ(std::string(console.GetLine(0)), "] console");
  EXPECT_EQ(std::string(console.GetLine(1)), "1");
  Type(console, "nosuch");
  Press(console, {kReturn});
  EXPECT_EQ(console.LineCount(), 5);  // the prompt line and the scripter's complaint
}

TEST(ConsoleBufferOutput, TheBufferStopsBeingTheOutputWhenItGoes) {
  core::tObjectScripter scripter;
  {
    core::ConsoleBuffer console(&scripter);
    scripter.Print("shown");
    EXPECT_EQ(std::string(console.GetLine(0)), "shown");
  }
  scripter.Print("to the log only");  // must not reach the freed buffer
}

}  // namespace
