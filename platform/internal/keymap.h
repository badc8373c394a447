#pragma once
// Positional key mapping (US layout) from SDL scancodes to the Windows virtual-key codes
// and set-1 keyboard scan codes that the game's keyboard code reads.
#include <SDL_scancode.h>

#include <cstdint>

#include "platform/virtual_keys.h"

namespace platform {

struct KeyCode {
  uint8_t virtual_key = 0;  // 0: the key has no virtual-key code
  uint8_t scan_code = 0;    // set-1 make code
  bool extended = false;    // the E0-prefixed keys
};

// The codes of one SDL scancode; {0, 0, false} for keys the game does not know.
KeyCode KeyCodeForScancode(SDL_Scancode scancode);

}  // namespace platform
