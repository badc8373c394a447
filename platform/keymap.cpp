/*
 * Maps an SDL scancode to the Windows virtual key, the set-1 make code and the extended flag that
 * a key message needs. Runs of keys with regular codes are computed, and the rest come from a
 * switch. SDL scancodes name physical positions, so the result does not follow the user's keyboard
 * layout.
 */
#include "platform/internal/keymap.h"

namespace platform {

KeyCode KeyCodeForScancode(SDL_Scancode sc) {
  // SDL numbers the letters in alphabetical order but make codes follow the keyboard rows, so the
  // virtual key is computed and the make code looked up. Scancode C has i = 2 and gives 'C' with
  // 0x2E.
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
    // Set-1 make codes of the letter keys, in alphabetical order.
    static constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                                0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                                0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    const int i = sc - SDL_SCANCODE_A;
    return {static_cast<uint8_t>('A' + i), kLetterScan[i], false};
  }
  // Zero is left to the switch: SDL places it after 9, and '1' + 9 would be ':' instead of '0'.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) {
    const int i = sc - SDL_SCANCODE_1;
    return {static_cast<uint8_t>('1' + i), static_cast<uint8_t>(0x02 + i), false};
  }
  // The make codes run from 0x3B to 0x44 for F10. F11 and F12 do not continue that run, so they
  // have their own cases.
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) {
    const int i = sc - SDL_SCANCODE_F1;
    return {static_cast<uint8_t>(vk::kF1 + i), static_cast<uint8_t>(0x3B + i), false};
  }
  switch (sc) {
    case SDL_SCANCODE_0: return {'0', 0x0B, false};
    case SDL_SCANCODE_F11:
      return {0x7A, 0x57, false};
    case SDL_SCANCODE_F12: return {vk::kF12, 0x58, false};
    case SDL_SCANCODE_RETURN: return {vk::kReturn, 0x1C, false};
    case SDL_SCANCODE_ESCAPE: return {vk::kEscape, 0x01, false};
    case SDL_SCANCODE_BACKSPACE: return {vk::kBack, 0x0E, false};
    case SDL_SCANCODE_TAB: return {vk::kTab, 0x0F, false};
    case SDL_SCANCODE_SPACE: return {vk::kSpace, 0x39, false};
    case SDL_SCANCODE_MINUS: return {vk::kOemMinus, 0x0C, false};
    case SDL_SCANCODE_EQUALS: return {vk::kOemPlus, 0x0D, false};
    case SDL_SCANCODE_LEFTBRACKET: return {vk::kOem4, 0x1A, false};
    case SDL_SCANCODE_RIGHTBRACKET: return {vk::kOem6, 0x1B, false};
    case SDL_SCANCODE_BACKSLASH: return {vk::kOem5, 0x2B, false};
    // Shares both codes with the backslash key, so a receiver cannot tell the two keys apart.
    case SDL_SCANCODE_NONUSHASH: return {vk::kOem5, 0x2B, false};
    case SDL_SCANCODE_SEMICOLON: return {vk::kOem1, 0x27, false};
    case SDL_SCANCODE_APOSTROPHE: return {vk::kOem7, 0x28, false};
    case SDL_SCANCODE_GRAVE: return {vk::kOem3, 0x29, false};
    case SDL_SCANCODE_COMMA: return {vk::kOemComma, 0x33, false};
    case SDL_SCANCODE_PERIOD: return {vk::kOemPeriod, 0x34, false};
    case SDL_SCANCODE_SLASH: return {vk::kOem2, 0x35, false};
    case SDL_SCANCODE_NONUSBACKSLASH: return {vk::kOem102, 0x56, false};
    case SDL_SCANCODE_CAPSLOCK: return {vk::kCapital, 0x3A, false};
    // Keypad multiply has the same make code 0x37; the extended flag separates them.
    case SDL_SCANCODE_PRINTSCREEN: return {vk::kSnapshot, 0x37, true};
    case SDL_SCANCODE_SCROLLLOCK: return {vk::kScroll, 0x46, false};
    // Pause and Num Lock share make code 0x45, with the extended flag set for Num Lock only, as
    // Windows reports them.
    case SDL_SCANCODE_PAUSE: return {vk::kPause, 0x45, false};
    // The navigation keys reuse the keypad's make codes with the extended flag set: Home and
    // keypad 7 are both 0x47, so dropping the flag would merge them.
    case SDL_SCANCODE_INSERT: return {vk::kInsert, 0x52, true};
    case SDL_SCANCODE_HOME: return {vk::kHome, 0x47, true};
    case SDL_SCANCODE_PAGEUP: return {vk::kPrior, 0x49, true};
    case SDL_SCANCODE_DELETE: return {vk::kDelete, 0x53, true};
    case SDL_SCANCODE_END: return {vk::kEnd, 0x4F, true};
    case SDL_SCANCODE_PAGEDOWN: return {vk::kNext, 0x51, true};
    case SDL_SCANCODE_RIGHT: return {vk::kRight, 0x4D, true};
    case SDL_SCANCODE_LEFT: return {vk::kLeft, 0x4B, true};
    case SDL_SCANCODE_DOWN: return {vk::kDown, 0x50, true};
    case SDL_SCANCODE_UP: return {vk::kUp, 0x48, true};
    case SDL_SCANCODE_NUMLOCKCLEAR: return {vk::kNumLock, 0x45, true};
    case SDL_SCANCODE_KP_DIVIDE: return {vk::kDivide, 0x35, true};
    case SDL_SCANCODE_KP_MULTIPLY: return {vk::kMultiply, 0x37, false};
    case SDL_SCANCODE_KP_MINUS: return {vk::kSubtract, 0x4A, false};
    case SDL_SCANCODE_KP_PLUS: return {vk::kAdd, 0x4E, false};
    // Same virtual key and make code as the main Enter; only the flag differs.
    case SDL_SCANCODE_KP_ENTER: return {vk::kReturn, 0x1C, true};
    // The keypad digits give the numpad virtual keys whatever the Num Lock state, since only the
    // scancode is seen here.
    case SDL_SCANCODE_KP_1: return {vk::kNumpad0 + 1, 0x4F, false};
    case SDL_SCANCODE_KP_2: return {vk::kNumpad0 + 2, 0x50, false};
    case SDL_SCANCODE_KP_3: return {vk::kNumpad0 + 3, 0x51, false};
    case SDL_SCANCODE_KP_4: return {vk::kNumpad0 + 4, 0x4B, false};
    case SDL_SCANCODE_KP_5: return {vk::kNumpad0 + 5, 0x4C, false};
    case SDL_SCANCODE_KP_6: return {vk::kNumpad0 + 6, 0x4D, false};
    case SDL_SCANCODE_KP_7: return {vk::kNumpad0 + 7, 0x47, false};
    case SDL_SCANCODE_KP_8: return {vk::kNumpad0 + 8, 0x48, false};
    case SDL_SCANCODE_KP_9: return {vk::kNumpad0 + 9, 0x49, false};
    case SDL_SCANCODE_KP_0: return {vk::kNumpad0, 0x52, false};
    case SDL_SCANCODE_KP_PERIOD: return {vk::kDecimal, 0x53, false};
    case SDL_SCANCODE_APPLICATION: return {vk::kApps, 0x5D, true};
    // Both sides of Control, Shift and Alt return the generic virtual key. KeyState::OnKeyMessage
    // finds the side again from the extended flag, or for Shift from the make code, where 0x36
    // (54) is the right one, so these values must agree with its tests.
    case SDL_SCANCODE_LCTRL: return {vk::kControl, 0x1D, false};
    case SDL_SCANCODE_LSHIFT: return {vk::kShift, 0x2A, false};
    case SDL_SCANCODE_LALT: return {vk::kMenu, 0x38, false};
    case SDL_SCANCODE_LGUI: return {vk::kLWin, 0x5B, true};
    case SDL_SCANCODE_RCTRL: return {vk::kControl, 0x1D, true};
    case SDL_SCANCODE_RSHIFT: return {vk::kShift, 0x36, false};
    case SDL_SCANCODE_RALT: return {vk::kMenu, 0x38, true};
    case SDL_SCANCODE_RGUI: return {vk::kRWin, 0x5C, true};
    // Keys without an entry get a default-built KeyCode.
    default: return {};
  }
}

}  // namespace platform
