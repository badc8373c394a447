#pragma once
// The fixture of the Screens tests, which play fe_play scripts over the built data (the
// network screens on 127.0.0.1, the pause menu over a computer match) and shoot into the
// test's scratch folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace frontend_test {

class Screens : public ::testing::Test {
 protected:
  // fe_play on a network script, every port on 127.0.0.1; bounded in time whatever happens.
  static std::string Command(const std::string& script, const std::filesystem::path& shots,
                             const std::string& more = "") {
    return "timeout 120 " + std::string(FE_PLAY_EXECUTABLE) + " --script " + GLACIER_TEST_SOURCE_DIR + "/scripts/" +
           script + " --shots " + shots.string() + " --ppm --net-bind 127.0.0.1 --host-name TESTHOST" + more;
  }
  void Play(const std::string& script) {
    std::string out;
    ASSERT_EQ(support::RunProgram(Command(script, scratch.path()), &out), 0) << out;
  }
  // fe_play --pause on a pause menu script.
  void PlayPause(const std::string& script) {
    std::string out;
    const std::string command = std::string(FE_PLAY_EXECUTABLE) + " --pause --script " + GLACIER_TEST_SOURCE_DIR +
                                "/scripts/" + script + " --shots " + scratch.str() + " --ppm";
    ASSERT_EQ(support::RunProgram(command, &out), 0) << out;
  }

  support::ScratchDir scratch;
};

}  // namespace frontend_test
