#pragma once
// The application's input: the window procedure's key and mouse rows reach the keyboard
// controller and the mouse queue, and the game subsystems create the controller manager.
#include <cstdint>

#include "app/ports.h"
#include "core/task_man.h"

namespace app {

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
  // joystick service, published in g_ControllerManager, and its scheduler task
  // "Controllers" (Render list, priority 125, every mode but loading). Keys that arrive
  // before the manager exists are ignored.
  void CreateControllerManager();
  void DestroyControllerManager();

  static constexpr std::uint32_t kControllersModeMask = 0x2FF;
  static constexpr std::int8_t kControllersPriority = 125;

 private:
  core::Task* controllers_task_ = nullptr;
};

}  // namespace app
