/*
 * Checks that the port creating the network game also connects it to the rest of the program. Each
 * test hands the port a slot pointer, which CreateNetGame fills and DeleteNetGame sets back to
 * null. In between, the current role, the global game pointer and the default ports of a new link
 * follow that game.
 */
#include "app/network_port.h"

#include <gtest/gtest.h>

#include "core/play_state.h"
#include "game/match_services.h"
#include "net/direct_play_link.h"

namespace app {
namespace {

TEST(NetworkPort, TheShellsNetworkGameAnswersTheRoleEverywhere) {
  net::NetGame* slot = nullptr;
  NetworkShellPort port(&slot);
  EXPECT_EQ(core::CurrentNetRole(), core::NetRole::kNone);
  port.CreateNetGame();
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(net::GetNetGame(), slot);
  for (std::uint8_t role : {1, 2, 3, 4, 0}) {
    slot->SetRole(role);
    EXPECT_EQ(core::CurrentNetRole(), static_cast<core::NetRole>(role));  // scheduler, input, game, league
  }
  // The loop ended on role 0, so a role is set again before the command is sent.
  slot->SetRole(2);
  // The match reaches the network game through the adapter; without a role nothing goes out.
  game::NetCommand(14, 'K');
  port.DeleteNetGame();
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(net::GetNetGame(), nullptr);
  EXPECT_EQ(core::CurrentNetRole(), core::NetRole::kNone);
}

TEST(NetworkPort, HostedPortsComeFromGameColonFinderAndOtherTextIsRefused) {
  struct Case {
    const char* text;
    bool valid;
    std::uint16_t game, finder;
  };
  // Ports are 16 bits wide: 65535 is the largest accepted and 65536 is refused. Both numbers must
  // be present, with no sign, space or trailing text.
  for (const Case& c : {Case{"0:0", true, 0, 0}, Case{"40000:40001", true, 40000, 40001},
                        Case{"65535:1", true, 65535, 1}, Case{"65536:1", false, 0, 0}, Case{"28760", false, 0, 0},
                        Case{":28761", false, 0, 0}, Case{"1:", false, 0, 0}, Case{"-1:2", false, 0, 0},
                        Case{"1:2x", false, 0, 0}, Case{"1 :2", false, 0, 0}, Case{"", false, 0, 0}}) {
    const std::optional<NetPorts> ports = ParseNetPorts(c.text);
    ASSERT_EQ(ports.has_value(), c.valid) << c.text;
    if (ports) {
      EXPECT_EQ(ports->game, c.game) << c.text;
      EXPECT_EQ(ports->finder, c.finder) << c.text;
    }
  }
}

TEST(NetworkPort, ChosenPortsHoldWhileTheNetworkGameLivesAndTheUsualOnesComeBack) {
  // One text parses and one does not; the refused one must leave the default ports in force.
  for (const char* text : {"0:0", "not ports"}) {
    net::NetGame* slot = nullptr;
    NetworkShellPort port(&slot, text);
    port.CreateNetGame();
    const bool chosen = ParseNetPorts(text).has_value();
    {
      // A link made while the game lives takes the chosen ports, here 0 and 0.
      net::DirectPlayLink link;
      EXPECT_EQ(link.options().game_port, chosen ? 0 : net::kDefaultGamePort) << text;
      EXPECT_EQ(link.options().finder_port, chosen ? 0 : net::kDefaultFinderPort) << text;
    }
    port.DeleteNetGame();
    net::DirectPlayLink after;
    EXPECT_EQ(after.options().game_port, net::kDefaultGamePort) << text;
    EXPECT_EQ(after.options().finder_port, net::kDefaultFinderPort) << text;
  }
}

}  // namespace
}  // namespace app
