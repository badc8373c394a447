#pragma once
// The keyboard state by virtual-key code, written by the window thread from its key
// messages and read from any thread: whether a key is held, plus a latch that remembers
// a press until the next AsyncKeyState read of that key.
#include <atomic>
#include <cstdint>

namespace platform {

class KeyState {
 public:
  KeyState();

  // Window thread: a key message (virtual key, Windows-style lParam: scan code in bits
  // 16-23, extended flag in bit 24, bit 31 set on release). The generic Shift, Control
  // and Alt keys also set their left or right entry, told apart by the scan code.
  void OnKeyMessage(uint32_t virtual_key, uint32_t lparam);
  // Window thread: one key down or up by virtual key.
  void SetKey(uint32_t virtual_key, bool down);
  // Window thread: every key up (focus lost, window minimised). Pending latches stay.
  void ReleaseAll();

  bool IsDown(uint32_t virtual_key) const;
  // 0x8000 while the key is held, plus 1 when it went down since the previous read of
  // this key (the latch is read and cleared in one step). A tap that fell between two
  // reads therefore shows once.
  uint16_t AsyncKeyState(uint32_t virtual_key);
  // out[vk] bit 7 = held.
  void Snapshot(uint8_t out[256]) const;

 private:
  std::atomic<uint8_t> down_[256];
  std::atomic<uint8_t> latch_[256];
};

// The program's one keyboard state, written by the window's event pump.
extern KeyState g_KeyState;

}  // namespace platform
