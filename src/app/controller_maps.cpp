/*
 * Copies key and button maps between the settings code's value types and the controller manager's
 * own objects. The two readers start from a zero-filled map, so a joystick or player that does not
 * exist reads as zeros, while the two writers drop such a call.
 */
#include "app/controller_maps.h"

#include <algorithm>

namespace app {

// The key map copies run over bare pointers with the length of the settings-side map, so the input
// side's arrays must have the same size.
static_assert(kKeyMapSize == input::kKeyMapSize);
static_assert(kButtonMapSize == static_cast<int>(input::kButtonCount));
static_assert(kMaxJoysticks == static_cast<int>(input::ControllerManager::kJoysticks));

int ControllerManagerMapStore::JoystickCount() const { return static_cast<int>(manager_.joystick_count()); }

// Every index 0-7 has a controller; present means plugged in (its last poll or its start
// found the device).
bool ControllerManagerMapStore::JoystickPresent(int index) const {
  // Joystick() takes an unsigned index, so -1 would reach it as 4294967295.
  if (index < 0) return false;
  const input::JoystickController* j = manager_.Joystick(static_cast<uint32_t>(index));
  return j != nullptr && j->active != 0;
}

ButtonMap ControllerManagerMapStore::JoystickMap(int index) const {
  ButtonMap map{};
  if (index < 0) return map;
  if (const input::JoystickController* j = manager_.Joystick(static_cast<uint32_t>(index))) {
    std::copy_n(j->GetButtonMap(), map.size(), map.begin());
  }
  return map;
}

void ControllerManagerMapStore::SetJoystickMap(int index, const ButtonMap& map) {
  if (index < 0) return;
  input::JoystickController* j = manager_.Joystick(static_cast<uint32_t>(index));
  if (!j) return;
  for (uint32_t i = 0; i < map.size(); ++i) j->SetButtonMapEntry(i, map[i]);
}

KeyMap ControllerManagerMapStore::KeyboardMap(int player) const {
  KeyMap map{};
  if (player == 0 || player == 1) {
    const uint8_t* keys = manager_.Keyboard().Player(player).KeyMap();
    std::copy_n(keys, map.size(), map.begin());
  }
  return map;
}

void ControllerManagerMapStore::SetKeyboardMap(int player, const KeyMap& map) {
  if (player != 0 && player != 1) return;
  std::copy(map.begin(), map.end(), manager_.Keyboard().Player(player).KeyMap());
}

}  // namespace app
