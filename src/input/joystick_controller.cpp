/*
 * Reads one joystick through a JoystickService and turns each reading into held flags: the stick
 * into four directions, the button bits into raw positions from 6 up. The constructor picks a
 * button map by button count; Poll then refreshes the state and follows the device as it goes and
 * comes back. Poll does not apply the map, which only ties logical buttons to raw positions for
 * lookups such as GetFirstPressedButton.
 */
#include "input/joystick_controller.h"

#include <algorithm>
#include <cstdio>

namespace input {
namespace {

class PlatformService final : public JoystickService {
 public:
  uint32_t GetNumDevs() override { return platform::Joystick::GetNumDevs(); }
  uint32_t GetDevCaps(uint32_t id, platform::JoyCaps* caps) override {
    return platform::Joystick::GetDevCaps(id, caps);
  }
  uint32_t GetPosEx(uint32_t id, platform::JoyInfoEx* info) override {
    return platform::Joystick::GetPosEx(id, info);
  }
};

}  // namespace

JoystickService& PlatformJoystickService() {
  // Built on the first call and kept until the program ends, so the reference a joystick stores
  // stays valid.
  static PlatformService service;
  return service;
}

JoystickController::JoystickController(uint32_t id, JoystickService& service)
    : id_(id), service_(service) {
  const bool have_caps = ReadCaps();
  char text[8];
  std::snprintf(text, sizeof text, "JP%u", static_cast<unsigned>(id % 10));
  SetName(text);
  number = id + kFirstJoystickNumber;
  active = have_caps ? 1 : 0;
  button_count = have_caps ? std::min(caps_.max_buttons, kButtonCount) : 0;
  BuildButtonMap(*this, button_map_);
}

bool JoystickController::ReadCaps() {
  caps_ = platform::JoyCaps{};
  return service_.GetDevCaps(id_, &caps_) == platform::kJoyErrNoError;
}

void JoystickController::BuildButtonMap(const Controller& joystick, uint8_t map[kButtonCount]) {
  for (uint32_t i = 0; i < kButtonCount; ++i) map[i] = static_cast<uint8_t>(i);
  const uint32_t n = joystick.button_count;
  if (n <= 3) {
    map[kButtonWristShot] = 8;
  } else if (n <= 6) {
    map[6] = 7, map[7] = 9, map[8] = 8, map[9] = 6;
  } else {
    map[4] = 15, map[5] = 14, map[6] = 8, map[7] = 6, map[8] = 7;
    map[9] = 9, map[10] = 12, map[11] = 13, map[12] = 11, map[13] = 10;
  }
}

bool JoystickController::SetButtonMapEntry(uint32_t i, uint32_t raw) {
  if (i >= kButtonCount || raw >= kButtonCount) return false;
  button_map_[i] = static_cast<uint8_t>(raw);
  return true;
}

// Physical button 2 of an eight-button joystick is raw 8, which the default map holds at entry 6,
// so the answer is 6. The lowest matching entry wins, and with nothing held the search runs for
// raw 6, physical button 0.
int16_t JoystickController::GetFirstPressedButton() const {
  uint32_t raw = kFirstPhysicalButton;
  for (uint32_t p = kFirstPhysicalButton; p < kButtonCount; ++p) {
    if (held[p]) {
      raw = p;
      break;
    }
  }
  for (uint32_t i = kFirstPhysicalButton; i < kButtonCount; ++i) {
    if (button_map_[i] == raw) return static_cast<int16_t>(i);
  }
  return static_cast<int16_t>(kFirstPhysicalButton);
}

void JoystickController::Poll() {
  position_ = platform::JoyInfoEx{};
  position_.size = platform::kJoyInfoExSize;
  position_.flags = platform::kJoyReturnX | platform::kJoyReturnY | platform::kJoyReturnButtons;
  if (service_.GetPosEx(id_, &position_) != platform::kJoyErrNoError) {
    if (active) {
      last_buttons_ = 0;
      pressed_count_ = 0;
      active = 0;
      ClearState();
    }
    return;
  }
  if (!active) {
    // Plugged in (again): the device may be a different one.
    ReadCaps();
    // The button map is not rebuilt here, so entries set through SetButtonMapEntry survive a
    // reconnect.
    button_count = std::min(caps_.max_buttons, kButtonCount);
    last_buttons_ = 0;
    pressed_count_ = 0;
    ClearState();
  }
  active = 1;

  // The y axis grows downwards. With 32768 as the centre the dead zone is 12000 each way: 20768 is
  // still centred, 20767 is up.
  held[kButtonUp] = position_.y < kAxisLow;
  held[kButtonDown] = position_.y > kAxisHigh;
  held[kButtonLeft] = position_.x < kAxisLow;
  held[kButtonRight] = position_.x > kAxisHigh;
  // The cap keeps the last write at raw position 6 + 25 = 31, even for a joystick with 32 buttons.
  const uint32_t buttons = std::min(button_count, kMappedPhysicalButtons);
  for (uint32_t k = 0; k < buttons; ++k) {
    held[kFirstPhysicalButton + k] = (position_.buttons >> k) & 1;
  }
  last_buttons_ = position_.buttons;
  pressed_count_ = static_cast<uint8_t>(std::min<uint32_t>(position_.button_number, 255));
}

}  // namespace input
