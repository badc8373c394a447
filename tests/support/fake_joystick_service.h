/*
 * Plays the part of the joystick driver with eight slots that a test fills and empties by hand,
 * each query answering from the slot's current state. Ids from 8 up read as unplugged, even though
 * 16 devices are reported by default.
 */
#pragma once
// A joystick service whose devices a test plugs, moves and unplugs by hand.
#include <cstdint>
#include <functional>

#include "input/joystick_controller.h"

namespace input::testing {

class FakeJoystickService : public JoystickService {
 public:
  struct Device {
    bool present = false;
    uint32_t buttons = 0;  // capability count
    uint32_t x = 32768, y = 32768;
    uint32_t pressed = 0;  // button bits
  };

  explicit FakeJoystickService(uint32_t num_devs = 16) : num_devs_(num_devs) {}

  // Replaces the whole slot, so a replugged device comes back centred with nothing pressed; the id
  // must be below 8.
  void Plug(uint32_t id, uint32_t buttons) { devices_[id] = Device{true, buttons}; }
  void Unplug(uint32_t id) { devices_[id].present = false; }
  Device& device(uint32_t id) { return devices_[id]; }

  // Called with the id of every position read.
  std::function<void(uint32_t)> on_read;

  uint32_t GetNumDevs() override { return num_devs_; }
  uint32_t GetDevCaps(uint32_t id, platform::JoyCaps* caps) override {
    if (id >= 8 || !devices_[id].present) return platform::kJoyErrUnplugged;
    *caps = platform::JoyCaps{};
    caps->num_buttons = caps->max_buttons = devices_[id].buttons;
    return platform::kJoyErrNoError;
  }
  uint32_t GetPosEx(uint32_t id, platform::JoyInfoEx* info) override {
    // Runs before the presence check, so a callback that unplugs or moves the device affects this
    // very read.
    if (on_read) on_read(id);
    if (id >= 8 || !devices_[id].present) return platform::kJoyErrUnplugged;
    const Device& d = devices_[id];
    info->x = d.x;
    info->y = d.y;
    info->buttons = d.pressed;
    info->button_number = static_cast<uint32_t>(__builtin_popcount(d.pressed));
    return platform::kJoyErrNoError;
  }

 private:
  uint32_t num_devs_;
  Device devices_[8];
};

}  // namespace input::testing
