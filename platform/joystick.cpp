/*
 * Keeps up to Joystick::kSlots SDL joysticks open and answers position and capability queries from
 * copies of their state. Start, Stop, HandleEvent and Publish run on the window thread, the only
 * one to touch the SDL handles. Publish reads every device into a fresh set of snapshots and swaps
 * that set in under the mutex; GetDevCaps and GetPosEx copy from it under the same mutex. Start
 * must succeed before HandleEvent or Publish has any effect, and a change in a device shows to
 * readers only after the next Publish.
 */
#include "platform/joystick.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <mutex>

namespace platform {
namespace {

// Axis values inside this band count as a centred stick (the controllers' thresholds).
constexpr uint32_t kCentreLow = 20768;
// The band is 12000 either side of the centre value 32768.
constexpr uint32_t kCentreHigh = 44768;

// A default-built Snapshot is the unplugged state: not present, stick centred, no buttons.
// Clearing a slot means assigning one.
struct Snapshot {
  bool present = false;
  JoyCaps caps;
  uint32_t x = 32768, y = 32768;
  uint32_t buttons = 0;
  uint32_t pressed = 0;
  uint32_t pov = kJoyPovCentred;
};

struct Device {
  SDL_Joystick* joystick = nullptr;
  SDL_JoystickID instance = -1;
};

struct Service {
  std::atomic<bool> up{false};
  Device devices[Joystick::kSlots];  // window thread only
  std::mutex mutex;                  // guards snapshots
  Snapshot snapshots[Joystick::kSlots];
};

Service& Global() {
  static Service service;
  return service;
}

// SDL gives -32768..32767, so adding 32768 yields 0..65535. An axis the device lacks reads as
// centred rather than as 0, which would mean full left or up.
uint32_t AxisValue(SDL_Joystick* joystick, int axis) {
  if (axis >= SDL_JoystickNumAxes(joystick)) return 32768;
  return static_cast<uint32_t>(SDL_JoystickGetAxis(joystick, axis) + 32768);
}

bool Centred(uint32_t v) { return v >= kCentreLow && v <= kCentreHigh; }

Snapshot Read(SDL_Joystick* joystick) {
  Snapshot s;
  s.present = true;
  const char* name = SDL_JoystickName(joystick);
  // Copies at most 31 characters; the zero-filled array supplies the terminator for longer names.
  std::strncpy(s.caps.name, name ? name : "", sizeof s.caps.name - 1);
  // The mask has 32 bits, so buttons past the 32nd are neither counted nor read.
  const int buttons = std::clamp(SDL_JoystickNumButtons(joystick), 0, 32);
  const int axes = std::max(SDL_JoystickNumAxes(joystick), 0);
  s.caps.num_buttons = s.caps.max_buttons = static_cast<uint32_t>(buttons);
  s.caps.num_axes = s.caps.max_axes = static_cast<uint32_t>(std::min(axes, 6));
  s.caps.has_pov = SDL_JoystickNumHats(joystick) > 0;

  s.x = AxisValue(joystick, 0);
  s.y = AxisValue(joystick, 1);
  for (int k = 0; k < buttons; ++k) {
    if (SDL_JoystickGetButton(joystick, k)) s.buttons |= 1u << k;
  }
  s.pressed = static_cast<uint32_t>(std::popcount(s.buttons));

  if (s.caps.has_pov) {
    const Uint8 hat = SDL_JoystickGetHat(joystick, 0);
    // Hundredths of a degree clockwise from forward, as the service reports the POV.
    static constexpr uint32_t kPov[16] = {
        kJoyPovCentred, 0,     9000,  4500,  18000, kJoyPovCentred, 13500, kJoyPovCentred,
        27000,          31500, kJoyPovCentred, kJoyPovCentred, 22500, kJoyPovCentred,
        kJoyPovCentred, kJoyPovCentred};
    // The low four hat bits index the table: up is 1 and right is 2, so up with right gives entry
    // 3, 4500. Opposing directions read as centred.
    s.pov = kPov[hat & 15];
    // A D-pad steers: while the stick rests, the hat counts as full deflection.
    if (hat != SDL_HAT_CENTERED && Centred(s.x) && Centred(s.y)) {
      // Both axes were tested before either is changed, so a diagonal sets both: up with right
      // gives x 65535 and y 0.
      if (hat & SDL_HAT_LEFT) s.x = 0;
      if (hat & SDL_HAT_RIGHT) s.x = 65535;
      if (hat & SDL_HAT_UP) s.y = 0;
      if (hat & SDL_HAT_DOWN) s.y = 65535;
    }
  }
  return s;
}

int SlotOfInstance(const Service& s, SDL_JoystickID instance) {
  for (uint32_t i = 0; i < Joystick::kSlots; ++i) {
    if (s.devices[i].joystick && s.devices[i].instance == instance) return static_cast<int>(i);
  }
  return -1;
}

// Opens device index `index` into the first free slot, unless it is already open.
void OpenDevice(Service& s, int index) {
  const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(index);
  // SDL also queues an added event for a joystick that Start has already opened; the instance
  // check keeps it from taking a second slot. With all slots in use the device is left unopened.
  if (instance < 0 || SlotOfInstance(s, instance) >= 0) return;
  for (Device& d : s.devices) {
    if (d.joystick) continue;
    d.joystick = SDL_JoystickOpen(index);
    if (d.joystick) d.instance = SDL_JoystickInstanceID(d.joystick);
    return;
  }
}

}  // namespace

bool Joystick::Start() {
  Service& s = Global();
  if (s.up) return true;
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
  const int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) OpenDevice(s, i);
  // Must precede Publish, which returns at once while the flag is down.
  s.up = true;
  Publish();
  return true;
}

void Joystick::Stop() {
  Service& s = Global();
  if (!s.up) return;
  s.up = false;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    // Readers of a position look at the snapshots, not at the up flag, so these must be cleared
    // for the slots to read unplugged.
    for (Snapshot& snap : s.snapshots) snap = Snapshot{};
  }
  for (Device& d : s.devices) {
    if (d.joystick) SDL_JoystickClose(d.joystick);
    d = Device{};
  }
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

void Joystick::HandleEvent(const SDL_Event& event) {
  Service& s = Global();
  if (!s.up) return;
  if (event.type == SDL_JOYDEVICEADDED) {
    // For an added event `which` is a device index; for a removed one it is an instance id, hence
    // the search by instance.
    OpenDevice(s, event.jdevice.which);
  } else if (event.type == SDL_JOYDEVICEREMOVED) {
    const int slot = SlotOfInstance(s, event.jdevice.which);
    if (slot < 0) return;
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      s.snapshots[slot] = Snapshot{};
    }
    SDL_JoystickClose(s.devices[slot].joystick);
    s.devices[slot] = Device{};
  }
}

void Joystick::Publish() {
  Service& s = Global();
  if (!s.up) return;
  // Filled outside the lock, so readers wait only for the copy and not for SDL calls.
  Snapshot fresh[kSlots];
  for (uint32_t i = 0; i < kSlots; ++i) {
    SDL_Joystick* j = s.devices[i].joystick;
    if (j && SDL_JoystickGetAttached(j)) fresh[i] = Read(j);
  }
  std::lock_guard<std::mutex> lock(s.mutex);
  std::copy(std::begin(fresh), std::end(fresh), std::begin(s.snapshots));
}

uint32_t Joystick::GetNumDevs() { return Global().up ? kServiceDevs : 0; }

uint32_t Joystick::GetDevCaps(uint32_t id, JoyCaps* caps) {
  if (!caps) return kJoyErrInvalidParam;
  // With 8 slots and 16 service devices, ids 8 to 15 are valid but unplugged, and 16 and up are
  // bad parameters.
  if (id >= kServiceDevs) return kJoyErrParms;
  if (id >= kSlots) return kJoyErrUnplugged;
  Service& s = Global();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.snapshots[id].present) return kJoyErrUnplugged;
  *caps = s.snapshots[id].caps;
  return kJoyErrNoError;
}

uint32_t Joystick::GetPosEx(uint32_t id, JoyInfoEx* info) {
  if (!info || info->size != kJoyInfoExSize) return kJoyErrInvalidParam;
  if (id >= kServiceDevs) return kJoyErrParms;
  if (id >= kSlots) return kJoyErrUnplugged;
  Service& s = Global();
  std::lock_guard<std::mutex> lock(s.mutex);
  const Snapshot& snap = s.snapshots[id];
  if (!snap.present) return kJoyErrUnplugged;
  info->x = snap.x;
  info->y = snap.y;
  info->z = info->r = info->u = info->v = 32768;
  info->buttons = snap.buttons;
  info->button_number = snap.pressed;
  info->pov = snap.pov;
  return kJoyErrNoError;
}

}  // namespace platform
