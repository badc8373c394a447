// A compiled menu driven by pad buttons, the mouse and the keyboard through a script:
// the same script screenview --input runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/input_script.h"
#include "support/screen_fixture.h"
#include "support/scripted_input.h"

namespace {

using Writes = std::vector<std::string>;

class InputScreen : public gui_test::ScreenEngineTest {};

TEST_F(InputScreen, PadMouseAndKeyboardWriteTheirVariablesOnce) {
  gui_test::ScriptedInput input(table, std::string(GLACIER_SCREEN_FIXTURES) + "/input_menu.bin");
  ASSERT_TRUE(input.Run(gui_test::ReadText(std::string(GLACIER_TEST_SOURCE_DIR) + "/fixtures/input_menu.input")));
  // Two steps of the pad choice, each moving the scroll window's row; the third box;
  // the name typed with Shift held for the letters. Enter writes nothing more.
  EXPECT_EQ(input.writes,
            (Writes{"100 = 1", "102 = 1", "100 = 2", "102 = 2", "101 = 3", "104 = A", "104 = AB", "104 = AB1"}));
}

// The pad choice listens to source 8 only; stepping back from 0 wraps to the last choice.
TEST_F(InputScreen, StepsBackWrapAroundOnTheirSourceOnly) {
  gui_test::ScriptedInput input(table, std::string(GLACIER_SCREEN_FIXTURES) + "/input_menu.bin");
  ASSERT_TRUE(input.Run("at 10 button 3 1 press\nat 20 button 3 1 release\n"));
  EXPECT_TRUE(input.writes.empty());
  ASSERT_TRUE(input.Run("at 30 button 8 1 press\nat 40 button 8 1 release\n", 20));
  EXPECT_EQ(input.writes, (Writes{"100 = 3", "102 = 3"}));
}

TEST(InputScript, BadLinesAreNamed) {
  const struct {
    const char* text;
    const char* error;
  } rows[] = {
      {"pointer 0 1 2", "line 1: expected 'at <ms>'"},
      {"at 5 pointer 7 1 2", "line 1: expected 'pointer <state 0-6> <x> <y>'"},
      {"# c\nat 5 key 300 down", "line 2: expected 'key <vk 0-255> down|up'"},
      {"at 5 button 1 2 hold", "line 1: expected 'button <source> <button> press|release'"},
      {"at 5 key 1 up\nat 4 key 1 down", "line 2: time goes backwards"},
      {"at 5 wheel 1", "line 1: unknown event 'wheel' (pointer, key or button)"},
      {"at 5 key 1 up now", "line 1: unexpected 'now'"},
  };
  for (const auto& row : rows) {
    std::vector<gui::InputStep> steps;
    std::string error;
    EXPECT_FALSE(gui::ParseInputScript(row.text, &steps, &error)) << row.text;
    EXPECT_EQ(error, row.error);
  }
}

}  // namespace
