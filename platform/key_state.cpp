/*
 * Holds two atomic bytes per virtual key: whether it is down, and a latch set by each key-down.
 * OnKeyMessage decodes a window message and feeds SetKey, and the readers mask the key code to
 * 0..255 before indexing. Operations are relaxed because each key stands alone; nothing orders one
 * key against another.
 */
#include "platform/key_state.h"

namespace platform {
namespace {

constexpr uint32_t kShift = 0x10, kControl = 0x11, kAlt = 0x12;
constexpr uint32_t kLeftShift = 0xA0, kRightShift = 0xA1;
constexpr uint32_t kLeftControl = 0xA2, kRightControl = 0xA3;
constexpr uint32_t kLeftAlt = 0xA4, kRightAlt = 0xA5;
constexpr uint32_t kRightShiftScan = 54;

}  // namespace

KeyState g_KeyState;

KeyState::KeyState() {
  for (int i = 0; i < 256; ++i) {
    down_[i].store(0, std::memory_order_relaxed);
    latch_[i].store(0, std::memory_order_relaxed);
  }
}

void KeyState::SetKey(uint32_t virtual_key, bool down) {
  const uint32_t vk = virtual_key & 255;
  down_[vk].store(down ? 1 : 0, std::memory_order_relaxed);
  // A release leaves the latch set, so a quick tap is still seen by the next AsyncKeyState.
  if (down) latch_[vk].store(1, std::memory_order_relaxed);
}

void KeyState::OnKeyMessage(uint32_t virtual_key, uint32_t lparam) {
  const bool down = (lparam & 0x80000000u) == 0;
  const uint32_t scan = (lparam >> 16) & 0xFF;
  const bool extended = (lparam & 0x01000000u) != 0;
  const uint32_t vk = virtual_key & 255;
  uint32_t left = 0, right = 0, side = 0;
  switch (vk) {
    case kShift:
      left = kLeftShift, right = kRightShift;
      // Shift is told apart by scan code, Control and Alt by the extended flag. An lParam of
      // 0x00360001 carries scan 54 and bit 31 clear, so it presses the right Shift.
      side = scan == kRightShiftScan ? right : left;
      break;
    case kControl:
      left = kLeftControl, right = kRightControl;
      side = extended ? right : left;
      break;
    case kAlt:
      left = kLeftAlt, right = kRightAlt;
      side = extended ? right : left;
      break;
    default:
      SetKey(vk, down);
      return;
  }
  // The side entry is updated first because the generic one is computed from both sides: releasing
  // left Shift while right is held keeps Shift down.
  SetKey(side, down);
  // The generic entry is held while either side is.
  const bool any = IsDown(left) || IsDown(right);
  down_[vk].store(any ? 1 : 0, std::memory_order_relaxed);
  if (down) latch_[vk].store(1, std::memory_order_relaxed);
}

void KeyState::ReleaseAll() {
  for (auto& d : down_) d.store(0, std::memory_order_relaxed);
}

bool KeyState::IsDown(uint32_t virtual_key) const {
  return down_[virtual_key & 255].load(std::memory_order_relaxed) != 0;
}

uint16_t KeyState::AsyncKeyState(uint32_t virtual_key) {
  const uint32_t vk = virtual_key & 255;
  // A newly pressed key that stays held reads 0x8001, then 0x8000 if no further key-down arrives.
  uint16_t result = latch_[vk].exchange(0, std::memory_order_relaxed) ? 1 : 0;
  if (down_[vk].load(std::memory_order_relaxed)) result |= 0x8000;
  return result;
}

void KeyState::Snapshot(uint8_t out[256]) const {
  for (int i = 0; i < 256; ++i) out[i] = down_[i].load(std::memory_order_relaxed) ? 0x80 : 0;
}

}  // namespace platform
