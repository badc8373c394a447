#pragma once
// A joystick read through the joystick service: four directions from the stick, up to
// 26 physical buttons at raw positions 6-31, and a button map from logical buttons to
// raw positions.
#include <cstdint>

#include "input/controller.h"
#include "platform/joystick.h"

namespace input {

// The joystick service as the controllers use it. The program's one service is the
// platform's; tests and benchmarks hand the manager their own.
class JoystickService {
 public:
  virtual ~JoystickService() = default;
  virtual uint32_t GetNumDevs() = 0;
  virtual uint32_t GetDevCaps(uint32_t id, platform::JoyCaps* caps) = 0;
  virtual uint32_t GetPosEx(uint32_t id, platform::JoyInfoEx* info) = 0;
};

// The service over platform::Joystick.
JoystickService& PlatformJoystickService();

// Stick thresholds: below kAxisLow or above kAxisHigh is a direction; the values
// themselves count as centred.
inline constexpr uint32_t kAxisLow = 20768;
inline constexpr uint32_t kAxisHigh = 44768;
// Only physical buttons 0-25 have a raw position.
inline constexpr uint32_t kMappedPhysicalButtons = kButtonCount - kFirstPhysicalButton;

class JoystickController : public Controller {
 public:
  JoystickController(uint32_t id, JoystickService& service);

  bool HasButtonMap() const override { return true; }
  const uint8_t* GetButtonMap() const override { return button_map_; }
  uint8_t GetPressedCount() const override { return pressed_count_; }
  int16_t GetFirstPressedButton() const override;
  void Poll() override;

  // Map entry i := raw position `raw`. Accepts i and raw 0-31 only; anything else keeps
  // the old entry and answers false. Every writer of the map goes through here.
  bool SetButtonMapEntry(uint32_t i, uint32_t raw);
  // The default map for the joystick's button count.
  static void BuildButtonMap(const Controller& joystick, uint8_t map[kButtonCount]);

  uint32_t id() const { return id_; }
  uint32_t last_buttons() const { return last_buttons_; }

 private:
  bool ReadCaps();

  uint8_t button_map_[kButtonCount];
  uint32_t id_;
  JoystickService& service_;
  platform::JoyInfoEx position_;
  platform::JoyCaps caps_;
  uint32_t last_buttons_ = 0;
  uint8_t pressed_count_ = 0;
};

}  // namespace input
