// The on-screen keyboard: opened from the host screen on the session name, it types
// within the field's length, refuses what is no character, takes Backspace, keeps the
// text on Enter and puts the old one back on Back, and the screen it came from gets back
// every text it showed; the lit key moves round the edges and is typed by the pad's
// button or a click. Then fe_play types a name with the keys alone, the pad alone and the
// mouse alone, each shot against its reference.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "frontend/fe_keyboard.h"
#include "frontend/fe_network.h"
#include "frontend_fixture.h"
#include "support/golden_shots.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace frontend_test {
namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::GetText;
using gui::ScreenEngine::SetInt;
using gui::ScreenEngine::SetText;

constexpr std::uint16_t kTypedChar = 31190, kTypedItem = 31191, kCaption = 31193, kLit = 31194, kMove = 31195,
                        kPress = 31196, kClick = 31197, kTyped = 31198;
constexpr std::uint16_t kSessionName = 30401, kPlayersText = 30404;

class Keyboard : public FrontEndTest {
 protected:
  // The host screen with a session name, then the keyboard on it (at most `length`).
  void OpenOnSessionName(std::size_t length) {
    ASSERT_TRUE(RunUntilShown(73));
    ASSERT_TRUE(ShowScreens({frontend::kNetHostScreen}));
    SetText(kSessionName, "ALPHA");
    SetText(kPlayersText, "7");
    frontend::OpenKeyboard(kSessionName, length, "Session name");
    ASSERT_TRUE(RunUntilShown(frontend::kKeyboardScreen));
  }
  static void Type(const std::string& codes) {
    for (char c : codes) SetInt(kTypedChar, static_cast<std::uint8_t>(c));
  }
};

TEST_F(Keyboard, TypesWithinTheFieldsLengthAndRefusesWhatIsNoCharacter) {
  ASSERT_NO_FATAL_FAILURE(OpenOnSessionName(8));
  EXPECT_STREQ(GetText(kCaption), "Session name");
  EXPECT_STREQ(GetText(kTyped), "ALPHA") << "the field's text to start from";
  struct Case {
    const char* codes;
    const char* text;
  };
  const Case cases[] = {
      {"", "ALPHA"},
      {"\b\b", "ALP"},
      {"ine Rink", "ALPine R"},              // eight characters at most
      {"\x01\x1b\x7f", "ALPine "},           // control codes type nothing; Delete takes one back
      {"\xc8\xff", "ALPine "},               // nor do codes past the printable ones
      {"\b\b\b\b\b\b\b\b\b", ""},            // Backspace on an empty text does nothing
      {"a b", "a b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codes);
    Type(c.codes);
    EXPECT_STREQ(GetText(kTyped), c.text);
  }
  // The keyboard's own keys edit the same copy, cut to the length.
  SetText(kTyped, "0123456789");
  EXPECT_STREQ(GetText(kTyped), "01234567");
}

TEST_F(Keyboard, EnterKeepsTheTextBackPutsTheOldOneBackAndTheScreenGetsItsTexts) {
  ASSERT_NO_FATAL_FAILURE(OpenOnSessionName(31));
  Type("\bZ");
  Back();
  ASSERT_TRUE(RunUntilShown(frontend::kNetHostScreen));
  EXPECT_STREQ(GetText(kSessionName), "ALPHA") << "Back keeps nothing";
  EXPECT_STREQ(GetText(kPlayersText), "7") << "the screen's other texts come back";

  frontend::OpenKeyboard(kSessionName, 31, "Session name");
  ASSERT_TRUE(RunUntilShown(frontend::kKeyboardScreen));
  Type("\bZ\r");
  ASSERT_TRUE(RunUntilShown(frontend::kNetHostScreen));
  EXPECT_STREQ(GetText(kSessionName), "ALPHZ");
  EXPECT_STREQ(GetText(kPlayersText), "7");
}

TEST_F(Keyboard, ANameThatIsNoTextItemTypesNothing) {
  ASSERT_TRUE(RunUntilShown(73));
  ASSERT_TRUE(ShowScreens({frontend::kNetHostScreen}));
  SetInt(kTypedItem, 0);
  frontend::OpenKeyboard(frontend::kItemForward, 8, "");  // an int item
  frontend::OpenKeyboard(29999, 8, "");                   // no item at all
  EXPECT_EQ(GetInt(kTypedItem), 0);
  for (std::uint32_t item : {0u, 25084u, 29999u, 70000u}) {
    SCOPED_TRACE(item);
    SetInt(kTypedItem, item);
    SetInt(kTypedChar, 'A');  // nothing to type into: no crash, nothing written
  }
  EXPECT_EQ(manager->next_screen, frontend::kNetHostScreen);
}

TEST_F(Keyboard, TheLitKeyMovesRoundTheEdgesAndIsTypedByThePadOrAClick) {
  ASSERT_NO_FATAL_FAILURE(OpenOnSessionName(31));
  Type("\b\b\b\b\b");
  struct Move {
    std::uint32_t from, direction, to;
  };
  const Move moves[] = {{0, 3, 9},   {0, 1, 40},  {49, 4, 40}, {49, 2, 9},
                        {23, 1, 13}, {23, 2, 33}, {23, 3, 22}, {23, 4, 24}, {23, 7, 23}};
  for (const Move& m : moves) {
    SCOPED_TRACE(std::to_string(m.from) + " moved " + std::to_string(m.direction));
    SetInt(kLit, m.from);
    SetInt(kMove, m.direction);
    EXPECT_EQ(GetInt(kLit), static_cast<std::int32_t>(m.to));
  }
  SetInt(kLit, 7);
  SetInt(kLit, 50);  // past the keys: the lit key stays
  EXPECT_EQ(GetInt(kLit), 7);
  SetInt(kPress, 1);           // H
  SetInt(kClick, 30);          // 0
  SetInt(kClick, 47);          // Space
  SetInt(kClick, 28);          // :
  SetInt(kClick, 200);         // no key
  EXPECT_STREQ(GetText(kTyped), "H0 :");
  EXPECT_EQ(GetInt(kLit), 28) << "a click lights its key";
  SetInt(kClick, 48);  // <-
  EXPECT_STREQ(GetText(kTyped), "H0 ");
  SetInt(kClick, 49);  // Done
  ASSERT_TRUE(RunUntilShown(frontend::kNetHostScreen));
  EXPECT_STREQ(GetText(kSessionName), "H0 ");
}

// fe_play types a session name on the keyboard with each device alone; the keyboard's
// shot matches its reference.
class KeyboardScreens : public ::testing::Test {
 protected:
  void Play(const std::string& script) {
    const std::string command = "timeout 120 " + std::string(FE_PLAY_EXECUTABLE) + " --script " +
                                GLACIER_TEST_SOURCE_DIR + "/scripts/" + script + " --shots " +
                                scratch.path().string() + " --ppm --net-bind 127.0.0.1 --host-name TESTHOST";
    std::string out;
    ASSERT_EQ(support::RunProgram(command, &out), 0) << out;
  }
  support::ScratchDir scratch;
};

TEST_F(KeyboardScreens, KeysAlone) {
  Play("keyboard_keys.txt");
  CheckShot(scratch.path(), "keyboard");
}

TEST_F(KeyboardScreens, GamepadAlone) {
  Play("keyboard_pad.txt");
  CheckShot(scratch.path(), "keyboard_pad");
}

TEST_F(KeyboardScreens, MouseAlone) {
  Play("keyboard_mouse.txt");
  CheckShot(scratch.path(), "keyboard_mouse");
}

}  // namespace
}  // namespace frontend_test
