// The network screens as a player plays them, run by fe_play over the built data, this
// machine hosting on the loopback (every port on 127.0.0.1, chosen by the system): with
// the keyboard alone, a gamepad alone and the mouse alone every expectation of the
// scripts holds, and each shot matches its reference picture.
#include <gtest/gtest.h>

#include <string>

#include "support/golden_shots.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace frontend_test {
namespace {

class Screens : public ::testing::Test {
 protected:
  void Play(const std::string& script) {
    std::string out;
    const std::string command = std::string(FE_PLAY_EXECUTABLE) + " --script " + GLACIER_TEST_SOURCE_DIR +
                                "/scripts/" + script + " --shots " + scratch.str() +
                                " --ppm --net-bind 127.0.0.1 --host-name TESTHOST";
    ASSERT_EQ(support::RunProgram(command, &out), 0) << out;
  }

  support::ScratchDir scratch;
};

TEST_F(Screens, NetworkKeysAlone) {
  Play("network_keys.txt");
  for (const char* name : {"network", "net_join", "net_host", "net_lobby", "net_sides"}) CheckShot(scratch.path(), name);
}

TEST_F(Screens, NetworkGamepadAlone) {
  Play("network_pad.txt");
  for (const char* name : {"network_pad", "net_sides_pad"}) CheckShot(scratch.path(), name);
}

TEST_F(Screens, NetworkMouseAlone) { Play("network_mouse.txt"); }

}  // namespace
}  // namespace frontend_test
