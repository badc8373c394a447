// The real game run from a scratch copy of its folder, started from another
// working directory: it writes its default settings beside the executable.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/child_process.h"
#include "support/read_text.h"
#include "support/wait_for.h"

namespace app {

namespace {

namespace fs = std::filesystem;

using support::ReadText;
using support::WaitFor;

TEST(SettingsSmoke, FirstRunWritesDefaultsBesideTheExecutable) {
  const std::string dir = platform::MakeTemporaryDirectory("glacier-settings-");
  ASSERT_FALSE(dir.empty());
  // The executable sits in bin while the game is started in the folder above, so the two places a
  // settings file could land are distinct.
  const fs::path bin = fs::path(dir) / "bin";
  fs::create_directories(bin);
  fs::copy_file(GLACIER_EXECUTABLE, bin / "glacier");
  fs::permissions(bin / "glacier", fs::perms::owner_all);
  // Without a render driver the start is a fatal error.
  fs::create_directories(bin / "oddi");
  fs::copy_file(fs::path(GLACIER_BINARY_DIR) / "oddi" / "oddisftr.so", bin / "oddi" / "oddisftr.so");

  platform::ChildProcess game;
  // The dummy drivers let the game run without a display or sound device, and the XDG folders
  // point into the scratch folder to keep the user's own configuration and cache out of the run.
  ASSERT_TRUE(game.Start((bin / "glacier").string(),
                         {{"SDL_VIDEODRIVER", "dummy"},
                          {"SDL_AUDIODRIVER", "dummy"},
                          {"XDG_RUNTIME_DIR", dir},
                          {"XDG_CONFIG_HOME", dir + "/config"},
                       {"XDG_CACHE_HOME", dir + "/cache"}},
                         dir, dir + "/game.log"));
  // The child's log is polled for up to 30 seconds. Terminating before the first tick could cut
  // the start short, and on a timeout the log is printed to show how far it got.
  ASSERT_TRUE(WaitFor([&] { return ReadText(fs::path(dir) / "game.log").find("first tick") != std::string::npos; },
                      std::chrono::milliseconds(30000)))
      << ReadText(fs::path(dir) / "game.log");
  game.Terminate();
  // Once the process has exited it can't write any more, so the log and the settings file read
  // below are final.
  ASSERT_TRUE(game.WaitExit(30000).has_value());

  const std::string log = ReadText(fs::path(dir) / "game.log");
  EXPECT_NE(log.find("Settings file: " + (bin / "gchice.ini").string()), std::string::npos) << log;
  const std::string ini = ReadText(bin / "gchice.ini");
  for (const char* line : {"[Video]\n", "enableOpenGL=1\n", "[Debug]\nconsole=1\n", "[Network]\nNETTYPE=0\n",
                           "[Graphics]\n", "[Camera]\ncamera=0\n", "[Rules]\nmode_of_play=1\n", "[Sound]\n",
                           "[Language]\nlanguage=0\n"})
    EXPECT_NE(ini.find(line), std::string::npos) << line << "\n" << ini;
  // A file here would mean the path was resolved against the working directory.
  EXPECT_FALSE(fs::exists(fs::path(dir) / "gchice.ini"));
  // A failed ASSERT returns before this line, which leaves the folder and its log in place for
  // inspection.
  platform::RemoveDirectoryTree(dir);
}

}  // namespace

}  // namespace app
