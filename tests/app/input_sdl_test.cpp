// Keys and the mouse from SDL events through the window's pump, the window procedure's
// key and mouse rows and the controllers (dummy video driver).
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/display_commands.h"
#include "app/input_port.h"
#include "input/controller_manager.h"
#include "input/mouse_queue.h"
#include "platform/window.h"

namespace app {

namespace {

// Key and Button put events in SDL's queue. Pump turns them into window messages and passes those
// to g_App.WindowProc, and Tick polls the controllers once. A test has to Pump before it Ticks, or
// the poll finds nothing new.
class InputSdlWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    window_ = platform::Window::Create("input test", 640, 480, &error);
    ASSERT_NE(window_, nullptr) << error;
    AppPorts ports = AppPorts::DoNothing();
    ports.input = &port_;
    g_App.SetPorts(ports);
    port_.CreateMouseQueue();
    port_.CreateControllerManager();
    // The sink belongs to the queue made just above, so it can only be set after CreateMouseQueue.
    // It captures the fixture, and TearDown deletes the queue while the fixture still exists.
    input::g_MouseQueue->SetPointerSink([this](uint8_t, uint8_t state, int16_t x, int16_t y, int16_t, int16_t) {
      states_.push_back(state);
      last_x_ = x;
      last_y_ = y;
    });
  }
  void TearDown() override {
    port_.DestroyControllerManager();
    port_.DeleteMouseQueue();
    g_App.SetPorts(AppPorts::DoNothing());
    // The window has to go while SDL is still running, so it is released before SDL_Quit.
    window_.reset();
    SDL_Quit();
  }

  void Key(SDL_Scancode scancode, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    // SDL_PushEvent returns 1 when the event was queued, 0 when it was filtered out and a negative
    // number on failure.
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  void Button(bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  // One pass of the window loop's message handling.
  void Pump() {
    std::vector<platform::WindowMessage> messages;
    window_->Pump(messages);
    for (const auto& m : messages) g_App.WindowProc(m.message, m.wparam, m.lparam);
  }
  void Tick() { input::ControllerManager::PollTask(input::g_ControllerManager); }
  const input::Controller& Kp1() { return *input::GetController(0); }

  std::unique_ptr<platform::Window> window_;
  ControllerInputPort port_;
  std::vector<int> states_;
  int16_t last_x_ = -1, last_y_ = -1;
};

TEST_F(InputSdlWindow, KeypadEightHoldsKp1Up) {
  Key(SDL_SCANCODE_KP_8, true);
  Pump();
  Tick();
  EXPECT_EQ(Kp1().held[input::kButtonUp], 1);
  EXPECT_EQ(Kp1().went_down[input::kButtonUp], 1);
  Key(SDL_SCANCODE_KP_8, false);
  Pump();
  Tick();
  EXPECT_EQ(Kp1().held[input::kButtonUp], 0);
  // The release shows as an edge in the poll that first sees it, while held is already back to 0.
  EXPECT_EQ(Kp1().went_up[input::kButtonUp], 1);
}

TEST_F(InputSdlWindow, TapBetweenTwoReadsShowsOnce) {
  // 0x74 is the virtual key code of F5. The press and release arrive in one pump, so the key is
  // already up when it is read. The first read still reports the tap and uses it up; the second
  // returns 0.
  EXPECT_EQ(input::KeyboardController::AsyncKeyState(0x74), 0);
  Key(SDL_SCANCODE_F5, true);
  Key(SDL_SCANCODE_F5, false);
  Pump();
  EXPECT_NE(input::KeyboardController::AsyncKeyState(0x74), 0);
  EXPECT_EQ(input::KeyboardController::AsyncKeyState(0x74), 0);
}

TEST_F(InputSdlWindow, LeftClickReachesThePointerSink) {
  Button(true, 100, 120);
  Button(false, 100, 120);
  Pump();
  Tick();
  // One tick makes three calls: 1 for the press, 3 for the release and a closing call with state
  // 0.
  EXPECT_EQ(states_, (std::vector<int>{1, 3, 0}));
  EXPECT_EQ(last_x_, 100);
  EXPECT_EQ(last_y_, 120);
}

TEST_F(InputSdlWindow, MousePositionsStayInsideTheClientArea) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = -20;
  e.motion.y = 5000;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  Pump();
  Tick();
  // The client area is 640 by 480, so x = -20 is held at 0 and y = 5000 at the last row, 479.
  EXPECT_EQ(last_x_, 0);
  EXPECT_EQ(last_y_, 479);
}

TEST_F(InputSdlWindow, FocusLossReleasesHeldKeys) {
  Key(SDL_SCANCODE_W, true);  // KP2 up
  Pump();
  Tick();
  ASSERT_EQ(input::GetController(1)->held[input::kButtonUp], 1);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  Pump();  // the key-up never comes
  Tick();
  EXPECT_EQ(input::GetController(1)->went_up[input::kButtonUp], 1);
  // Bit 0x8000 means the key is down now; the mask leaves out any mark of the earlier press.
  EXPECT_EQ(input::KeyboardController::AsyncKeyState('W') & 0x8000, 0);
}

// A match takes the pointer to the window's middle; the front end after it gets it back
// where the player left it, so the main menu does not come back with the row under the
// middle lit. With no match before (the program's start) the front end centres it.
TEST_F(InputSdlWindow, AMatchGivesThePointerBackWhereItWas) {
  platform::Window* const saved = g_MainWindow;
  // Apply gets a null argument here, so the commands have to find the fixture's window through the
  // global.
  g_MainWindow = window_.get();
  const auto pointer = [] {
    int x = -1, y = -1;
    SDL_GetMouseState(&x, &y);
    return std::pair{x, y};
  };
  window_->WarpMouse(100, 120);
  ASSERT_EQ(pointer(), (std::pair{100, 120})) << "the video driver moves no pointer";
  CentreCursorCommand(CentreCursorCommand::For::kMatch).Apply(nullptr);
  EXPECT_EQ(pointer(), (std::pair{320, 240})) << "the match's pointer";
  CentreCursorCommand(CentreCursorCommand::For::kFrontEnd).Apply(nullptr);
  EXPECT_EQ(pointer(), (std::pair{100, 120})) << "the front end's, after the match";
  window_->WarpMouse(30, 40);
  // The first front end command used up the position kept from before the match, so this one
  // centres the pointer instead of going back to (100, 120).
  CentreCursorCommand(CentreCursorCommand::For::kFrontEnd).Apply(nullptr);
  EXPECT_EQ(pointer(), (std::pair{320, 240})) << "the front end's, with no match before";
  g_MainWindow = saved;
}

}  // namespace

}  // namespace app
