/*
 * Holds the table of key names against two other sources: the codes KeyCodeForScancode gives for
 * SDL scancodes, and positions and values written out here. The first test walks the whole table
 * for duplicates, zero codes and lookups through VirtualKeyCodeOf, then compares a list of names
 * with the keymap. The second fixes the table's order by index and some codes by number. The tests
 * share no state, so either can run alone.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/internal/keymap.h"
#include "platform/virtual_keys.h"

namespace {

// Every key name resolves, no name or code appears twice, and a name the keyboard can
// produce carries the code the keymap gives that key.
TEST(KeyNames, NamesResolveToTheKeymapsCodes) {
  std::set<std::string> names;
  std::set<int> codes;
  for (const platform::VirtualKeyName& key : platform::kVirtualKeyNames) {
    EXPECT_TRUE(names.insert(std::string(key.name)).second) << key.name;
    EXPECT_TRUE(codes.insert(key.code).second) << key.name;
    EXPECT_NE(key.code, 0) << key.name;
    EXPECT_EQ(platform::VirtualKeyCodeOf(key.name), key.code) << key.name;
  }
  // A key added to or removed from the table must change this number. 125 names occupy indexes 0
  // to 124, and the next test reads the last of them.
  EXPECT_EQ(names.size(), 125u);
  EXPECT_EQ(platform::VirtualKeyCodeOf("KEY_NOSUCH"), -1);

  // Left modifier keys are paired with the names that have no side: KEY_SHIFT must carry the code
  // of the left shift key, while KEY_LSHIFT is another name with its own code, 160.
  const struct {
    const char* name;
    SDL_Scancode scancode;
  } keyboard[] = {
      {"KEY_TILDE", SDL_SCANCODE_GRAVE},
      {"KEY_A", SDL_SCANCODE_A},
      {"KEY_Z", SDL_SCANCODE_Z},
      {"KEY_1", SDL_SCANCODE_1},
      {"KEY_9", SDL_SCANCODE_9},
      {"KEY_0", SDL_SCANCODE_0},
      {"KEY_BACK", SDL_SCANCODE_BACKSPACE},
      {"KEY_TAB", SDL_SCANCODE_TAB},
      {"KEY_RETURN", SDL_SCANCODE_RETURN},
      {"KEY_SHIFT", SDL_SCANCODE_LSHIFT},
      {"KEY_CONTROL", SDL_SCANCODE_LCTRL},
      {"KEY_MENU", SDL_SCANCODE_LALT},
      {"KEY_PAUSE", SDL_SCANCODE_PAUSE},
      {"KEY_CAPITAL", SDL_SCANCODE_CAPSLOCK},
      {"KEY_ESCAPE", SDL_SCANCODE_ESCAPE},
      {"KEY_SPACE", SDL_SCANCODE_SPACE},
      {"KEY_PGUP", SDL_SCANCODE_PAGEUP},
      {"KEY_PGDN", SDL_SCANCODE_PAGEDOWN},
      {"KEY_END", SDL_SCANCODE_END},
      {"KEY_HOME", SDL_SCANCODE_HOME},
      {"KEY_LEFT", SDL_SCANCODE_LEFT},
      {"KEY_UP", SDL_SCANCODE_UP},
      {"KEY_RIGHT", SDL_SCANCODE_RIGHT},
      {"KEY_DOWN", SDL_SCANCODE_DOWN},
      {"KEY_SNAPSHOT", SDL_SCANCODE_PRINTSCREEN},
      {"KEY_INSERT", SDL_SCANCODE_INSERT},
      {"KEY_DELETE", SDL_SCANCODE_DELETE},
      {"KEY_NUMPAD0", SDL_SCANCODE_KP_0},
      {"KEY_NUMPAD9", SDL_SCANCODE_KP_9},
      {"KEY_MULTIPLY", SDL_SCANCODE_KP_MULTIPLY},
      {"KEY_ADD", SDL_SCANCODE_KP_PLUS},
      {"KEY_SUBTRACT", SDL_SCANCODE_KP_MINUS},
      {"KEY_DECIMAL", SDL_SCANCODE_KP_PERIOD},
      {"KEY_DIVIDE", SDL_SCANCODE_KP_DIVIDE},
      {"KEY_F1", SDL_SCANCODE_F1},
      {"KEY_F11", SDL_SCANCODE_F11},
      {"KEY_F12", SDL_SCANCODE_F12},
      {"KEY_NUMLOCK", SDL_SCANCODE_NUMLOCKCLEAR},
      {"KEY_SCROLL", SDL_SCANCODE_SCROLLLOCK},
  };
  // Both sides are looked up, so a row proves that the two tables agree, not which number they
  // agree on.
  for (const auto& key : keyboard)
    EXPECT_EQ(platform::VirtualKeyCodeOf(key.name), platform::KeyCodeForScancode(key.scancode).virtual_key) << key.name;
}

// The bindings define the names in this order; a few values pin the table down.
TEST(KeyNames, OrderAndValues) {
  const auto& k = platform::kVirtualKeyNames;
  EXPECT_EQ(k[0].name, "KEY_TILDE");
  EXPECT_EQ(k[0].code, 192);
  // The ends of the runs fix their length: 1 to 26 leaves room for exactly 26 letters, and 27 to
  // 36 for ten digits, with KEY_0 last.
  EXPECT_EQ(k[1].name, "KEY_A");
  EXPECT_EQ(k[26].name, "KEY_Z");
  EXPECT_EQ(k[27].name, "KEY_1");
  EXPECT_EQ(k[36].name, "KEY_0");
  EXPECT_EQ(k[37].name, "KEY_LBUTTON");
  EXPECT_EQ(k[124].name, "KEY_OEM_CLEAR");
  const struct {
    const char* name;
    int code;
  } values[] = {{"KEY_LBUTTON", 1},   {"KEY_RETURN", 13},    {"KEY_ESCAPE", 27}, {"KEY_SPACE", 32},
                {"KEY_PGUP", 33},     {"KEY_PGDN", 34},      {"KEY_F1", 112},    {"KEY_F24", 135},
                {"KEY_NUMLOCK", 144}, {"KEY_LSHIFT", 160},   {"KEY_RMENU", 165}, {"KEY_PROCESSKEY", 229},
                {"KEY_ATTN", 246},    {"KEY_OEM_CLEAR", 254}};
  for (const auto& v : values) EXPECT_EQ(platform::VirtualKeyCodeOf(v.name), v.code) << v.name;
}

}  // namespace
