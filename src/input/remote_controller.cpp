/*
 * Turns a remote player's button word into held bytes: after Bind, each Poll unpacks button_word,
 * until Unbind resets the binding and Poll returns early again.
 */
#include "input/remote_controller.h"

#include <cstdio>

namespace input {

RemoteController::RemoteController(uint32_t remote_number_in) : remote_number(remote_number_in) {
  char text[8];
  // The remainder leaves one digit, so the text needs three bytes at most with its zero.
  std::snprintf(text, sizeof text, "N%u", static_cast<unsigned>((remote_number - kFirstRemoteNumber) % 10));
  SetName(text);
  number = remote_number;
  Unbind();
}

void RemoteController::Poll() {
  if (local || !IsBound()) return;
  // Bit 31 of a received word is never unpacked.
  for (uint32_t i = 0; i < kButtonCount - 1; ++i) held[i] = (button_word >> i) & 1;
}

void RemoteController::Bind(uint32_t owner, uint32_t device_number) {
  active = 1;
  binding_flags |= 1;
  owner_id = owner;
  device = device_number;
}

void RemoteController::Unbind() {
  // The same empty values the fields start with.
  owner_id = 0xFFFFFFFFu;
  binding_flags = 0;
  device = core::kNoController;
  button_word = 0;
  active = 0;
}

bool RemoteController::GetBinding(uint32_t* owner, uint32_t* remote, uint32_t* device_out) const {
  if (owner) *owner = owner_id;
  if (remote) *remote = remote_number;
  if (device_out) *device_out = device;
  return IsBound();
}

}  // namespace input
