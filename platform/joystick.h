#pragma once
// The joystick service the controllers expect (device count, capabilities, extended
// position), answered from SDL joysticks. The window thread owns the SDL devices: it
// starts the service, hands it the joystick events of its pump and publishes one
// snapshot per slot after each pump. The game thread only reads the snapshots, so an
// unplugged device is never freed under a reader.
#include <cstdint>

union SDL_Event;

namespace platform {

// Result codes of the service.
inline constexpr uint32_t kJoyErrNoError = 0;
inline constexpr uint32_t kJoyErrInvalidParam = 11;
inline constexpr uint32_t kJoyErrParms = 165;
inline constexpr uint32_t kJoyErrUnplugged = 167;

// Flags of JoyInfoEx::flags.
inline constexpr uint32_t kJoyReturnX = 0x01;
inline constexpr uint32_t kJoyReturnY = 0x02;
inline constexpr uint32_t kJoyReturnButtons = 0x80;
inline constexpr uint32_t kJoyPovCentred = 0xFFFF;

// Size a caller writes into JoyInfoEx::size before asking for a position.
inline constexpr uint32_t kJoyInfoExSize = 52;

// Capabilities of one joystick. Axes run 0..65535, centre 32768.
struct JoyCaps {
  char name[32] = {};
  uint32_t x_min = 0, x_max = 65535, y_min = 0, y_max = 65535;
  uint32_t num_buttons = 0;
  uint32_t num_axes = 0, max_axes = 0;
  uint32_t max_buttons = 0;
  uint32_t has_pov = 0;
};

// Extended position record: thirteen 32-bit fields.
struct JoyInfoEx {
  uint32_t size = 0;
  uint32_t flags = 0;
  uint32_t x = 0, y = 0, z = 0, r = 0, u = 0, v = 0;
  uint32_t buttons = 0;        // bit k = physical button k
  uint32_t button_number = 0;  // how many buttons are down
  uint32_t pov = kJoyPovCentred;
  uint32_t reserved1 = 0, reserved2 = 0;
};

class Joystick {
 public:
  // Slots that can hold a device; they are handed out in order of appearance.
  static constexpr uint32_t kSlots = 8;
  // What GetNumDevs answers while the service runs: driver slots, not plugged devices.
  static constexpr uint32_t kServiceDevs = 16;

  // Window thread. Starts SDL's joystick subsystem (reading devices also while the window
  // is in the background), opens the devices present in SDL index order and publishes.
  static bool Start();
  // Window thread. Closes every device and stops the subsystem; every slot reads unplugged.
  static void Stop();
  // Window thread: hot-plug events take or free a slot; other events are ignored.
  static void HandleEvent(const SDL_Event& event);
  // Window thread, after each event pump: copies the state of every open device into
  // its slot's snapshot.
  static void Publish();

  // Any thread.
  static uint32_t GetNumDevs();
  static uint32_t GetDevCaps(uint32_t id, JoyCaps* caps);
  // Fills the position from the slot's snapshot. info->size must be kJoyInfoExSize.
  static uint32_t GetPosEx(uint32_t id, JoyInfoEx* info);
};

}  // namespace platform
