// The network screens as a player plays them, run by fe_play over the built data, every
// port on 127.0.0.1 and chosen by the system: with the keyboard alone, a gamepad alone
// and the mouse alone (this machine hosting) every expectation of the scripts holds and
// each shot matches its reference picture; two runs play one session.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "screens_fixture.h"
#include "support/golden_shots.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace frontend_test {
namespace {

TEST_F(Screens, NetworkKeysAlone) {
  Play("network_keys.txt");
  for (const char* name : {"network", "net_join", "net_host", "net_lobby", "net_sides"}) CheckShot(scratch.path(), name);
}

TEST_F(Screens, NetworkGamepadAlone) {
  Play("network_pad.txt");
  for (const char* name : {"network_pad", "net_join_pad", "net_host_pad", "net_lobby_pad", "net_sides_pad"})
    CheckShot(scratch.path(), name);
}

TEST_F(Screens, NetworkMouseAlone) {
  Play("network_mouse.txt");
  for (const char* name : {"net_join_mouse", "net_host_mouse", "net_lobby_mouse"}) CheckShot(scratch.path(), name);
}

// Two runs play one session on the loopback: the host opens "TESTHOST" with one player;
// the other, by direct address, sees it with one of ten players and joins; both reach
// the lobby, the joiner's chat line shows on both, its side reaches the host's roster,
// and the host's start asks both for the match. Each run ends by itself: every wait of
// the scripts is bounded.
TEST_F(Screens, NetworkTwoMachinesPlayOneSession) {
  const std::filesystem::path sync = scratch / "sync";
  std::filesystem::create_directories(sync);
  std::filesystem::create_directories(scratch / "host");
  std::filesystem::create_directories(scratch / "join");
  std::string host_out, join_out;
  int host_status = -1;
  std::thread host([&] {
    host_status = support::RunProgram(
        Command("network_two_host.txt", scratch / "host", " --sync-dir " + sync.string()), &host_out);
  });
  const int join_status = support::RunProgram(
      Command("network_two_join.txt", scratch / "join", " --sync-dir " + sync.string()), &join_out);
  host.join();
  EXPECT_EQ(host_status, 0) << host_out;
  EXPECT_EQ(join_status, 0) << join_out;
}

}  // namespace
}  // namespace frontend_test
