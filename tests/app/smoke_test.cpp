// Runs the real game headless: SDL's dummy video driver, a private directory, its own
// runtime and configuration directories.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/child_process.h"
#include "support/wait_for.h"

namespace app {

using support::WaitFor;

namespace {

// Each test gets a fresh directory that serves as runtime directory, configuration root and log
// folder. Two games started by one test share it, while games of different tests do not meet
// there.
class GameProcess : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = platform::MakeTemporaryDirectory("glacier-smoke-");
    // A fatal failure here keeps the test body from running, so no game starts with paths built on
    // an empty name.
    ASSERT_FALSE(dir_.empty());
  }
  // The ChildProcess objects are locals of the test body, so they are destroyed before the
  // directory goes.
  void TearDown() override { platform::RemoveDirectoryTree(dir_); }

  bool StartGame(platform::ChildProcess& game, const std::string& log_name) {
    return game.Start(GLACIER_EXECUTABLE,
                      {{"SDL_VIDEODRIVER", "dummy"},
                       {"SDL_AUDIODRIVER", "dummy"},
                       {"XDG_RUNTIME_DIR", dir_},
                       {"XDG_CONFIG_HOME", dir_ + "/config"}},
                      dir_, dir_ + "/" + log_name);
  }
  // Reads the whole log afresh on each call. A log that does not exist yet gives an empty string,
  // so the waits can poll from the moment the game is started.
  std::string ReadLog(const std::string& log_name) const {
    std::ifstream in(dir_ + "/" + log_name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string dir_;
};

constexpr int kHangGuardMs = 30000;
using Smoke = GameProcess;
using SecondInstance = GameProcess;

}  // namespace

TEST_F(Smoke, TicksAndShutsDownInOrderOnTerminate) {
  platform::ChildProcess game;
  ASSERT_TRUE(StartGame(game, "game.log"));
  // Termination is asked for only after a tick, so the shutdown steps below follow a game that was
  // really running.
  ASSERT_TRUE(WaitFor([&] { return ReadLog("game.log").find("first tick") != std::string::npos; },
                      std::chrono::milliseconds(kHangGuardMs)))
      << ReadLog("game.log");
  game.Terminate();
  const std::optional<int> status = game.WaitExit(kHangGuardMs);
  ASSERT_TRUE(status.has_value()) << "the game did not end";
  EXPECT_EQ(*status, 0) << ReadLog("game.log");
  const std::string log = ReadLog("game.log");
  // Started from a folder of its own, the game records the data root beside it.
  const size_t root_at = log.find("Data root: ");
  ASSERT_NE(root_at, std::string::npos) << log;
  // 11 is the length of "Data root: ". With the label at 100 and the line end at 120, this takes 9
  // characters from 111.
  const std::string root = log.substr(root_at + 11, log.find('\n', root_at) - root_at - 11);
  std::error_code ec;
  // Compares the directories themselves, not their spelling; with the error code, a missing path
  // gives false instead of an exception.
  EXPECT_TRUE(std::filesystem::equivalent(root, GLACIER_DATA_DIR, ec)) << root;
  // The log says what happened: no "saved" after the settings were not saved.
  EXPECT_EQ(log.find("Settings not saved") != std::string::npos,
            log.find("Shutdown step 7: settings not saved") != std::string::npos)
      << log;
  size_t at = log.find("first tick");
  for (int step = 1; step <= 14; ++step) {
    // Each search starts at the previous match, so a step logged out of order is not found. The
    // colon keeps step 1 from matching step 10.
    at = log.find("Shutdown step " + std::to_string(step) + ":", at);
    ASSERT_NE(at, std::string::npos) << "step " << step << "\n" << log;
  }
}

TEST_F(SecondInstance, RaisesTheFirstAndExits) {
  platform::ChildProcess first;
  ASSERT_TRUE(StartGame(first, "first.log"));
  ASSERT_TRUE(WaitFor([&] { return ReadLog("first.log").find("first tick") != std::string::npos; },
                      std::chrono::milliseconds(kHangGuardMs)));
  platform::ChildProcess second;
  ASSERT_TRUE(StartGame(second, "second.log"));
  // Nothing terminates the second game: it has to end by itself within the limit.
  const std::optional<int> second_status = second.WaitExit(kHangGuardMs);
  ASSERT_TRUE(second_status.has_value());
  EXPECT_EQ(*second_status, 0) << ReadLog("second.log");
  EXPECT_EQ(ReadLog("second.log").find("first tick"), std::string::npos);
  EXPECT_NE(ReadLog("second.log").find("already running"), std::string::npos) << ReadLog("second.log");
  // The first game may log the request after the second has exited, hence the wait. A failure here
  // is not fatal, so the first game is still terminated and its exit checked.
  EXPECT_TRUE(WaitFor([&] { return ReadLog("first.log").find("Raise request") != std::string::npos; },
                      std::chrono::milliseconds(kHangGuardMs)));
  first.Terminate();
  const std::optional<int> first_status = first.WaitExit(kHangGuardMs);
  ASSERT_TRUE(first_status.has_value());
  EXPECT_EQ(*first_status, 0) << ReadLog("first.log");
}

TEST_F(Smoke, RunsRealFramesWithTheCoreTicking) {
  platform::ChildProcess game;
  ASSERT_TRUE(StartGame(game, "frames.log"));
  ASSERT_TRUE(WaitFor([&] { return ReadLog("frames.log").find("first tick") != std::string::npos; },
                      std::chrono::milliseconds(kHangGuardMs)));
  game.Terminate();
  ASSERT_TRUE(game.WaitExit(kHangGuardMs).has_value());
  const std::string log = ReadLog("frames.log");
  const size_t at = log.find("TaskMan: ");
  ASSERT_NE(at, std::string::npos) << log;
  unsigned frames = 0, ticks = 0;
  // A result of 2 means both numbers were read; otherwise the zeros set above would be judged as
  // counts.
  ASSERT_EQ(std::sscanf(log.c_str() + at, "TaskMan: %u frames run, core ticks %u", &frames, &ticks), 2) << log;
  EXPECT_GE(frames, 1u);
  // The 16 ms sound timer only counts while the window is active, which a
  // headless window may never report.
  EXPECT_GE(ticks, 1u);
}

}  // namespace app
