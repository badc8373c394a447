// A short key tap, whose press and release reach the window in one batch of events,
// still counts: in the menus (the key snapshot the front end is handed at each key
// message) and in play (the controllers read once a tick). Dummy video driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/input_port.h"
#include "input/controller_manager.h"
#include "platform/key_state.h"
#include "platform/window.h"

namespace app {
namespace {

// Takes the key snapshot the front end takes when it is polled.
class SnapshotFrontEnd : public FrontEndPort {
 public:
  bool FrontEndExists() override { return true; }
  void PollKeyboard() override {
    std::array<uint8_t, 256> keys{};
    platform::g_KeyState.Snapshot(keys.data());
    snapshots.push_back(keys);
  }
  std::vector<std::array<uint8_t, 256>> snapshots;
};

class KeyTaps : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    window_ = platform::Window::Create("key taps", 640, 480, &error);
    ASSERT_NE(window_, nullptr) << error;
    AppPorts ports = AppPorts::DoNothing();
    ports.input = &input_;
    ports.front_end = &front_end_;
    g_App.SetPorts(ports);
    input_.CreateControllerManager();
  }
  void TearDown() override {
    input_.DestroyControllerManager();
    g_App.SetPorts(AppPorts::DoNothing());
    window_.reset();
    SDL_Quit();
  }
  void Key(SDL_Scancode scancode, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  void Tap(SDL_Scancode scancode) {
    Key(scancode, true);
    Key(scancode, false);
  }
  // The window loop's own pass over the pending events.
  void Pump() { g_App.PumpWindowMessages(window_.get()); }
  void Tick() { input::ControllerManager::PollTask(input::g_ControllerManager); }

  std::unique_ptr<platform::Window> window_;
  ControllerInputPort input_;
  SnapshotFrontEnd front_end_;
};

// Enter (virtual key 13) tapped in the menus: the snapshot handed over with the press
// shows it held, the one with the release shows it up.
TEST_F(KeyTaps, MenuSeesATapWhosePressAndReleaseCameTogether) {
  Tap(SDL_SCANCODE_RETURN);
  Pump();
  ASSERT_EQ(front_end_.snapshots.size(), 2u);
  EXPECT_NE(front_end_.snapshots[0][13] & 0x80, 0) << "the press is lost";
  EXPECT_EQ(front_end_.snapshots[1][13] & 0x80, 0);
}

// Two keys tapped one after the other in one batch: each press shows with its own key.
TEST_F(KeyTaps, MenuSeesEachOfTwoTapsInOneBatch) {
  Tap(SDL_SCANCODE_DOWN);
  Tap(SDL_SCANCODE_RETURN);
  Pump();
  ASSERT_EQ(front_end_.snapshots.size(), 4u);
  EXPECT_NE(front_end_.snapshots[0][40] & 0x80, 0);  // Down
  EXPECT_NE(front_end_.snapshots[2][13] & 0x80, 0);  // Enter
  EXPECT_EQ(front_end_.snapshots[2][40] & 0x80, 0);
}

// In play a pass (player 2's J) or a shot (player 1's Delete) tapped between two ticks
// is held for one tick and goes up at the next.
TEST_F(KeyTaps, PlaySeesATapBetweenTwoTicks) {
  struct Case {
    SDL_Scancode key;
    int32_t controller;
    uint32_t button;
  };
  for (const Case& c : {Case{SDL_SCANCODE_J, 1, input::kButtonPass}, Case{SDL_SCANCODE_DELETE, 0, input::kButtonSlapShot}}) {
    SCOPED_TRACE(c.controller);
    Tap(c.key);
    Pump();
    Tick();
    const input::Controller& player = *input::GetController(c.controller);
    EXPECT_EQ(player.went_down[c.button], 1) << "the tap is lost";
    Tick();
    EXPECT_EQ(player.held[c.button], 0);
    EXPECT_EQ(player.went_up[c.button], 1);
  }
}

// A key held across ticks is neither repeated nor dropped by the latch.
TEST_F(KeyTaps, HeldKeyStaysOnePress) {
  Key(SDL_SCANCODE_J, true);
  Pump();
  Tick();
  const input::Controller& kp2 = *input::GetController(1);
  EXPECT_EQ(kp2.went_down[input::kButtonPass], 1);
  Tick();
  EXPECT_EQ(kp2.held[input::kButtonPass], 1);
  EXPECT_EQ(kp2.went_down[input::kButtonPass], 0);
  Key(SDL_SCANCODE_J, false);
  Pump();
  Tick();
  EXPECT_EQ(kp2.went_up[input::kButtonPass], 1);
}

}  // namespace
}  // namespace app
