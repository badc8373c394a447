// The shell's scripter and settings ports through one program life.
#include "app/settings_ports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/app.h"
#include "app/settings.h"
#include "core/game_setup.h"
#include "core/object_scripter.h"
#include "input/controller_manager.h"
#include "support/fake_joystick_service.h"
#include "support/read_text.h"
#include "support/scratch_dir.h"

namespace app {
namespace {

namespace fs = std::filesystem;

using support::ReadText;

TEST(SettingsPorts, StartUpRunAndShutdownWriteTheWholeFile) {
  support::ScratchDir scratch;
  const fs::path dir = scratch.path();
  {
    // The inner scope closes the stream, so the text is on disk before a port reads it. NETTYPE is
    // given as a word here and comes back as a number when saved.
    std::ofstream(dir / kSettingsFileName) << "[Rules]\ndifficulty=2\n[Network]\nNETTYPE=SERVER\n"
                                          << "[Graphics]\ngamma_level=2\n[Keyboard1]\nCTRL_UP=73\n";
  }
  App app;
  ScripterShellPort scripter(app);
  SettingsShellPort settings(scripter, dir);
  input::testing::FakeJoystickService joysticks(2);
  input::ControllerManager manager(joysticks);

  scripter.CreateScripter();
  ASSERT_EQ(app.scripter, scripter.scripter());
  // Sixteen bytes are too few for a string variable, so the registration must leave no variable
  // behind.
  char too_small[16] = {};
  scripter.RegisterVariable("short_text", "string", too_small, sizeof too_small);
  EXPECT_EQ(scripter.scripter()->FindVariable("short_text"), nullptr);
  scripter.SetInt("console", 0);
  settings.RegisterStartupOptions();
  settings.OnControllerManagerCreated(manager);
  // The key from [Keyboard1] is already in player 1's map, slot 0, although the settings file as a
  // whole runs only further down.
  EXPECT_EQ(manager.Keyboard().Player(1).KeyMap()[0], 73);
  EXPECT_FALSE(settings.GameSetupExists());
  settings.CreateGameSetup();
  // The record is created first because the run stores its values there: difficulty=2 is read back
  // through g_GameSetup.
  settings.RunSettingsFile();
  ASSERT_TRUE(settings.GameSetupExists());
  EXPECT_EQ(core::g_GameSetup->difficulty, 2);
  settings.LoadGammaLevel();
  EXPECT_EQ(core::g_GameSetup->gamma_level, 2);

  EXPECT_TRUE(settings.SaveSettings("gchice.ini"));
  const std::string text = ReadText(dir / kSettingsFileName);
  // The two fake joysticks yield sections 0 and 1, and SERVER is written as 1. A joined string
  // such as "[Keyboard1]\nCTRL_UP=73\n" also pins the key directly under its section.
  for (const char* line : {"difficulty=2\n", "NETTYPE=1\n", "[Keyboard0]\n", "[Keyboard1]\nCTRL_UP=73\n",
                           "[Joystick0]\n", "[Joystick1]\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_EQ(text.find("[Joystick2]"), std::string::npos);

  settings.DestroyGameSetup();
  EXPECT_FALSE(settings.SaveSettings("gchice.ini"));  // no record: the file stays as it is
  // Compares the full text, so a refused save that truncated or partly rewrote the file would
  // show.
  EXPECT_EQ(ReadText(dir / kSettingsFileName), text);
  scripter.DeleteScripter();
}

}  // namespace
}  // namespace app
