// Keyboard and text-entry nodes, fed 256-byte key snapshots through
// ScreenEngine::KeyboardInput.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "gui/keyboard_nodes.h"
#include "gui/logic_nodes.h"
#include "support/screen_fixture.h"

namespace {

using gui_test::RecordingNode;
using gui_test::TestVariableTable;
using Messages = std::vector<std::uint32_t>;
using Keys = std::array<std::uint8_t, 256>;

constexpr int kShift = 16;

Keys Down(std::initializer_list<int> keys) {
  Keys k{};
  for (int key : keys) k[key] = 0x80;
  return k;
}

class KeyboardNodes : public gui_test::ScreenEngineTest {
 protected:
  // A text variable on the owned-text widget, with a text entry of `entry_max` over it.
  gui::TextEntryNode* Entry(std::uint16_t variable_max, std::uint16_t entry_max) {
    variable = new gui::TextVariableNode(1, 0, TestVariableTable::kOwnedText, variable_max);
    context->nodes.Add(1, 0, variable);
    auto* entry = new gui::TextEntryNode(2, 0, 1, entry_max);
    context->nodes.Add(2, 0, entry);
    out = AddNode(10, 0);
    entry->AddChild(out);
    return entry;
  }
  static void Feed(const Keys& keys) { gui::ScreenEngine::KeyboardInput(keys, 0); }
  // Presses and releases each key in turn, one snapshot each.
  static void Type(std::initializer_list<int> keys, bool shift = false) {
    for (int key : keys) {
      Feed(shift ? Down({kShift, key}) : Down({key}));
      Feed(shift ? Down({kShift}) : Down({}));
    }
  }
  std::string Text() const { return gui::ScreenEngine::GetText(TestVariableTable::kOwnedText); }

  gui::TextVariableNode* variable = nullptr;
  RecordingNode* out = nullptr;
};

TEST_F(KeyboardNodes, TextEntryEdgeCases) {
  struct Row {
    const char* name;
    std::function<void()> check;
  };
  const Row rows[] = {
      {"a key types on release only; a press between two feeds is never seen",
       [this] {
         Entry(20, 20);
         Feed(Down({'A'}));
         Feed(Down({'A'}));
         EXPECT_EQ(Text(), "");
         Feed(Down({}));
         EXPECT_EQ(Text(), "a");
         Feed(Down({}));  // B went down and up between these feeds
         EXPECT_EQ(Text(), "a");
         EXPECT_EQ(out->received, (Messages{gui::kMsgRefresh}));
       }},
      {"typing at the max and Backspace on an empty text do nothing",
       [this] {
         Entry(20, 2);
         Type({8});
         Type({'A', 'B', 'C'});
         EXPECT_EQ(Text(), "ab");
         EXPECT_EQ(out->received.size(), 2u);
         Type({8, 8, 8});
         EXPECT_EQ(Text(), "");
         EXPECT_EQ(out->received.size(), 4u);
       }},
      {"a refresh cuts a longer text to the max without writing it back",
       [this] {
         auto* entry = Entry(20, 3);
         gui::ScreenEngine::SetText(TestVariableTable::kOwnedText, "Hockey");
         table.calls.clear();
         entry->Message(gui::kMsgRefresh);
         EXPECT_STREQ(entry->text(), "Hoc");
         EXPECT_EQ(Text(), "Hockey");
         EXPECT_TRUE(table.calls.empty());
         Type({8});
         EXPECT_EQ(Text(), "Ho");
       }},
      {"an entry asking 40 over a variable of 20 takes 20",
       [this] {
         auto* entry = Entry(20, 40);
         EXPECT_EQ(entry->max_length(), 20u);
         for (int i = 0; i < 25; ++i) Type({'X'});
         EXPECT_EQ(Text(), std::string(20, 'x'));
       }},
      {"Shift held at any snapshot while the key is down, or as it goes up, types the capital; "
       "a press after Shift went up does not",
       [this] {
         Entry(20, 20);
         Feed(Down({kShift, 'R'}));  // Shift let go in the same snapshot as the key
         Feed(Down({}));
         Feed(Down({kShift, 'S'}));  // Shift let go a snapshot before the key
         Feed(Down({'S'}));
         Feed(Down({}));
         Feed(Down({'T'}));  // Shift pressed while the key is held
         Feed(Down({kShift, 'T'}));
         Feed(Down({kShift}));
         Feed(Down({}));
         Feed(Down({kShift, 186}));  // a colon, its Shift let go first
         Feed(Down({186}));
         Feed(Down({}));
         Feed(Down({'S'}));  // S again without Shift: its earlier press's Shift is gone
         Feed(Down({}));
         EXPECT_EQ(Text(), "RST:s");
       }},
      {"Enter ends the editing once and keeps the text",
       [this] {
         auto* entry = Entry(20, 20);
         Type({'G', 13, 'H'});
         EXPECT_EQ(Text(), "g");
         EXPECT_FALSE(entry->active());
         EXPECT_EQ(out->received, (Messages{gui::kMsgRefresh, gui::kMsgDeactivate}));
       }},
      {"an inactive entry keeps its last snapshot",
       [this] {
         auto* entry = Entry(20, 20);
         Feed(Down({'Q'}));
         entry->Message(gui::kMsgDeactivate);
         Feed(Down({}));
         Feed(Down({}));
         entry->Message(gui::kMsgActivate);
         Feed(Down({}));  // Q was down in the last snapshot taken while active
         EXPECT_EQ(Text(), "q");
       }},
      {"Delete removes the last character as Backspace does",
       [this] {
         Entry(20, 20);
         Type({'A', 'B', 46});
         EXPECT_EQ(Text(), "a");
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.check();
    context->RemoveScreen(gui::ScreenTimerList::kAllScreens);
    EXPECT_TRUE(context->keyboard_nodes.empty());
  }
}

// Every listed key, plain and shifted; keypad and unlisted keys type nothing.
TEST_F(KeyboardNodes, TheUsKeyTable) {
  struct Row {
    int key;
    char plain, shifted;
  };
  const Row rows[] = {
      {'0', '0', ')'}, {'1', '1', '!'}, {'2', '2', '@'}, {'3', '3', '#'},  {'4', '4', '$'}, {'5', '5', '%'},
      {'6', '6', '^'}, {'7', '7', '&'}, {'8', '8', '*'}, {'9', '9', '('},  {'A', 'a', 'A'}, {'Z', 'z', 'Z'},
      {32, ' ', ' '},  {186, ';', ':'}, {187, '=', '+'}, {188, ',', '<'},  {189, '-', '_'}, {190, '.', '>'},
      {191, '/', '?'}, {192, '`', '~'}, {219, '[', '{'}, {220, '\\', '|'}, {221, ']', '}'}, {222, '\'', '"'},
      {96, 0, 0},      {107, 0, 0},     {112, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(gui::KeyCharacter(row.key, false), static_cast<std::uint8_t>(row.plain));
    EXPECT_EQ(gui::KeyCharacter(row.key, true), static_cast<std::uint8_t>(row.shifted));
  }
  Entry(20, 20);
  Type({'H', '1'}, true);
  Type({188, 'X'});
  EXPECT_EQ(Text(), "H!,x");
}

// Several keys released in one tick: each is reported in ascending order, so the
// highest stays in the variable.
TEST_F(KeyboardNodes, AKeyCharacterNodeKeepsTheHighestCodeOfATick) {
  variable = new gui::TextVariableNode(1, 0, TestVariableTable::kOwnedText, 4);
  context->nodes.Add(1, 0, variable);
  auto* key = new gui::KeyCharNode(2, 0, 1);
  context->nodes.Add(2, 0, key);
  out = AddNode(10, 0);
  key->AddChild(out);
  Feed(Down({'C', 'A', 112}));
  Feed(Down({}));
  EXPECT_EQ(Text(), "p");  // 112 (F1) is 'p'
  EXPECT_EQ(out->received, (Messages{'A', 'C', 112}));
  // A record naming no text variable makes a node that ignores keys.
  auto* lost = new gui::KeyCharNode(3, 0, 10);
  context->nodes.Add(3, 0, lost);
  Feed(Down({'B'}));
  Feed(Down({}));
  EXPECT_EQ(Text(), "B");
}

}  // namespace
