/*
 * Owns the keyboard, joystick and remote controllers, finds them by number and updates them
 * through PollTask. Binding or freeing a remote also adjusts the bound count, the game setup's
 * remote count and the controller slot with the same index as the remote. Those setup steps are
 * skipped when there is no game setup, so remotes can be bound without one.
 */
#include "input/controller_manager.h"

#include <algorithm>

#include "core/game_setup.h"
#include "input/mouse_queue.h"

namespace input {

ControllerManager* g_ControllerManager = nullptr;

namespace {

// Slots are indexed from 0, so remote number 9 uses slot 0. Callers must accept null, which also
// covers a setup with fewer slots than remotes.
core::ControllerSlot* SlotOfRemote(core::GameSetup* setup, uint32_t remote_index) {
  if (!setup || remote_index >= setup->controller_slots.size()) return nullptr;
  return &setup->controller_slots[remote_index];
}

void AddRemoteCount(core::GameSetup* setup, int delta) {
  if (!setup) return;
  // The sum is clamped as an int before narrowing; taking 1 from 0 would otherwise store 255.
  const int count = std::max(0, setup->remote_count + delta);
  setup->remote_count = static_cast<uint8_t>(count);
}

}  // namespace

ControllerManager::ControllerManager(JoystickService& joysticks) {
  joystick_count_ = std::min(joysticks.GetNumDevs(), kJoysticks);
  // Every joystick object is created whatever the device count, so a lookup by number has an
  // object to return; joystick_count_ only limits which ones PollTask updates.
  for (uint32_t id = 0; id < kJoysticks; ++id) {
    joysticks_[id] = std::make_unique<JoystickController>(id, joysticks);
    if (joysticks_[id]->active) ++joysticks_at_start_;
  }
  for (uint32_t i = 0; i < kRemotes; ++i) {
    remotes_[i] = std::make_unique<RemoteController>(kFirstRemoteNumber + i);
  }
}

// A setup held by the manager wins over the global one, which is looked up afresh on each call.
core::GameSetup* ControllerManager::game_setup() const { return setup_ ? setup_ : core::g_GameSetup; }

ControllerManager::~ControllerManager() {
  // The global is cleared only if it points here, so destroying another manager leaves it usable.
  if (g_ControllerManager == this) g_ControllerManager = nullptr;
}

void ControllerManager::PollTask(ControllerManager* manager) {
  if (!manager) return;
  if (g_MouseQueue) g_MouseQueue->Drain();
  manager->keyboard_.Update();
  for (uint32_t id = 0; id < manager->joystick_count_; ++id) manager->joysticks_[id]->Update();
  for (auto& remote : manager->remotes_) {
    if (remote->IsBound()) remote->Update();
  }
}

// Number 4 gives joystick 1 and number 12 gives remote 3. The caller gets a pointer to an object
// the manager still owns.
Controller* ControllerManager::Get(int32_t number) {
  if (number < 0) return nullptr;
  const uint32_t n = static_cast<uint32_t>(number);
  if (n < kFirstJoystickNumber) return &keyboard_.Player(static_cast<int>(n));
  if (n < kFirstJoystickNumber + 6) return joysticks_[n - kFirstJoystickNumber].get();
  if (n >= kFirstRemoteNumber && n <= kLastRemoteNumber) return remotes_[n - kFirstRemoteNumber].get();
  return nullptr;
}

JoystickController* ControllerManager::Joystick(uint32_t index) {
  return index < kJoysticks ? joysticks_[index].get() : nullptr;
}

RemoteController* ControllerManager::Remote(uint32_t index) {
  return index < kRemotes ? remotes_[index].get() : nullptr;
}

// Takes the lowest unbound remote within the capacity and returns its number. When all are bound
// it returns kNoController and changes nothing.
uint32_t ControllerManager::AllocRemote(uint32_t owner, uint32_t device, uint8_t local) {
  const uint32_t capacity = std::min(remote_capacity_, kRemotes);
  for (uint32_t i = 0; i < capacity; ++i) {
    RemoteController& remote = *remotes_[i];
    if (remote.IsBound()) continue;
    remote.Bind(owner, device);
    ++bound_remote_count_;
    AddRemoteCount(game_setup(), 1);
    remote.local = local;
    if (core::ControllerSlot* slot = SlotOfRemote(game_setup(), i)) {
      // A local player's slot names the real device with owner 0; any other player's slot names
      // the remote controller and its owner.
      if (local) {
        slot->device = device;
        slot->owner_id = 0;
      } else {
        slot->control_style = 1;
        slot->device = remote.remote_number;
        slot->owner_id = owner;
      }
    }
    return remote.remote_number;
  }
  return core::kNoController;
}

int32_t ControllerManager::AssignRemote(uint32_t owner, uint32_t number, uint32_t device, uint8_t local) {
  if (number < kFirstRemoteNumber || number > kLastRemoteNumber) return -1;
  const uint32_t i = number - kFirstRemoteNumber;
  RemoteController& remote = *remotes_[i];
  const bool was_bound = remote.IsBound();
  remote.Bind(owner, device);
  remote.local = local;
  // Binding a number that is already bound replaces its owner and device without raising the
  // remote count a second time.
  if (!was_bound) {
    AddRemoteCount(game_setup(), 1);
    if (local) ++bound_remote_count_;
  }
  if (core::ControllerSlot* slot = SlotOfRemote(game_setup(), i)) slot->device = number;
  return 0;
}

void ControllerManager::ResetSlot(uint32_t remote_index) {
  if (core::ControllerSlot* slot = SlotOfRemote(game_setup(), remote_index)) {
    slot->device = core::kNoController;
    slot->owner_id = 0;
    slot->team_side = core::kSideNone;
  }
}

uint32_t ControllerManager::FreeAllRemotes() {
  for (uint32_t i = 0; i < kRemotes; ++i) {
    remotes_[i]->Unbind();
    ResetSlot(i);
  }
  // The counts are set to zero outright rather than lowered per remote, and the hook runs once,
  // after all slots are reset.
  if (core::GameSetup* setup = game_setup()) setup->remote_count = 0;
  bound_remote_count_ = 0;
  if (remotes_freed_hook_) remotes_freed_hook_();
  return 1;
}

// The result tells whether any remote was bound on entry, not whether this owner had one: if only
// owner 2 holds remotes, a call for owner 5 frees none and still returns 1. The hook runs in
// either case.
uint32_t ControllerManager::FreeRemotesOfOwner(uint32_t owner) {
  bool any_bound = false;
  for (uint32_t i = 0; i < kRemotes; ++i) {
    RemoteController& remote = *remotes_[i];
    if (!remote.IsBound()) continue;
    any_bound = true;
    if (remote.owner_id != owner) continue;
    remote.Unbind();
    ResetSlot(i);
    // The counts never wrap below zero (a client counts only its own players as bound).
    if (bound_remote_count_ > 0) --bound_remote_count_;
    AddRemoteCount(game_setup(), -1);
  }
  if (remotes_freed_hook_) remotes_freed_hook_();
  return any_bound ? 1 : 0;
}

// Returns false, without running the hook, for a number outside 9-18 or a remote that is not
// bound.
bool ControllerManager::FreeRemote(uint32_t number) {
  if (number < kFirstRemoteNumber || number > kLastRemoteNumber) return false;
  const uint32_t i = number - kFirstRemoteNumber;
  RemoteController& remote = *remotes_[i];
  if (!remote.IsBound()) return false;
  // A client counts only its own players as bound (AssignRemote), so only they uncount.
  const bool was_local = remote.local != 0;
  remote.Unbind();
  remote.local = 0;
  ResetSlot(i);
  if (was_local && bound_remote_count_ > 0) --bound_remote_count_;
  AddRemoteCount(game_setup(), -1);
  if (remotes_freed_hook_) remotes_freed_hook_();
  return true;
}

}  // namespace input
