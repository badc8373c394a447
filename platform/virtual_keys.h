/*
 * Builds, at compile time, one flat table that pairs each KEY_ name with its one-byte key code,
 * and looks codes up in it by name. The vk constants feed MakeVirtualKeyNames, which joins short
 * hand-written lists with runs computed from a base code; the result is kVirtualKeyNames, which
 * VirtualKeyCodeOf searches from front to back. Nothing here changes at run time, so any thread
 * may read it.
 */
#pragma once
// The Windows virtual-key codes the game speaks (window key messages, the keyboard
// state, the console and its key bindings) and the console's KEY_ names for them. The
// SDL keymap produces these codes and the key constants of the bindings are made from
// the name table below: one table for both.
#include <array>
#include <cstdint>
#include <string_view>

namespace platform {

namespace vk {
// Letters and digits have no constants because their codes equal the ASCII characters 'A' to 'Z'
// and '0' to '9'. kNumpad0 and kF1 are the bases of consecutive runs that the table builder counts
// up from. A constant here does not imply a KEY_ name: kLWin, kApps and the kOem punctuation codes
// other than kOem3 have none.
constexpr uint8_t kLButton = 0x01, kRButton = 0x02, kCancel = 0x03, kMButton = 0x04, kBack = 0x08, kTab = 0x09,
                  kClear = 0x0C, kReturn = 0x0D, kShift = 0x10, kControl = 0x11, kMenu = 0x12, kPause = 0x13,
                  kCapital = 0x14, kEscape = 0x1B, kSpace = 0x20, kPrior = 0x21, kNext = 0x22, kEnd = 0x23,
                  kHome = 0x24, kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28, kSelect = 0x29, kPrint = 0x2A,
                  kExecute = 0x2B, kSnapshot = 0x2C, kInsert = 0x2D, kDelete = 0x2E, kHelp = 0x2F, kLWin = 0x5B,
                  kRWin = 0x5C, kApps = 0x5D, kNumpad0 = 0x60, kMultiply = 0x6A, kAdd = 0x6B, kSeparator = 0x6C,
                  kSubtract = 0x6D, kDecimal = 0x6E, kDivide = 0x6F, kF1 = 0x70, kF10 = 0x79, kF12 = 0x7B,
                  kNumLock = 0x90, kScroll = 0x91, kLShift = 0xA0, kRShift = 0xA1, kLControl = 0xA2, kRControl = 0xA3,
                  kLMenu = 0xA4, kRMenu = 0xA5, kOem1 = 0xBA, kOemPlus = 0xBB, kOemComma = 0xBC, kOemMinus = 0xBD,
                  kOemPeriod = 0xBE, kOem2 = 0xBF, kOem3 = 0xC0, kOem4 = 0xDB, kOem5 = 0xDC, kOem6 = 0xDD, kOem7 = 0xDE,
                  kOem102 = 0xE2, kProcessKey = 0xE5, kAttn = 0xF6, kCrSel = 0xF7, kExSel = 0xF8, kErEof = 0xF9,
                  kPlay = 0xFA, kZoom = 0xFB, kNoName = 0xFC, kPa1 = 0xFD, kOemClear = 0xFE;
}  // namespace vk

struct VirtualKeyName {
  // Views a string literal, which lives for the whole program, so entries stay valid after the
  // builder's local arrays are gone.
  std::string_view name;
  uint8_t code;
};

// Must equal the entries written below: 1 tilde + 26 letters + 10 digits + 30 editing + 10 numpad
// + 6 keypad operators + 24 function + 18 rest = 125. Too small a count fails to compile, as the
// builder would write past the array in a constant expression; too large a one compiles and leaves
// nameless entries with code 0 at the end.
inline constexpr std::size_t kVirtualKeyNameCount = 125;

namespace detail {
constexpr std::array<VirtualKeyName, kVirtualKeyNameCount> MakeVirtualKeyNames() {
  constexpr std::string_view kLetters[26] = {"KEY_A", "KEY_B", "KEY_C", "KEY_D", "KEY_E", "KEY_F", "KEY_G",
                                             "KEY_H", "KEY_I", "KEY_J", "KEY_K", "KEY_L", "KEY_M", "KEY_N",
                                             "KEY_O", "KEY_P", "KEY_Q", "KEY_R", "KEY_S", "KEY_T", "KEY_U",
                                             "KEY_V", "KEY_W", "KEY_X", "KEY_Y", "KEY_Z"};
  // Keyboard order, with 0 after 9, so the index is not the digit; the loop that fills the codes
  // allows for this.
  constexpr std::string_view kDigits[10] = {"KEY_1", "KEY_2", "KEY_3", "KEY_4", "KEY_5",
                                            "KEY_6", "KEY_7", "KEY_8", "KEY_9", "KEY_0"};
  constexpr std::string_view kNumpad[10] = {"KEY_NUMPAD0", "KEY_NUMPAD1", "KEY_NUMPAD2", "KEY_NUMPAD3", "KEY_NUMPAD4",
                                            "KEY_NUMPAD5", "KEY_NUMPAD6", "KEY_NUMPAD7", "KEY_NUMPAD8", "KEY_NUMPAD9"};
  constexpr std::string_view kFunction[24] = {"KEY_F1",  "KEY_F2",  "KEY_F3",  "KEY_F4",  "KEY_F5",  "KEY_F6",
                                              "KEY_F7",  "KEY_F8",  "KEY_F9",  "KEY_F10", "KEY_F11", "KEY_F12",
                                              "KEY_F13", "KEY_F14", "KEY_F15", "KEY_F16", "KEY_F17", "KEY_F18",
                                              "KEY_F19", "KEY_F20", "KEY_F21", "KEY_F22", "KEY_F23", "KEY_F24"};
  // The names mostly follow the constants, but KEY_PGUP and KEY_PGDN stand for kPrior and kNext.
  constexpr VirtualKeyName kEditing[] = {
      {"KEY_LBUTTON", vk::kLButton}, {"KEY_RBUTTON", vk::kRButton}, {"KEY_CANCEL", vk::kCancel},
      {"KEY_MBUTTON", vk::kMButton}, {"KEY_BACK", vk::kBack},       {"KEY_TAB", vk::kTab},
      {"KEY_CLEAR", vk::kClear},     {"KEY_RETURN", vk::kReturn},   {"KEY_SHIFT", vk::kShift},
      {"KEY_CONTROL", vk::kControl}, {"KEY_MENU", vk::kMenu},       {"KEY_PAUSE", vk::kPause},
      {"KEY_CAPITAL", vk::kCapital}, {"KEY_ESCAPE", vk::kEscape},   {"KEY_SPACE", vk::kSpace},
      {"KEY_PGUP", vk::kPrior},      {"KEY_PGDN", vk::kNext},       {"KEY_END", vk::kEnd},
      {"KEY_HOME", vk::kHome},       {"KEY_LEFT", vk::kLeft},       {"KEY_UP", vk::kUp},
      {"KEY_RIGHT", vk::kRight},     {"KEY_DOWN", vk::kDown},       {"KEY_SELECT", vk::kSelect},
      {"KEY_PRINT", vk::kPrint},     {"KEY_EXECUTE", vk::kExecute}, {"KEY_SNAPSHOT", vk::kSnapshot},
      {"KEY_INSERT", vk::kInsert},   {"KEY_DELETE", vk::kDelete},   {"KEY_HELP", vk::kHelp}};
  constexpr VirtualKeyName kKeypadOps[] = {{"KEY_MULTIPLY", vk::kMultiply},   {"KEY_ADD", vk::kAdd},
                                           {"KEY_SEPARATOR", vk::kSeparator}, {"KEY_SUBTRACT", vk::kSubtract},
                                           {"KEY_DECIMAL", vk::kDecimal},     {"KEY_DIVIDE", vk::kDivide}};
  constexpr VirtualKeyName kRest[] = {
      {"KEY_NUMLOCK", vk::kNumLock}, {"KEY_SCROLL", vk::kScroll},     {"KEY_LSHIFT", vk::kLShift},
      {"KEY_RSHIFT", vk::kRShift},   {"KEY_LCONTROL", vk::kLControl}, {"KEY_RCONTROL", vk::kRControl},
      {"KEY_LMENU", vk::kLMenu},     {"KEY_RMENU", vk::kRMenu},       {"KEY_PROCESSKEY", vk::kProcessKey},
      {"KEY_ATTN", vk::kAttn},       {"KEY_CRSEL", vk::kCrSel},       {"KEY_EXSEL", vk::kExSel},
      {"KEY_EREOF", vk::kErEof},     {"KEY_PLAY", vk::kPlay},         {"KEY_ZOOM", vk::kZoom},
      {"KEY_NONAME", vk::kNoName},   {"KEY_PA1", vk::kPa1},           {"KEY_OEM_CLEAR", vk::kOemClear}};

  // The order of the steps below is the order of the finished table, so moving one changes the
  // position of every entry it passes.
  std::array<VirtualKeyName, kVirtualKeyNameCount> out{};
  std::size_t n = 0;
  out[n++] = {"KEY_TILDE", vk::kOem3};
  for (int i = 0; i < 26; ++i) out[n++] = {kLetters[i], static_cast<uint8_t>('A' + i)};
  // Index 0 gives '1' (0x31) and index 8 gives '9' (0x39); index 9 wraps to '0' (0x30).
  for (int i = 0; i < 10; ++i) out[n++] = {kDigits[i], static_cast<uint8_t>(i < 9 ? '1' + i : '0')};
  for (const VirtualKeyName& k : kEditing) out[n++] = k;
  for (int i = 0; i < 10; ++i) out[n++] = {kNumpad[i], static_cast<uint8_t>(vk::kNumpad0 + i)};
  for (const VirtualKeyName& k : kKeypadOps) out[n++] = k;
  // Runs from 0x70 for KEY_F1 to 0x70 + 23 = 0x87 for KEY_F24, passing 0x79 at KEY_F10, which
  // agrees with vk::kF10.
  for (int i = 0; i < 24; ++i) out[n++] = {kFunction[i], static_cast<uint8_t>(vk::kF1 + i)};
  for (const VirtualKeyName& k : kRest) out[n++] = k;
  return out;
}
}  // namespace detail

// The console's key names, in the order the key bindings define them.
inline constexpr std::array<VirtualKeyName, kVirtualKeyNameCount> kVirtualKeyNames = detail::MakeVirtualKeyNames();

// The code of a KEY_ name; -1 when there is none.
constexpr int VirtualKeyCodeOf(std::string_view name) {
  // The match is exact and case-sensitive: "KEY_A" gives 0x41, while "key_a" or "A" finds nothing.
  for (const VirtualKeyName& k : kVirtualKeyNames)
    if (k.name == name) return k.code;
  // Outside the range of a uint8_t code, so test the int result before narrowing it: cast to a
  // byte, -1 would become 0xFF.
  return -1;
}

}  // namespace platform
