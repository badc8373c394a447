#pragma once
// The settings file's view of the controllers' maps: the key maps of keyboard players
// 0 and 1 and the button maps of joysticks 0-7, read and written on the controller
// manager's own objects.
#include "app/settings.h"
#include "input/controller_manager.h"

namespace app {

class ControllerManagerMapStore : public ControllerMapStore {
 public:
  explicit ControllerManagerMapStore(input::ControllerManager& manager) : manager_(manager) {}

  int JoystickCount() const override;
  // Every joystick object 0-7 exists, plugged in or not, so a map read at start-up is
  // there when its device arrives later.
  bool JoystickPresent(int index) const override;
  ButtonMap JoystickMap(int index) const override;
  // Each entry goes through the joystick's checked setter; a bad entry keeps the old one.
  void SetJoystickMap(int index, const ButtonMap& map) override;
  KeyMap KeyboardMap(int player) const override;
  void SetKeyboardMap(int player, const KeyMap& map) override;

 private:
  input::ControllerManager& manager_;
};

}  // namespace app
