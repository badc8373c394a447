#pragma once
// The one interface behind every source of player input: 32 logical buttons, each seen
// per tick as held, went down and went up, and the lookup of a controller by number.
#include <cstdint>

namespace input {

// Logical buttons.
enum Button : uint32_t {
  kButtonUp = 0,
  kButtonDown = 1,
  kButtonLeft = 2,
  kButtonRight = 3,
  kButtonStart = 4,
  kButtonPause = 5,
  kButtonSlapShot = 6,
  kButtonWristShot = 7,
  kButtonPass = 8,
  kButtonBodyCheck = 9,
  kButtonFlip = 10,
  kButtonDrop = 11,
  kButtonLineChange = 12,
  kButtonCoach = 13,
};

inline constexpr uint32_t kButtonCount = 32;
// Raw position of physical joystick button 0; button k sits at 6 + k.
inline constexpr uint32_t kFirstPhysicalButton = 6;

// Controller numbers: 0-2 keyboard players, 3-8 joysticks, 9-18 remote controllers.
inline constexpr uint32_t kFirstJoystickNumber = 3;
inline constexpr uint32_t kFirstRemoteNumber = 9;
inline constexpr uint32_t kLastRemoteNumber = 18;

class Controller {
 public:
  Controller();
  virtual ~Controller() = default;
  Controller(const Controller&) = delete;
  Controller& operator=(const Controller&) = delete;

  virtual bool HasButtonMap() const = 0;
  // The 32-byte map (entry i = raw position of logical button i), or null.
  virtual const uint8_t* GetButtonMap() const = 0;
  virtual uint8_t GetPressedCount() const = 0;
  virtual int16_t GetFirstPressedButton() const = 0;
  // Reads the device and rewrites `held`.
  virtual void Poll() = 0;

  // The per-tick step: remember, poll, take the edges.
  void Update();
  void ClearState();
  // Bit i = logical button i held (through the button map when there is one).
  uint32_t PackButtons() const;
  // Any physical button went down this tick (raw positions 6 up, bounded to the array).
  bool AnyButtonPressed() const;

  uint8_t stick_present = 0;
  uint8_t stick_x = 128;
  uint8_t stick_y = 128;
  uint32_t active = 0;
  uint32_t map_enabled = 1;
  char name[4] = {};
  uint32_t button_count = 0;
  uint8_t held[kButtonCount] = {};
  uint8_t went_down[kButtonCount] = {};
  uint8_t went_up[kButtonCount] = {};
  uint8_t previous[kButtonCount] = {};
  uint32_t number = 0;

 protected:
  void SetName(const char* text);
};

// Button states by logical button; a button of 32 or more answers 0. With use_map
// non-zero and a map present the state is read at the mapped raw position.
uint8_t ButtonHeld(uint32_t button, const Controller* controller, int use_map);
uint8_t ButtonPressed(uint32_t button, const Controller* controller, int use_map);
uint8_t ButtonReleased(uint32_t button, const Controller* controller, int use_map);

// The Escape key was pressed (taken once), or pause went down on a local controller 0-8.
bool AnyPauseButtonPressed();

// The controller with that number, or null (no manager, or a number outside 0-18).
Controller* GetController(int32_t number);

}  // namespace input
