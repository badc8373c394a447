// Keyboard players: key translation, the scancode composition from the platform's key
// table, the default maps, the shared key table and its edges.
#include "input/keyboard_controller.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "support/fake_joystick_service.h"
#include "input/controller_manager.h"
#include "input/remote_controller.h"
#include "platform/internal/keymap.h"
#include "platform/key_state.h"

#include <SDL.h>

namespace input {
namespace {

// A key message's lParam as the window builds it: scan code in bits 16-23, extended in 24.
uint32_t KeyData(uint32_t scan, bool extended = false) {
  // For example, scan code 72 with the extended flag gives 0x01480000.
  return (scan << 16) | (extended ? 1u << 24 : 0) ;
}

// TranslateKey turns a virtual key and its message data into the game's own key code, or -1 for a
// key it ignores. The scan code and the extended flag matter because one virtual key can stand for
// two physical keys.
TEST(KeyboardTranslate, EveryRuleOfTheTable) {
  struct Row {
    uint32_t vk, scan;
    bool extended;
    int code;
  };
  // With Num Lock off the numpad sends navigation virtual keys without the extended flag. Virtual
  // key 33 with scan code 73 is therefore 105, numpad 9, when not extended, and 33, Page Up, when
  // extended. A numpad key thus keeps one code whatever the Num Lock state.
  const Row rows[] = {
      // Letters and digits are their own code.
      {'A', 30, false, 'A'}, {'Z', 44, false, 'Z'}, {'0', 11, false, '0'}, {'9', 10, false, '9'},
      // Named keys that are their own code.
      {3, 70, true, 3}, {8, 14, false, 8}, {9, 15, false, 9}, {19, 69, false, 19}, {20, 58, false, 20},
      {27, 1, false, 27}, {32, 57, false, 32}, {44, 55, true, 44}, {96, 82, false, 96},
      {104, 72, false, 104}, {105, 73, false, 105}, {112, 59, false, 112}, {123, 88, false, 123},
      {144, 69, true, 144}, {145, 70, false, 145},
      // Split by scan code: main-block meaning, then the other one.
      {13, 28, false, 13}, {13, 28, true, 176},
      {16, 42, false, 160}, {16, 54, false, 161},
      {17, 29, false, 162}, {17, 29, true, 163},
      {18, 56, false, 164}, {18, 56, true, 165},
      {33, 73, false, 105}, {33, 73, true, 33},
      {34, 81, false, 99}, {34, 81, true, 34},
      {35, 79, false, 97}, {35, 79, true, 35},
      {36, 71, false, 103}, {36, 71, true, 36},
      {37, 75, false, 100}, {37, 75, true, 37},
      {38, 72, false, 104}, {38, 72, true, 38},
      {39, 77, false, 102}, {39, 77, true, 39},
      {40, 80, false, 98}, {40, 80, true, 40},
      {45, 82, true, 45}, {45, 82, false, 96},
      {46, 83, true, 46}, {46, 83, false, 177},
      // By scan code alone.
      {186, 39, false, 182}, {188, 51, false, 183}, {222, 40, false, 185}, {191, 53, false, 190},
      {106, 55, false, 178}, {107, 78, false, 179}, {109, 74, false, 180}, {111, 53, true, 181},
      {110, 83, false, 177}, {190, 52, false, 184}, {189, 12, false, 187}, {187, 13, false, 188},
      {220, 43, false, 189}, {219, 26, false, 191}, {221, 27, false, 192},
      // Anything else is ignored, the grave key (the console's toggle) among them.
      {192, 41, false, -1}, {91, 91, true, -1}, {226, 86, false, -1}, {0, 0, false, -1},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(TranslateKey(r.vk, KeyData(r.scan, r.extended)), r.code)
        << "vk " << r.vk << " scan " << r.scan << (r.extended ? " extended" : "");
  }
}

// Every scancode the platform's key table knows, composed with TranslateKey.
TEST(KeyboardTranslate, ScancodeCompositionForEveryMappedKey) {
  // A value of -1 marks a key that the platform table maps but TranslateKey ignores, which is
  // different from a key missing from the platform table.
  std::map<SDL_Scancode, int> expected = {
      {SDL_SCANCODE_RETURN, 13}, {SDL_SCANCODE_ESCAPE, 27}, {SDL_SCANCODE_BACKSPACE, 8},
      {SDL_SCANCODE_TAB, 9}, {SDL_SCANCODE_SPACE, 32}, {SDL_SCANCODE_MINUS, 187},
      {SDL_SCANCODE_EQUALS, 188}, {SDL_SCANCODE_LEFTBRACKET, 191}, {SDL_SCANCODE_RIGHTBRACKET, 192},
      {SDL_SCANCODE_BACKSLASH, 189}, {SDL_SCANCODE_NONUSHASH, 189}, {SDL_SCANCODE_SEMICOLON, 182},
      {SDL_SCANCODE_APOSTROPHE, 185}, {SDL_SCANCODE_GRAVE, -1}, {SDL_SCANCODE_COMMA, 183},
      {SDL_SCANCODE_PERIOD, 184}, {SDL_SCANCODE_SLASH, 190}, {SDL_SCANCODE_NONUSBACKSLASH, -1},
      {SDL_SCANCODE_CAPSLOCK, 20}, {SDL_SCANCODE_PRINTSCREEN, 44}, {SDL_SCANCODE_SCROLLLOCK, 145},
      {SDL_SCANCODE_PAUSE, 19}, {SDL_SCANCODE_INSERT, 45}, {SDL_SCANCODE_HOME, 36},
      {SDL_SCANCODE_PAGEUP, 33}, {SDL_SCANCODE_DELETE, 46}, {SDL_SCANCODE_END, 35},
      {SDL_SCANCODE_PAGEDOWN, 34}, {SDL_SCANCODE_RIGHT, 39}, {SDL_SCANCODE_LEFT, 37},
      {SDL_SCANCODE_DOWN, 40}, {SDL_SCANCODE_UP, 38}, {SDL_SCANCODE_NUMLOCKCLEAR, 144},
      {SDL_SCANCODE_KP_DIVIDE, 181}, {SDL_SCANCODE_KP_MULTIPLY, 178}, {SDL_SCANCODE_KP_MINUS, 180},
      {SDL_SCANCODE_KP_PLUS, 179}, {SDL_SCANCODE_KP_ENTER, 176}, {SDL_SCANCODE_KP_0, 96},
      {SDL_SCANCODE_KP_PERIOD, 177}, {SDL_SCANCODE_APPLICATION, -1}, {SDL_SCANCODE_LCTRL, 162},
      {SDL_SCANCODE_LSHIFT, 160}, {SDL_SCANCODE_LALT, 164}, {SDL_SCANCODE_LGUI, -1},
      {SDL_SCANCODE_RCTRL, 163}, {SDL_SCANCODE_RSHIFT, 161}, {SDL_SCANCODE_RALT, 165},
      {SDL_SCANCODE_RGUI, -1}, {SDL_SCANCODE_0, '0'}, {SDL_SCANCODE_F11, 122}, {SDL_SCANCODE_F12, 123},
  };
  for (int i = 0; i < 26; ++i) expected[static_cast<SDL_Scancode>(SDL_SCANCODE_A + i)] = 'A' + i;
  // SDL orders the digit row 1 to 9 and then 0, so 0 is listed in the table above and not reached
  // by this loop.
  for (int i = 0; i < 9; ++i) expected[static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i)] = '1' + i;
  for (int i = 0; i < 10; ++i) expected[static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i)] = 112 + i;
  // The numpad digits follow the same order in SDL; 1 to 9 become 97 to 105, and 0 is listed above
  // as 96.
  for (int i = 0; i < 9; ++i) expected[static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + i)] = 97 + i;

  int mapped = 0;
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
    const auto sc = static_cast<SDL_Scancode>(s);
    const platform::KeyCode key = platform::KeyCodeForScancode(sc);
    // A virtual key of 0 means that the platform table has no entry for this scancode.
    if (key.virtual_key == 0) continue;
    ++mapped;
    auto it = expected.find(sc);
    // Fatal, because the next check reads through the iterator.
    ASSERT_NE(it, expected.end()) << "no expected code for " << SDL_GetScancodeName(sc);
    EXPECT_EQ(TranslateKey(key.virtual_key, KeyData(key.scan_code, key.extended)), it->second)
        << SDL_GetScancodeName(sc);
  }
  // Each mapped key was found in the expected set, so equal counts also prove that no expected key
  // is missing from the platform table.
  EXPECT_EQ(mapped, static_cast<int>(expected.size()));
}

TEST(KeyboardMaps, DefaultMapsOfTheThreePlayers) {
  constexpr uint8_t N = kNoKey;
  // The first eight entries are directions, going from up through up-left, left and down round to
  // up-right; buttons follow. KP3 has keys for the four straight directions only.
  const uint8_t expected[4][kKeyMapSize] = {
      {104, 103, 100, 97, 98, 99, 102, 105, 46, 36, 35, 34, 45, 33, 176, 181, N, N, N, N},
      {'W', 'Q', 'A', 'Z', 'X', 'C', 'D', 'E', 'H', 'U', 'J', 'K', 'Y', 'I', 162, 160, N, N, N, N},
      {38, N, 37, N, 40, N, 39, N, 34, 46, 33, 45, N, N, N, N, N, N, N, N},
      {N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N},
  };
  // Player 3 and -1 lie outside the three players and must get a map with no keys, rather than
  // leave the array unset.
  for (int player : {0, 1, 2, 3, -1}) {
    uint8_t map[kKeyMapSize];
    KeyboardPlayer::SetDefaultKeyMap(map, player);
    const int row = player >= 0 && player < 3 ? player : 3;
    EXPECT_TRUE(std::equal(map, map + kKeyMapSize, expected[row])) << "player " << player;
  }
  KeyboardController keyboard;
  for (int i = 0; i < 3; ++i) {
    const KeyboardPlayer& p = keyboard.Player(i);
    // The constructor must install the same defaults that the static function gives.
    EXPECT_TRUE(std::equal(p.KeyMap(), p.KeyMap() + kKeyMapSize, expected[i]));
    EXPECT_EQ(p.number, static_cast<uint32_t>(i));
    EXPECT_EQ(p.button_count, 10u);
    EXPECT_EQ(p.active, 1u);
  }
  EXPECT_STREQ(keyboard.Player(2).name, "KP3");
}

// Down and Up change the shared key table at once, but the players' held bytes and edges move only
// when Update runs. Two changes that should show as separate edges therefore need an Update
// between them.
class KeyboardTest : public ::testing::Test {
 protected:
  // Key down or up by internal code's virtual key and scan code, then one tick.
  void Down(uint32_t vk, uint32_t scan, bool ext = false) { keyboard_.OnKeyDown(vk, KeyData(scan, ext)); }
  void Up(uint32_t vk, uint32_t scan, bool ext = false) { keyboard_.OnKeyUp(vk, KeyData(scan, ext)); }
  KeyboardController keyboard_;
};

TEST_F(KeyboardTest, PlayersReadTheirMapsAndDiagonalsHoldTwoDirections) {
  Down('Q', 16);  // KP2's up-left
  Down(46, 83, true);  // Delete: KP1 slap shot, KP3 wrist shot
  keyboard_.Update();
  const KeyboardPlayer& kp1 = keyboard_.Player(0);
  const KeyboardPlayer& kp2 = keyboard_.Player(1);
  const KeyboardPlayer& kp3 = keyboard_.Player(2);
  // One key for a diagonal sets two direction bits, so the button word has no bits for diagonals.
  EXPECT_EQ(kp2.PackButtons(), (1u << kButtonUp) | (1u << kButtonLeft));
  EXPECT_EQ(kp1.PackButtons(), 1u << kButtonSlapShot);
  EXPECT_EQ(kp3.PackButtons(), 1u << kButtonWristShot);
  EXPECT_EQ(kp2.went_down[kButtonLeft], 1);

  // After a game start KP3 is off and only KP1 reacts to the shared key.
  keyboard_.ResetPlayers();
  // Delete is still held from before the reset, so it must be released and ticked first; otherwise
  // the next press would raise no edge for KP1.
  Up(46, 83, true);
  keyboard_.Update();
  Down(46, 83, true);
  keyboard_.Update();
  EXPECT_EQ(kp1.went_down[kButtonSlapShot], 1);
  EXPECT_EQ(kp3.active, 0u);
}

TEST_F(KeyboardTest, RightShiftIsNotLeftShift) {
  const KeyboardPlayer& kp2 = keyboard_.Player(1);  // button 8 is left Shift (160)
  // Both Shift keys send virtual key 16, and only the scan code tells them apart: 54 is right,
  // code 161, and 42 is left, code 160.
  Down(16, 54);
  keyboard_.Update();
  EXPECT_EQ(kp2.held[kButtonCoach], 0);
  // IsKeyDown takes the translated code, not the virtual key of the message.
  EXPECT_EQ(keyboard_.IsKeyDown(161), 1u);
  // Right Shift is still down here, so the two sides must be tracked separately.
  Down(16, 42);
  keyboard_.Update();
  EXPECT_EQ(kp2.held[kButtonCoach], 1);
}

TEST_F(KeyboardTest, KeyEdgesAndStates) {
  Down('F', 33);
  keyboard_.Update();
  EXPECT_TRUE(keyboard_.KeyWentDown('F'));
  uint8_t states[256];
  keyboard_.GetKeyStates(states);
  // A held key is reported as 128, the high bit of its byte, and a free one as 0.
  EXPECT_EQ(states['F'], 128);
  EXPECT_EQ(states['G'], 0);
  // No key message came in between: F is still held, but its edge lasts for one Update only.
  keyboard_.Update();
  EXPECT_FALSE(keyboard_.KeyWentDown('F'));
  // 'F' is 70, so 326 wraps round to entry 70.
  EXPECT_EQ(keyboard_.IsKeyDown('F' + 256), 1u);  // codes wrap into the table
  EXPECT_EQ(keyboard_.OnKeyDown(192, KeyData(41)), -1);
  EXPECT_EQ(keyboard_.OnKeyUp(192, KeyData(41)), -1);
}

TEST_F(KeyboardTest, EscapeIsTakenExactlyOnce) {
  // No Update is called in this test: the press is recorded when the message arrives and stays
  // until it is taken.
  EXPECT_EQ(keyboard_.TakeEscapePress(), 0u);
  Down(27, 1);
  Down(27, 1);  // auto-repeat before anyone looked
  EXPECT_EQ(keyboard_.TakeEscapePress(), 1u);
  // Escape is still physically down, but its press has been used up, so holding the key does not
  // report again.
  EXPECT_EQ(keyboard_.TakeEscapePress(), 0u);
  Up(27, 1);
  EXPECT_EQ(keyboard_.TakeEscapePress(), 0u);
}

TEST_F(KeyboardTest, FocusLossReleasesEveryKeyAndReportsWentUp) {
  const KeyboardPlayer& kp1 = keyboard_.Player(0);
  Down(104, 72);
  // KP2's up key, so that the release is checked for more than one player.
  Down('W', 17);
  keyboard_.Update();
  ASSERT_EQ(kp1.held[kButtonUp], 1);
  keyboard_.ReleaseAllKeys();  // the key-ups never arrive
  // ReleaseAllKeys empties the table, and this Update compares it with the previous state. That is
  // how the release turns into went_up although no key-up message came.
  keyboard_.Update();
  EXPECT_EQ(kp1.held[kButtonUp], 0);
  EXPECT_EQ(kp1.went_up[kButtonUp], 1);
  EXPECT_EQ(keyboard_.Player(1).went_up[kButtonUp], 1);
  EXPECT_EQ(keyboard_.IsKeyDown(104), 0u);
}

TEST(KeyboardAsyncKeyState, HeldOrTappedBetweenReads) {
  platform::KeyState keys;
  constexpr uint32_t kF5 = 0x74;
  EXPECT_EQ(keys.AsyncKeyState(kF5), 0);
  keys.OnKeyMessage(kF5, KeyData(0x3F));
  // Bits 30 and 31 of the message data mark a release: the key was down before and is now going
  // up.
  keys.OnKeyMessage(kF5, KeyData(0x3F) | 0xC0000000u);
  EXPECT_NE(keys.AsyncKeyState(kF5), 0);  // the tap, once
  EXPECT_EQ(keys.AsyncKeyState(kF5), 0);
  keys.OnKeyMessage(kF5, KeyData(0x3F));
  // The high bit says that the key is down now, and the low bit that it was pressed since the last
  // read. Reading clears the low bit, so the next call gives 0x8000.
  EXPECT_EQ(keys.AsyncKeyState(kF5), 0x8001);
  EXPECT_EQ(keys.AsyncKeyState(kF5), 0x8000);  // held
  keys.ReleaseAll();
  EXPECT_EQ(keys.AsyncKeyState(kF5), 0);
}

TEST(KeyboardAsyncKeyState, ModifiersKeepGenericAndSidedEntries) {
  platform::KeyState keys;
  keys.OnKeyMessage(0x10, KeyData(42));  // left Shift
  keys.OnKeyMessage(0x10, KeyData(54));  // right Shift
  // Releases left Shift while right Shift stays down.
  keys.OnKeyMessage(0x10, KeyData(42) | 0xC0000000u);
  uint8_t table[256];
  keys.Snapshot(table);
  // The generic entry stays set as long as either side is held; only the left entry, 0xA0, is
  // cleared.
  EXPECT_EQ(table[0x10], 0x80);
  EXPECT_EQ(table[0xA0], 0);
  EXPECT_EQ(table[0xA1], 0x80);
  // Both Ctrl keys share scan code 29, so here the extended flag decides: set means right Ctrl,
  // 0xA3.
  keys.OnKeyMessage(0x11, KeyData(29, true));
  EXPECT_TRUE(keys.IsDown(0xA3));
  EXPECT_FALSE(keys.IsDown(0xA2));
  keys.OnKeyMessage(0x10, KeyData(54) | 0xC0000000u);
  // Right Shift was the last side held, so its release clears the generic entry too.
  EXPECT_FALSE(keys.IsDown(0x10));
}

}  // namespace
}  // namespace input
