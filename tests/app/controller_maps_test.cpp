// The settings file's key and joystick maps reach the real controllers.
#include "app/controller_maps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/fake_joystick_service.h"

namespace app {
namespace {

namespace fs = std::filesystem;

class ControllerMaps : public ::testing::Test {
 protected:
  void SetUp() override {
    joysticks_.Plug(0, 10);
    manager_.Joystick(0)->Poll();  // the manager finds the plugged joystick on its next poll
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Inside this build's tree, so parallel builds never share the file.
    path_ = fs::path(GLACIER_SCRATCH_DIR) / (std::string("controller_maps_") + info->name() + ".ini");
    SetSettingsServices({nullptr, nullptr, &store_});
  }
  void TearDown() override {
    SetSettingsServices({});
    g_SettingsFile.Clear();
    fs::remove(path_);
  }
  void Load(const std::string& text) {
    std::ofstream(path_, std::ios::binary) << text;
    g_SettingsFile.SetPath(path_.string());
    ASSERT_TRUE(g_SettingsFile.Load());
    LoadControllerMaps();
  }

  input::testing::FakeJoystickService joysticks_;
  input::ControllerManager manager_{joysticks_};
  ControllerManagerMapStore store_{manager_};
  fs::path path_;
};

TEST_F(ControllerMaps, KeyboardRemapMakesKp1ReactToTheNewKey) {
  // KP1's up moves from keypad 8 to "I"; its other keys go to "no key" except slap shot.
  Load("[Keyboard0]\nCTRL_UP=73\nCTRL_BUTTON1=32\n");
  input::KeyboardController& keys = manager_.Keyboard();
  const input::Controller& kp1 = keys.Player(0);
  keys.OnKeyDown(104, 72u << 16);  // keypad 8, the old key
  input::ControllerManager::PollTask(&manager_);
  EXPECT_EQ(kp1.held[input::kButtonUp], 0);
  keys.OnKeyDown('I', 23u << 16);
  keys.OnKeyDown(' ', 57u << 16);
  input::ControllerManager::PollTask(&manager_);
  EXPECT_EQ(kp1.held[input::kButtonUp], 1);
  EXPECT_EQ(kp1.went_down[input::kButtonSlapShot], 1);
  EXPECT_EQ(store_.KeyboardMap(0)[0], 73);
  EXPECT_EQ(store_.KeyboardMap(1)[0], 'W');  // KP2 keeps its built-in keys
}

TEST_F(ControllerMaps, JoystickMapsByIndexThroughTheCheckedSetter) {
  Load("[Joystick0]\nJOY_WRIST=9\n[Joystick7]\nJOY_PAUSE=31\nJOY_SLAP=99\n");
  EXPECT_EQ(store_.JoystickCount(), 8);
  EXPECT_EQ(manager_.Joystick(0)->GetButtonMap()[input::kButtonWristShot], 9);
  // Joystick 7 is counted but unplugged: saved maps reach only present joysticks.
  EXPECT_TRUE(store_.JoystickPresent(0));
  EXPECT_FALSE(store_.JoystickPresent(7));
  EXPECT_EQ(manager_.Joystick(7)->GetButtonMap()[input::kButtonPause], input::kButtonPause);
  ButtonMap bad = store_.JoystickMap(0);
  bad[3] = 200;
  store_.SetJoystickMap(0, bad);
  EXPECT_EQ(manager_.Joystick(0)->GetButtonMap()[3], 3);
  EXPECT_FALSE(store_.JoystickPresent(8));
  EXPECT_EQ(store_.JoystickMap(-1), ButtonMap{});
}

}  // namespace
}  // namespace app
