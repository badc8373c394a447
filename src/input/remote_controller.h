#pragma once
// The buttons of a player on another machine, carried in button words over the network.
#include <cstdint>

#include "core/game_setup.h"
#include "input/controller.h"

namespace input {

class RemoteController : public Controller {
 public:
  explicit RemoteController(uint32_t remote_number);

  bool HasButtonMap() const override { return false; }
  const uint8_t* GetButtonMap() const override { return nullptr; }
  uint8_t GetPressedCount() const override { return 0; }
  int16_t GetFirstPressedButton() const override { return 0; }
  // Unpacks bits 0-30 of the button word into the held bytes, unless local or unbound.
  void Poll() override;

  void Bind(uint32_t owner, uint32_t device);
  void Unbind();
  bool IsBound() const { return (binding_flags & 1) != 0; }
  // The binding bit; gives the owner id, the remote number and the device.
  bool GetBinding(uint32_t* owner, uint32_t* remote, uint32_t* device) const;

  // Non-zero when it stands for a controller of this machine; Poll then leaves it alone.
  uint8_t local = 0;
  // The last word received (written by the network roles).
  uint32_t button_word = 0;
  uint32_t binding_flags = 0;
  uint32_t owner_id = 0xFFFFFFFFu;
  uint32_t device = core::kNoController;
  uint32_t remote_number;
};

}  // namespace input
