#pragma once
// Positional key mapping (US layout) from SDL scancodes to the Windows virtual-key codes
// and set-1 keyboard scan codes that the game's keyboard code reads.
#include <SDL_scancode.h>

#include <cstdint>

namespace platform {

// Virtual-key codes the shell and the keyboard code name.
namespace vk {
constexpr uint8_t kBack = 0x08, kTab = 0x09, kReturn = 0x0D, kShift = 0x10, kControl = 0x11, kMenu = 0x12,
                  kPause = 0x13, kCapital = 0x14, kEscape = 0x1B, kSpace = 0x20, kPrior = 0x21, kNext = 0x22,
                  kEnd = 0x23, kHome = 0x24, kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28,
                  kSnapshot = 0x2C, kInsert = 0x2D, kDelete = 0x2E, kLWin = 0x5B, kRWin = 0x5C, kApps = 0x5D,
                  kNumpad0 = 0x60, kMultiply = 0x6A, kAdd = 0x6B, kSubtract = 0x6D, kDecimal = 0x6E,
                  kDivide = 0x6F, kF1 = 0x70, kF10 = 0x79, kF12 = 0x7B, kNumLock = 0x90, kScroll = 0x91,
                  kLShift = 0xA0, kRShift = 0xA1, kLControl = 0xA2, kRControl = 0xA3, kLMenu = 0xA4,
                  kRMenu = 0xA5, kOem1 = 0xBA, kOemPlus = 0xBB, kOemComma = 0xBC, kOemMinus = 0xBD,
                  kOemPeriod = 0xBE, kOem2 = 0xBF, kOem3 = 0xC0, kOem4 = 0xDB, kOem5 = 0xDC, kOem6 = 0xDD,
                  kOem7 = 0xDE, kOem102 = 0xE2;
}  // namespace vk

struct KeyCode {
  uint8_t virtual_key = 0;  // 0: the key has no virtual-key code
  uint8_t scan_code = 0;    // set-1 make code
  bool extended = false;    // the E0-prefixed keys
};

// The codes of one SDL scancode; {0, 0, false} for keys the game does not know.
KeyCode KeyCodeForScancode(SDL_Scancode scancode);

}  // namespace platform
