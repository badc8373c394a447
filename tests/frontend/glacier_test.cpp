// The real game, headless, opens its front end: mode 2 loads the start-up screen with
// the common art's fonts and pointer.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/child_process.h"
#include "support/scratch_dir.h"
#include "support/wait_for.h"

namespace frontend_test {
namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Glacier, OpensOnTheStartUpScreen) {
  support::ScratchDir dir;
  const std::string log = dir.str() + "/game.log";
  platform::ChildProcess game;
  ASSERT_TRUE(game.Start(GLACIER_EXECUTABLE,
                         {{"SDL_VIDEODRIVER", "dummy"},
                          {"SDL_AUDIODRIVER", "dummy"},
                          {"XDG_RUNTIME_DIR", dir.str()},
                          {"XDG_CONFIG_HOME", dir.str() + "/config"}},
                         dir.str(), log));
  const bool loaded =
      support::WaitFor([&] { return ReadWhole(log).find("Front end: screen 73 loaded") != std::string::npos; },
                       std::chrono::milliseconds(30000));
  game.Terminate();
  EXPECT_TRUE(game.WaitExit(30000).has_value()) << "the game did not end";
  EXPECT_TRUE(loaded) << ReadWhole(log);
  // The window draws what the game thread records only from art in the inventory: fonts
  // and the pointer that never arrived leave every screen without its texts.
  EXPECT_EQ(ReadWhole(log).find("the common art lacks"), std::string::npos) << ReadWhole(log);
}

}  // namespace
}  // namespace frontend_test
