#pragma once
// Owner of every controller: the keyboard with its three players, eight joysticks and
// ten remote controllers. It answers GetController, polls everything once per tick (the
// task "Controllers") and binds remote controllers to network players, keeping the game
// set-up's controller slots in step. Beside it: the direction pad turned to the camera's
// view, and the stick vector.
#include <cstdint>
#include <functional>
#include <memory>

#include "input/controller.h"
#include "input/joystick_controller.h"
#include "input/keyboard_controller.h"
#include "input/remote_controller.h"

namespace input {

class ControllerManager {
 public:
  static constexpr uint32_t kJoysticks = 8;
  static constexpr uint32_t kRemotes = 10;

  explicit ControllerManager(JoystickService& joysticks = PlatformJoystickService());
  ~ControllerManager();
  ControllerManager(const ControllerManager&) = delete;
  ControllerManager& operator=(const ControllerManager&) = delete;

  // The callback of the task "Controllers": drain the mouse queue, then the keyboard,
  // the counted joysticks (connected or not) and the bound remote controllers.
  static void PollTask(ControllerManager* manager);

  // Binds the first free remote controller; its number, or 19 when none is free.
  uint32_t AllocRemote(uint32_t owner, uint32_t device, uint8_t local);
  // Binds remote controller `number` (9-18). 0 when done, -1 for any other number.
  int32_t AssignRemote(uint32_t owner, uint32_t number, uint32_t device, uint8_t local);
  // Unbinds every remote controller and resets the slots. Returns 1.
  uint32_t FreeAllRemotes();
  // Unbinds the remote controllers of one owner. 1 when any remote was bound at all.
  uint32_t FreeRemotesOfOwner(uint32_t owner);
  // Unbinds one remote controller (9-18) and resets its slot; false when it was not bound.
  bool FreeRemote(uint32_t number);

  // Called after remote controllers were freed, so the teams can drop controllers whose
  // slot no longer names them. The game installs it while the hockey teams exist.
  using RemotesFreedHook = std::function<void()>;
  void SetRemotesFreedHook(RemotesFreedHook hook) { remotes_freed_hook_ = std::move(hook); }

  // Controller by number (0-18), or null.
  Controller* Get(int32_t number);
  KeyboardController& Keyboard() { return keyboard_; }
  // Joystick by index 0-7 (maps and settings address joysticks this way), or null.
  JoystickController* Joystick(uint32_t index);
  RemoteController* Remote(uint32_t index);

  uint32_t joysticks_at_start() const { return joysticks_at_start_; }
  uint32_t joystick_count() const { return joystick_count_; }
  uint32_t bound_remote_count() const { return bound_remote_count_; }
  uint32_t remote_capacity() const { return remote_capacity_; }
  // How many remote controllers the server hands out (at most kRemotes).
  void SetRemoteCapacity(uint32_t capacity) { remote_capacity_ = capacity < kRemotes ? capacity : kRemotes; }
  // The options record whose controller slots the bindings keep in step: the program's
  // (core::g_GameSetup) unless one is given, as a network test gives each machine its own.
  void SetGameSetup(core::GameSetup* setup) { setup_ = setup; }
  core::GameSetup* game_setup() const;

 private:
  void ResetSlot(uint32_t remote_index);

  KeyboardController keyboard_;
  uint32_t joysticks_at_start_ = 0;
  uint32_t joystick_count_ = 0;
  std::unique_ptr<JoystickController> joysticks_[kJoysticks];
  uint32_t bound_remote_count_ = 0;
  uint32_t remote_capacity_ = kRemotes;
  std::unique_ptr<RemoteController> remotes_[kRemotes];
  RemotesFreedHook remotes_freed_hook_;
  core::GameSetup* setup_ = nullptr;
};

// The program's manager, created at start-up.
extern ControllerManager* g_ControllerManager;

// Direction pad code: 8 down, 4 left, 2 up, 1 right (several may be set).
inline constexpr uint32_t kPadRight = 1, kPadUp = 2, kPadLeft = 4, kPadDown = 8;

// The pad code of a controller's held direction buttons (no button map); turned by the
// view octant unless raw is non-zero.
uint32_t ReadDirectionPad(const Controller* controller, int raw);
// The pad code turned by `octant` eighths of a turn (0-7).
uint32_t TurnDirectionPad(uint32_t code, uint32_t octant);
// The camera's heading (16-bit angle), rounded to the nearest eighth, unless locked.
void SetControlViewAngle(int32_t angle);
// -1 unlocks; any other angle locks the octant at that angle, truncated.
void LockControlViewAngle(int32_t angle);
uint32_t ControlViewOctant();
// 1 and out = {16-bit heading, 16.16 magnitude 0..1.0} when the controller has a stick,
// else 0. `absolute` has no effect.
int ReadStickVector(const Controller* controller, uint32_t out[2], int absolute);

}  // namespace input
