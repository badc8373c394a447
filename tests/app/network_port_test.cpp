#include "app/network_port.h"

#include <gtest/gtest.h>

#include "core/play_state.h"
#include "game/match_services.h"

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
  slot->SetRole(2);
  // The match reaches the network game through the adapter; without a role nothing goes out.
  game::NetCommand(14, 'K');
  port.DeleteNetGame();
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(net::GetNetGame(), nullptr);
  EXPECT_EQ(core::CurrentNetRole(), core::NetRole::kNone);
}

}  // namespace
}  // namespace app
