#include "platform/internal/keymap.h"

#include <gtest/gtest.h>

// The keyboard code tells keys apart by virtual key, scan code and extended bit; each row
// is a pair of keys that must stay distinguishable, or a code the game's tables name.
TEST(KeyMap, PositionalCodesOfKeysTheGameTellsApart) {
  struct Row {
    SDL_Scancode scancode;
    uint8_t virtual_key;
    uint8_t scan;
    bool extended;
  } rows[] = {
      {SDL_SCANCODE_A, 'A', 0x1E, false},
      {SDL_SCANCODE_M, 'M', 0x32, false},
      {SDL_SCANCODE_Z, 'Z', 0x2C, false},
      {SDL_SCANCODE_0, '0', 0x0B, false},
      {SDL_SCANCODE_9, '9', 0x0A, false},
      {SDL_SCANCODE_F10, 0x79, 0x44, false},
      {SDL_SCANCODE_GRAVE, 192, 0x29, false},
      {SDL_SCANCODE_RETURN, 0x0D, 0x1C, false},
      {SDL_SCANCODE_KP_ENTER, 0x0D, 0x1C, true},
      {SDL_SCANCODE_UP, 0x26, 0x48, true},
      {SDL_SCANCODE_KP_8, 0x68, 0x48, false},
      {SDL_SCANCODE_INSERT, 0x2D, 0x52, true},
      {SDL_SCANCODE_KP_0, 0x60, 0x52, false},
      {SDL_SCANCODE_KP_DIVIDE, 0x6F, 0x35, true},
      {SDL_SCANCODE_SLASH, 0xBF, 0x35, false},
      {SDL_SCANCODE_LSHIFT, 0x10, 0x2A, false},
      {SDL_SCANCODE_RSHIFT, 0x10, 0x36, false},
      {SDL_SCANCODE_LCTRL, 0x11, 0x1D, false},
      {SDL_SCANCODE_RCTRL, 0x11, 0x1D, true},
      {SDL_SCANCODE_LALT, 0x12, 0x38, false},
      {SDL_SCANCODE_RALT, 0x12, 0x38, true},
      {SDL_SCANCODE_UNKNOWN, 0, 0, false},
  };
  for (const Row& row : rows) {
    platform::KeyCode code = platform::KeyCodeForScancode(row.scancode);
    EXPECT_EQ(code.virtual_key, row.virtual_key) << "scancode " << row.scancode;
    EXPECT_EQ(code.scan_code, row.scan) << "scancode " << row.scancode;
    EXPECT_EQ(code.extended, row.extended) << "scancode " << row.scancode;
  }
}
