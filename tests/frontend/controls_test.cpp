// The controls (screen 6): the working key and button maps, the exchange when a key or
// button another function had is given, the keys that cannot be given, the defaults,
// the function list's scrolling, Accept handing the maps to the controllers (and
// nothing without it), and waiting on the screen for the key or button itself.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "frontend/fe_options.h"
#include "frontend/fe_sides.h"
#include "frontend_fixture.h"
#include "gui/screen_engine.h"
#include "input/controller_manager.h"
#include "input/joystick_controller.h"
#include "input/keyboard_controller.h"
#include "support/fake_joystick_service.h"

namespace frontend_test {
namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::GetText;
using gui::ScreenEngine::SetInt;

constexpr std::uint16_t kDevice = 26200, kFunction = 26201, kPadButton = 26202, kKey = 26203, kDefaults = 26204,
                        kAccept = 26205, kCaption = 26206, kKeyName = 26207, kButtonName = 26208, kText = 26209,
                        kCursorRow = 25504, kSelected = 25505;
using KeyMap = std::array<std::uint8_t, input::kKeyMapSize>;

// The front end on screen 6 over a controller manager of its own, with the joysticks
// plugged before it counts them.
class Controls : public FrontEndTest {
 protected:
  virtual void Plug() {}
  void SetUp() override {
    Plug();
    owned_ = std::make_unique<input::ControllerManager>(joysticks);
    saved_ = input::g_ControllerManager;
    input::g_ControllerManager = owned_.get();
    FrontEndTest::SetUp();
  }
  void TearDown() override {
    FrontEndTest::TearDown();
    input::g_ControllerManager = saved_;
  }
  void Open() {
    ASSERT_TRUE(RunUntilShown(73));
    Forward(frontend::kControlsScreen);
    ASSERT_TRUE(RunUntilShown(frontend::kControlsScreen));
  }
  KeyMap Keys(int player) {
    KeyMap map;
    std::memcpy(map.data(), cm().Keyboard().Player(player).KeyMap(), map.size());
    return map;
  }
  static KeyMap Defaults(int player) {
    KeyMap map;
    input::KeyboardPlayer::SetDefaultKeyMap(map.data(), player);
    return map;
  }

  input::testing::FakeJoystickService joysticks;

 private:
  std::unique_ptr<input::ControllerManager> owned_;
  input::ControllerManager* saved_ = nullptr;

 protected:
  input::ControllerManager& cm() { return *owned_; }
};

// Joystick 1 (the second) plugged with ten buttons, joystick 0 absent.
class ControlsWithPad : public Controls {
 protected:
  void Plug() override { joysticks.Plug(1, 10); }
};

// Keyboard player 1's "up" takes player 2's "left" key, which gets player 1's old key;
// keys without a name change nothing; "no key" clears a function and takes nothing from
// another. The controllers keep their keys until Accept.
TEST_F(Controls, KeysAreExchangedAndOnlyNamedKeysGiven) {
  Open();
  const KeyMap one = Defaults(0), two = Defaults(1);
  SetInt(kDevice, 0);  // no joysticks: row 0 is keyboard player 1
  SetInt(kFunction, 0);
  SetInt(kKey, two[input::kCtrlLeft]);
  for (const std::uint32_t refused : {9u, 27u, 49u, 187u, 191u, 256u, 1000u}) SetInt(kKey, refused);
  SetInt(kFunction, 1);  // down
  SetInt(kKey, input::kNoKey);
  EXPECT_EQ(Keys(0), one) << "nothing reaches the controllers before Accept";
  SetInt(kAccept, 1);
  KeyMap want_one = one, want_two = two;
  want_one[input::kCtrlUp] = two[input::kCtrlLeft];
  want_two[input::kCtrlLeft] = one[input::kCtrlUp];
  want_one[input::kCtrlDown] = input::kNoKey;
  EXPECT_EQ(Keys(0), want_one);
  EXPECT_EQ(Keys(1), want_two);

  // Defaults put player 1's keys back, each taken back from whoever had it.
  SetInt(kDefaults, 1);
  SetInt(kAccept, 1);
  EXPECT_EQ(Keys(0), one);
  EXPECT_EQ(Keys(1), two);
}

// Every key with a name, letters by themselves, the formatted keypad digits and function
// keys; the keys without one.
TEST_F(Controls, KeyNames) {
  Open();
  struct Row {
    int code;
    const char* name;
  };
  for (const Row& r : {Row{'A', "A"}, Row{'Z', "Z"}, Row{96, "Keypad 0"}, Row{105, "Keypad 9"}, Row{112, "F1"},
                       Row{123, "F12"}, Row{13, "Enter"}, Row{176, "Keypad Enter"}, Row{181, "Keypad /"},
                       Row{160, "Left Shift"}, Row{193, "None"}}) {
    EXPECT_TRUE(frontend::FeKeyHasName(r.code)) << r.code;
    EXPECT_EQ(frontend::FeKeyName(r.code), r.name);
  }
  for (const int code : {3, 8, 19, 20, 32, 33, 40, 44, 46, 144, 145, 165, 177, 183, 185, 186, 190})
    EXPECT_FALSE(frontend::FeKeyName(code).empty()) << code;
  for (const int code : {0, 9, 27, 48, 57, 47, 106, 124, 184, 187, 188, 189, 191, 192, 194, 255}) {
    EXPECT_FALSE(frontend::FeKeyHasName(code)) << code;
    EXPECT_EQ(frontend::FeKeyName(code), "") << code;
  }
}

// A joystick's function takes physical button b as b + 6 and gives its old button to
// the function that had it; buttons past 25 are refused; a button the joystick lacks
// reads "---"; its defaults follow its button count. Captions name both kinds of row.
TEST_F(ControlsWithPad, JoystickButtonsAreExchanged) {
  Open();
  ASSERT_EQ(GetInt(26012), 3) << "one joystick and two keyboards";
  SetInt(kCaption, 0);
  EXPECT_STREQ(GetText(kText), "Gamepad 1");
  SetInt(kCaption, 2);
  EXPECT_STREQ(GetText(kText), "Keyboard 2");
  SetInt(kCaption, 3);
  EXPECT_STREQ(GetText(kText), "");

  input::JoystickController* pad = cm().Joystick(1);
  ASSERT_NE(pad, nullptr);
  std::array<std::uint8_t, input::kButtonCount> before;
  std::memcpy(before.data(), pad->GetButtonMap(), before.size());
  SetInt(kDevice, 0);
  SetInt(kFunction, 0);  // wrist shot, entry 7
  const std::uint8_t had = before[7];
  // The first other function holding physical button 3 (raw 9), by the list's order.
  constexpr int kOrder[11] = {7, 9, 8, 6, 10, 11, 12, 13, 5, 4, 16};
  int other = -1;
  for (int f = 1; f < 11 && other < 0; ++f)
    if (before[static_cast<std::size_t>(kOrder[f])] == 9) other = kOrder[f];
  ASSERT_GE(other, 0) << "a ten-button pad's default map uses button 3";
  SetInt(kPadButton, 3);
  SetInt(kPadButton, 26);
  SetInt(kPadButton, 0xFFFFFFFFu);
  SetInt(kAccept, 1);
  EXPECT_EQ(pad->GetButtonMap()[7], 9);
  EXPECT_EQ(pad->GetButtonMap()[other], had) << "the function that had button 3 gets the old one";
  SetInt(kPadButton, 12);  // button 13 of a ten-button pad
  SetInt(kButtonName, 0);
  EXPECT_STREQ(GetText(kText), "---");
  SetInt(kKeyName, 0);
  EXPECT_STREQ(GetText(kText), "") << "keys are not a joystick's";
  SetInt(kDefaults, 1);
  SetInt(kAccept, 1);
  std::uint8_t defaults[input::kButtonCount];
  input::JoystickController::BuildButtonMap(*pad, defaults);
  EXPECT_EQ(std::memcmp(pad->GetButtonMap(), defaults, input::kButtonCount), 0);
}

// A gamepad's pause, start and extra button have rows of their own (16-18) below its
// eight buttons of play; a keyboard player's are fixed there.
TEST_F(ControlsWithPad, ThePadsPauseStartAndExtraButtonHaveRows) {
  Open();
  input::JoystickController* pad = cm().Joystick(1);
  ASSERT_NE(pad, nullptr);
  SetInt(kDevice, 1);  // keyboard player 1
  for (std::uint16_t line : {26237, 26239, 26240}) EXPECT_STREQ(GetText(line), "-") << line;
  frontend::ControlsRowGo(16);
  EXPECT_NE(GetInt(kFunction), 8) << "a keyboard player's pause takes no key";
  SetInt(kDevice, 0);
  for (std::uint16_t line : {26237, 26239, 26240}) EXPECT_STRNE(GetText(line), "-") << line;
  struct Row {
    int row;
    std::size_t entry;  // where the function sits in the pad's map
  };
  for (const Row r : {Row{16, 5}, Row{17, 4}, Row{18, 16}}) {
    SCOPED_TRACE(r.row);
    frontend::ControlsRowGo(r.row);
    EXPECT_EQ(GetInt(kFunction), r.row - 8);
    SetInt(kPadButton, 7);
    SetInt(kAccept, 1);
    EXPECT_EQ(pad->GetButtonMap()[r.entry], 7 + 6);
  }
  EXPECT_STREQ(GetText(26240), "Button 8");
}

// Nine function rows show at a time: a row above them becomes the first, one below
// them the last; a row within moves the cursor only. A keyboard has 16 functions.
TEST_F(Controls, TheFunctionListScrolls) {
  Open();
  SetInt(kDevice, 0);
  struct Row {
    std::uint32_t value;
    std::int32_t cursor;     // 25504
    std::int32_t selected;   // 25505
    std::uint32_t first;     // the function on visible row 0
  };
  const Row rows[] = {{3, 3, 3, 0}, {12, 8, 12, 4}, {5, 1, 5, 4}, {2, 0, 2, 2}, {15, 8, 15, 7}, {16, 8, 15, 7}};
  const KeyMap keys = Defaults(0);
  constexpr int kOrder[16] = {0, 4, 2, 6, 1, 7, 3, 5, 9, 11, 10, 8, 12, 13, 14, 15};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.value);
    SetInt(kFunction, r.value);
    EXPECT_EQ(GetInt(kCursorRow), r.cursor);
    EXPECT_EQ(GetInt(kSelected), r.selected);
    SetInt(kKeyName, 0);
    EXPECT_EQ(GetText(kText), frontend::FeKeyName(keys[static_cast<std::size_t>(kOrder[r.first])]));
  }
  SetInt(kKeyName, 9);
  EXPECT_STREQ(GetText(kText), "") << "past the nine rows";
}

// On the screen: Enter on "Up" waits for a key, which keyboard player 1 then steers with
// after Accept; Escape while waiting keeps the old key; leaving by Back keeps nothing.
TEST_F(Controls, AKeyPressedOnTheScreenIsTaken) {
  Open();
  const auto row = [this](int r) {
    SetInt(31160, static_cast<std::uint32_t>(r));
    SetInt(31161, 1);
    manager->Tick();
  };
  const auto press = [this](std::uint32_t vk) {
    cm().Keyboard().OnKeyDown(vk, 0);
    manager->Tick();
    cm().Keyboard().OnKeyUp(vk, 0);
    manager->Tick();
    manager->Tick();
  };
  row(0);        // Up: waiting
  press('K');
  row(1);        // Down: waiting
  press(27);     // Escape: kept
  EXPECT_TRUE(RunUntilShown(frontend::kControlsScreen)) << "Escape while waiting does not leave";
  row(frontend::kControlsAcceptRow);
  ASSERT_TRUE(RunUntilShown(73));
  EXPECT_EQ(Keys(0)[input::kCtrlUp], 'K');
  EXPECT_EQ(Keys(0)[input::kCtrlDown], Defaults(0)[input::kCtrlDown]);
  cm().Keyboard().OnKeyDown('K', 0);
  cm().Keyboard().Update();
  EXPECT_TRUE(cm().Keyboard().Player(0).held[input::kButtonUp]);
  cm().Keyboard().OnKeyUp('K', 0);

  Forward(frontend::kControlsScreen);
  ASSERT_TRUE(RunUntilShown(frontend::kControlsScreen));
  row(0);
  press('L');
  Back();
  ASSERT_TRUE(RunUntilShown(73));
  EXPECT_EQ(Keys(0)[input::kCtrlUp], 'K') << "Back hands nothing over";
}

}  // namespace
}  // namespace frontend_test
