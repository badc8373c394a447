// The real game from a scratch copy of its folder with its own oddi/ and configuration
// directory: the first run's display set-up, the safe start after a start that never
// finished, and a driver that takes the process down during its start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/child_process.h"
#include "support/read_text.h"
#include "support/wait_for.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using support::ReadText;
using support::WaitFor;

constexpr int kHangGuardMs = 30000;

class DisplaySmoke : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = platform::MakeTemporaryDirectory("glacier-display-");
    ASSERT_FALSE(dir.empty());
    bin = fs::path(dir) / "bin";
    fs::create_directories(bin / "oddi");
    fs::copy_file(GLACIER_EXECUTABLE, bin / "glacier");
    fs::permissions(bin / "glacier", fs::perms::owner_all);
    fs::copy_file(fs::path(GLACIER_BINARY_DIR) / "oddi" / "oddisftr.so", bin / "oddi" / "oddisftr.so");
  }
  void TearDown() override { platform::RemoveDirectoryTree(dir); }

  // Starts the game; when `until_tick` waits for the first tick and stops it. Returns
  // the exit status and leaves the log in `log`.
  std::optional<int> RunGame(const std::string& name, bool until_tick) {
    platform::ChildProcess game;
    const std::string log_file = dir + "/" + name + ".log";
    if (!game.Start((bin / "glacier").string(),
                    {{"SDL_VIDEODRIVER", "dummy"},
                     {"SDL_AUDIODRIVER", "dummy"},
                     {"XDG_RUNTIME_DIR", dir},
                     {"XDG_CONFIG_HOME", dir + "/config"},
                       {"XDG_CACHE_HOME", dir + "/cache"}},
                    dir, log_file))
      return std::nullopt;
    if (until_tick) {
      EXPECT_TRUE(WaitFor([&] { return ReadText(log_file).find("first tick") != std::string::npos; },
                          std::chrono::milliseconds(kHangGuardMs)))
          << ReadText(log_file);
      game.Terminate();
    }
    const std::optional<int> status = game.WaitExit(kHangGuardMs);
    log = ReadText(log_file);
    return status;
  }
  std::string Guard() const { return ReadText(bin / "safe.dat"); }

  std::string dir;
  fs::path bin;
  std::string log;
};

TEST_F(DisplaySmoke, FirstRunProbesAndLeavesTheGuardClear) {
  EXPECT_EQ(RunGame("first", true), 0) << log;
  EXPECT_NE(log.find("\nLinux "), std::string::npos) << log;
  EXPECT_NE(log.find("Display device 0: Software : Software rasteriser (class 0"), std::string::npos) << log;
  const std::string ini = ReadText(bin / "gchice.ini");
  EXPECT_NE(ini.find("[Video]\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("enableOpenGL=1\n"), std::string::npos) << ini;
  EXPECT_EQ(Guard(), std::string(1, '\0'));

  std::ofstream(bin / "safe.dat", std::ios::binary) << '\x01';
  EXPECT_EQ(RunGame("safe", true), 0) << log;
  EXPECT_NE(log.find("The last display start did not finish"), std::string::npos) << log;
  EXPECT_EQ(Guard(), std::string(1, '\0'));
}

TEST_F(DisplaySmoke, TheOpenGLDriverIsListedWithTwoModeListsUnlessSwitchedOff) {
  // Probing opens no window and no context, so the real driver lists on any machine.
  fs::copy_file(fs::path(GLACIER_BINARY_DIR) / "oddi" / "oddiglr.so", bin / "oddi" / "oddiglr.so");
  EXPECT_EQ(RunGame("listed", true), 0) << log;
  EXPECT_NE(log.find("Display device 1: Default OpenGL : OpenGL (class 3, 2 list(s)"), std::string::npos) << log;
  std::ofstream(bin / "gchice.ini", std::ios::binary) << "[Video]\nenableOpenGL=0\n";
  EXPECT_EQ(RunGame("hidden", true), 0) << log;
  EXPECT_EQ(log.find("Default OpenGL"), std::string::npos) << log;
}

TEST_F(DisplaySmoke, ADriverThatEndsTheProcessIsAvoidedNextTime) {
  fs::copy_file(fs::path(GLACIER_BINARY_DIR) / "oddi" / "odditrap.so", bin / "oddi" / "oddiglr.so");
  std::ofstream(bin / "gchice.ini", std::ios::binary)
      << "[Video]\nDriver=oddi\\oddiglr\nDevice=trap display\nDeviceID=1\nWidth=640\nHeight=480\nBPP=16\n"
         "enableOpenGL=1\n";
  EXPECT_EQ(RunGame("trapped", false), 70) << log;
  EXPECT_NE(log.find("Display device 1: Default OpenGL : trap display (class 3"), std::string::npos) << log;
  EXPECT_EQ(Guard(), std::string(1, '\x01'));

  EXPECT_EQ(RunGame("after", true), 0) << log;
  EXPECT_NE(log.find("The last display start did not finish"), std::string::npos) << log;
  EXPECT_EQ(Guard(), std::string(1, '\0'));
}

}  // namespace
}  // namespace app
