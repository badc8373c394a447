#pragma once
// The window messages the game's window procedure handles, with the numbers the game's
// code has always used.
#include <cstdint>

namespace platform {

struct WindowMessage {
  uint32_t message = 0;
  uintptr_t wparam = 0;
  intptr_t lparam = 0;
};

namespace msg {
constexpr uint32_t kDestroy = 0x0002, kPaint = 0x000F, kClose = 0x0010, kQuit = 0x0012, kActivateApp = 0x001C, kKeyDown = 0x0100,
                   kKeyUp = 0x0101, kSysKeyDown = 0x0104, kSysKeyUp = 0x0105, kSysCommand = 0x0112,
                   kMouseFirst = 0x0200, kMouseMove = 0x0200, kLButtonDown = 0x0201, kLButtonUp = 0x0202,
                   kLButtonDblClk = 0x0203, kRButtonDown = 0x0204, kRButtonUp = 0x0205, kRButtonDblClk = 0x0206,
                   kMButtonDown = 0x0207, kMButtonUp = 0x0208, kMButtonDblClk = 0x0209, kMouseWheel = 0x020A,
                   kMouseLast = 0x020A;
// System commands (wParam of kSysCommand).
constexpr uintptr_t kScScreenSave = 0xF140, kScMonitorPower = 0xF170;
// Mouse-message wParam flags.
constexpr uintptr_t kMkLButton = 0x01, kMkRButton = 0x02, kMkShift = 0x04, kMkControl = 0x08, kMkMButton = 0x10;
// The wheel's turn in kMouseWheel's wParam: its high word, signed, 120 a notch, positive
// when turned away from the user; the low word holds the MK flags.
constexpr int kWheelNotch = 120;
}  // namespace msg

inline int16_t WheelDelta(uintptr_t wparam) { return static_cast<int16_t>((wparam >> 16) & 0xFFFF); }

// lParam halves of mouse messages: x in the low 16 bits, y in the high 16 bits (signed).
inline int16_t LowWord(intptr_t lparam) { return static_cast<int16_t>(lparam & 0xFFFF); }
inline int16_t HighWord(intptr_t lparam) { return static_cast<int16_t>((lparam >> 16) & 0xFFFF); }

}  // namespace platform
