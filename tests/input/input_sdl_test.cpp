// The controllers over the real SDL layer (dummy video driver, virtual joysticks).
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "input/controller_manager.h"
#include "platform/joystick.h"

namespace input {
namespace {

// Runs the joystick path end to end on SDL virtual devices: SDL events go into platform::Joystick,
// which publishes a state that the manager or a direct GetPosEx call then reads. The order
// matters: change the device, call Pump, then PollTask, or the controller still shows the older
// state. The fixture keeps its own open handles to drive the devices and closes them before SDL
// shuts down.
class InputSdl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    ASSERT_TRUE(platform::Joystick::Start()) << SDL_GetError();
  }
  void TearDown() override {
    for (SDL_Joystick* j : handles_) SDL_JoystickClose(j);
    platform::Joystick::Stop();
    SDL_Quit();
  }

  // Attaches a virtual joystick and returns our own handle to drive it.
  SDL_Joystick* Attach(int buttons, int hats = 0) {
    // Zeroed first so that the callbacks and fields not set here are null; SDL checks the version
    // field before it accepts the description.
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = 2;
    desc.nbuttons = static_cast<Uint16>(buttons);
    desc.nhats = static_cast<Uint16>(hats);
    desc.name = "Virtual pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot be used in
    // a function that returns one.
    EXPECT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* j = SDL_JoystickOpen(index);
    EXPECT_NE(j, nullptr) << SDL_GetError();
    handles_.push_back(j);
    return j;
  }
  void Detach(SDL_Joystick* j) {
    // SDL detaches by device index, which shifts as devices come and go, so the index is looked up
    // from the lasting instance id.
    const SDL_JoystickID id = SDL_JoystickInstanceID(j);
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
  }
  // What the window thread does each pass: pump, hand over the events, publish.
  void Pump() {
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PollEvent(&e)) platform::Joystick::HandleEvent(e);
    // Comes last, so that the published state includes the events just handled.
    platform::Joystick::Publish();
  }

  std::vector<SDL_Joystick*> handles_;
};

TEST_F(InputSdl, VirtualJoystickButtonsAndAxesThroughTheManager) {
  SDL_Joystick* pad = Attach(8);
  Pump();
  // This counts slots, not attached devices: one pad is plugged in, yet there are 16 slots, of
  // which the manager takes 8.
  EXPECT_EQ(platform::Joystick::GetNumDevs(), 16u);
  ControllerManager manager(PlatformJoystickService());
  EXPECT_EQ(manager.joystick_count(), 8u);
  EXPECT_EQ(manager.joysticks_at_start(), 1u);
  JoystickController& jp0 = *manager.Joystick(0);
  EXPECT_EQ(jp0.button_count, 8u);

  SDL_JoystickSetVirtualButton(pad, 0, SDL_PRESSED);
  SDL_JoystickSetVirtualAxis(pad, 0, -32768);
  Pump();
  ControllerManager::PollTask(&manager);
  // The axis value -32768 becomes 0 in the unsigned range, far below the left threshold. Button 0
  // is raw 6, which entry 7 of the default map for eight buttons names.
  EXPECT_EQ(jp0.PackButtons(), (1u << 7) | (1u << kButtonLeft));  // button 0 is the wrist shot
  // The direction is not counted as a pressed button.
  EXPECT_EQ(jp0.GetPressedCount(), 1);
  EXPECT_EQ(jp0.went_down[kFirstPhysicalButton], 1);
}

TEST_F(InputSdl, DetachAndAttachReadsCapabilitiesAnew) {
  SDL_Joystick* first = Attach(8);
  Pump();
  ControllerManager manager(PlatformJoystickService());
  JoystickController& jp0 = *manager.Joystick(0);
  SDL_JoystickSetVirtualButton(first, 1, SDL_PRESSED);
  Pump();
  ControllerManager::PollTask(&manager);
  ASSERT_EQ(jp0.held[7], 1);

  Detach(first);
  Pump();
  ControllerManager::PollTask(&manager);
  EXPECT_EQ(jp0.active, 0u);
  EXPECT_EQ(jp0.PackButtons(), 0u);

  // The new pad takes the freed slot 0, so the same controller object must pick up its four
  // buttons.
  SDL_Joystick* second = Attach(4);
  // Pressed before the pump, so the device and its held button arrive together; button 3 shows at
  // raw 9.
  SDL_JoystickSetVirtualButton(second, 3, SDL_PRESSED);
  Pump();
  ControllerManager::PollTask(&manager);
  EXPECT_EQ(jp0.active, 1u);
  EXPECT_EQ(jp0.button_count, 4u);
  EXPECT_EQ(jp0.held[9], 1);
}

TEST_F(InputSdl, HatSteersWhileTheStickRests) {
  SDL_Joystick* pad = Attach(4, 1);
  SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_RIGHTUP);
  Pump();
  platform::JoyInfoEx info;
  // The size must be filled in before the call, since GetPosEx refuses a structure of another
  // size.
  info.size = platform::kJoyInfoExSize;
  ASSERT_EQ(platform::Joystick::GetPosEx(0, &info), platform::kJoyErrNoError);
  EXPECT_EQ(info.x, 65535u);
  EXPECT_EQ(info.y, 0u);
  // The hat angle is in hundredths of a degree clockwise from up, so 45 degrees is 4500.
  EXPECT_EQ(info.pov, 4500u);
  // A deflected stick wins over the hat.
  SDL_JoystickSetVirtualAxis(pad, 1, 32767);
  Pump();
  ASSERT_EQ(platform::Joystick::GetPosEx(0, &info), platform::kJoyErrNoError);
  EXPECT_EQ(info.y, 65535u);
  // The hat still points right, but x is back at its centre: a deflection on one axis replaces the
  // hat on both.
  EXPECT_EQ(info.x, 32768u);
}

TEST_F(InputSdl, ServiceRefusesBadRequests) {
  platform::JoyInfoEx info;
  info.size = platform::kJoyInfoExSize;
  platform::JoyCaps caps;
  EXPECT_EQ(platform::Joystick::GetPosEx(0, &info), platform::kJoyErrUnplugged);
  // Slot 0 exists but is empty, while 16 is past the last slot, so the two errors differ.
  EXPECT_EQ(platform::Joystick::GetPosEx(16, &info), platform::kJoyErrParms);
  EXPECT_EQ(platform::Joystick::GetDevCaps(9, &caps), platform::kJoyErrUnplugged);
  EXPECT_EQ(platform::Joystick::GetDevCaps(0, nullptr), platform::kJoyErrInvalidParam);
  info.size = 40;
  // Slot 0 is unplugged as well, so this shows that the size is checked before the device.
  EXPECT_EQ(platform::Joystick::GetPosEx(0, &info), platform::kJoyErrInvalidParam);
  // TearDown calls Stop again, so Stop must bear being called twice.
  platform::Joystick::Stop();
  EXPECT_EQ(platform::Joystick::GetNumDevs(), 0u);
}

}  // namespace
}  // namespace input
