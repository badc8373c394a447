#pragma once
// The application's input: the window procedure's key and mouse rows reach the keyboard
// controller and the mouse queue, and the game subsystems create the controller manager.
#include <cstdint>

#include "app/ports.h"

class ControllerInputPort : public InputPort {
 public:
  void CreateMouseQueue() override;
  void DeleteMouseQueue() override;
  bool MouseQueueExists() override;
  void MousePush(uint32_t message, uintptr_t wparam, int x, int y) override;
  void OnKeyDown(uintptr_t wparam, intptr_t lparam) override;
  void OnKeyUp(uintptr_t wparam, intptr_t lparam) override;
  void ReleaseAllKeys() override;

  // With the game subsystems: the manager (and with it the keyboard) over the platform's
  // joystick service, published in g_ControllerManager. Keys that arrive before it exists
  // are ignored.
  void CreateControllerManager();
  void DestroyControllerManager();
};
