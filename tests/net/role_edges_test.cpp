// The edges of a session through the real roles over ENet on 127.0.0.1: a machine that
// leaves while a pause holds the match, and joins that the server refuses. Each table
// row plays on machines of its own.
#include <gtest/gtest.h>

#include <string>

#include "net/roles_fixture.h"

namespace net::testing {
namespace {

class RoleEdges : public RolesFixture<EnetTransport> {
 protected:
  // The host and two clients, seated, and the match live.
  void Seat() {
    server_ = &Server(3);
    server_->Local(0, 2, "SRV");
    ASSERT_EQ(server_->game->Start(), 0);
    leaver_ = &Client();
    leaver_->Local(0, 0, "");
    other_ = &Client();
    other_->Local(0, 1, "");
    ASSERT_TRUE(Join(*server_, *leaver_));
    ASSERT_TRUE(Join(*server_, *other_));
    ASSERT_TRUE(RunUntil([&] { return other_->remote(10).IsBound() && other_->remote(11).IsBound(); }));
    server_->game->Command(8, NetCommandArg::None());
    ASSERT_TRUE(RunUntil(
        [&] { return leaver_->client()->state_letter == 'J' && other_->client()->state_letter == 'J'; }));
    for (Machine* m : {server_, leaver_, other_}) {
      m->match.SetMode(0x100);
      m->game->Command(9, NetCommandArg::None());
    }
    ASSERT_TRUE(RunUntil([&] { return server_->match.mode == 0x01; }));
  }
  // A pause asked for by a client, which the server's pause menu then holds.
  void ClientPauses(Machine& client) {
    client.game->Command(17, NetCommandArg::None());
    ASSERT_TRUE(RunUntil([&] { return server_->match.Posted(core::kEvtPause); }));
    server_->match.SetMode(0x08);
    server_->game->Command(17, NetCommandArg::None());
    ASSERT_TRUE(
        RunUntil([&] { return leaver_->match.Posted(core::kEvtPause) && other_->match.Posted(core::kEvtPause); }));
    for (Machine* c : {leaver_, other_}) c->match.SetMode(0x08);
  }

  Machine* server_ = nullptr;
  Machine* leaver_ = nullptr;
  Machine* other_ = nullptr;
};

// Who holds the pause when a client leaves, and how it leaves.
enum class Pauser { kLeaver, kOtherClient, kHost };
enum class Leaving { kGoodbye, kVanish };

TEST_F(RoleEdges, AClientThatLeavesEndsThePauseItHoldsAndNoOther) {
  struct Case {
    const char* name;
    Pauser pauser;
    Leaving leaving;
    bool pause_ends;
  };
  const Case cases[] = {
      {"the pauser says goodbye", Pauser::kLeaver, Leaving::kGoodbye, true},
      {"the pauser vanishes", Pauser::kLeaver, Leaving::kVanish, true},
      {"another client holds the pause", Pauser::kOtherClient, Leaving::kGoodbye, false},
      {"the host holds the pause", Pauser::kHost, Leaving::kGoodbye, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seat();
    if (HasFatalFailure()) return;
    const std::uint32_t leaver_id = leaver_->client()->link().local_player_id();
    switch (c.pauser) {
      case Pauser::kLeaver:
        ClientPauses(*leaver_);
        EXPECT_EQ(server_->server()->pause_owner(), leaver_id);
        break;
      case Pauser::kOtherClient:
        ClientPauses(*other_);
        break;
      case Pauser::kHost:
        server_->match.pause_controller = 2;
        server_->match.SetMode(0x08);
        server_->game->Command(17, NetCommandArg::None());
        ASSERT_TRUE(RunUntil([&] { return leaver_->match.Posted(core::kEvtPause); }));
        EXPECT_EQ(server_->server()->pause_owner(), 0u);
        break;
    }
    if (HasFatalFailure()) return;
    const std::string leaver_name = server_->remote(10).name;
    if (c.leaving == Leaving::kGoodbye) {
      leaver_->game->Stop();
    } else {
      // Without a goodbye only the server's time-out tells (made short here: a hang
      // guard waits for it, nothing is timed).
      server_->server()->link().transport()->SetPeerTimeout(2000);
      leaver_->client()->link().Vanish();
    }
    ASSERT_TRUE(RunUntil([&] { return !server_->remote(10).IsBound(); }));
    // The host's player is told who left.
    ASSERT_FALSE(server_->match.notices.empty());
    EXPECT_EQ(server_->match.notices[0].first, NetNotice::kPeerLeft);
    EXPECT_EQ(server_->match.notices[0].second, leaver_name);

    if (c.pause_ends) {
      // Nobody else could end the pause: it ends, the menu closes and the others go on.
      EXPECT_EQ(server_->match.mode, 0x01u);
      EXPECT_TRUE(server_->match.Posted(core::kEvtResume));
      EXPECT_EQ(server_->server()->pause_owner(), 0u);
      ASSERT_TRUE(RunUntil([&] { return other_->match.Posted(core::kEvtResume); }));
      EXPECT_EQ(other_->match.mode, 0x01u);
    } else {
      for (int tick = 0; tick < 20; ++tick) TickAll();
      EXPECT_EQ(server_->match.mode, 0x08u);
      EXPECT_FALSE(server_->match.Posted(core::kEvtResume));
      EXPECT_FALSE(other_->match.Posted(core::kEvtResume));
    }
    ClearMachines();
  }
}

// A join the server refuses: the refused machine learns why before the goodbye, its
// player is told, it goes back to the join screen, and the server keeps no trace.
TEST_F(RoleEdges, ARefusedMachineIsToldWhyAndGoesBackToTheJoinScreen) {
  struct Case {
    const char* name;
    bool other_version;
    bool host_full;  // the host's own player fills the session
    NetNotice told;
  };
  const Case cases[] = {
      {"another version", true, false, NetNotice::kJoinWrongVersion},
      {"a full session", false, true, NetNotice::kJoinFull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine& server = Server(c.host_full ? 1 : 3);
    server.Local(0, 2, "SRV");
    ASSERT_EQ(server.game->Start(), 0);
    Machine& client = Client();
    client.Local(0, 0, "");
    // The client's link is made as its role starts.
    LinkOptions options = RawPeer::DefaultOptions();
    if (c.other_version) options.version = static_cast<std::uint16_t>(kProtocolVersion + 1);
    const LinkOptions previous = SetDefaultLinkOptions(options);
    client.game->Start();
    SetDefaultLinkOptions(previous);
    client.game->Command(13, NetCommandArg::Value(1));

    SessionEntry entry;
    entry.host = platform::kLoopbackHost;
    entry.port = server.server()->link().GameAddress().port;
    client.game->Command(0, NetCommandArg::Session(&entry));
    ASSERT_TRUE(RunUntil([&] { return !client.match.notices.empty(); }));
    EXPECT_EQ(client.match.notices[0].first, c.told);
    ASSERT_TRUE(RunUntil([&] { return client.game->role() == 0 || client.game->role() == 3; }));
    EXPECT_EQ(client.match.IntVariable(NetFrontEnd::kScreenRequest), NetClient::kJoinScreen);
    // The refused peer took in its refusal and said goodbye: the server waits for nobody.
    ASSERT_TRUE(RunUntil([&] { return server.server()->link().refused_pending() == 0; }));
    EXPECT_EQ(server.manager.bound_remote_count(), 1u);
    ClearMachines();
  }
}

// Both machines' first keyboard players are "KP1": the server renames the one that
// joins, and both machines show the same, different names.
TEST_F(RoleEdges, PlayersOfTwoMachinesCanBeToldApart) {
  Machine& server = Server(3);
  server.Local(0, 2, "KP1");
  ASSERT_EQ(server.game->Start(), 0);
  Machine& client = Client();
  client.Local(0, 0, "");
  ASSERT_STREQ(client.manager.Get(0)->name, "KP1");
  ASSERT_TRUE(Join(server, client));
  ASSERT_TRUE(RunUntil([&] { return client.remote(9).IsBound() && client.remote(10).IsBound(); }));
  EXPECT_STREQ(server.remote(9).name, "KP1");
  EXPECT_STRNE(server.remote(10).name, "KP1");
  EXPECT_STREQ(client.remote(10).name, server.remote(10).name);
  EXPECT_STREQ(client.remote(9).name, "KP1");
}

// Another program's join, at the link: the refusal says so.
TEST_F(RoleEdges, AJoinFromAnotherApplicationIsRefusedWithThatReason) {
  Machine& server = Server(3);
  server.Local(0, 2, "SRV");
  ASSERT_EQ(server.game->Start(), 0);
  RawPeer& peer = Raw();
  constexpr Guid kOtherApplication = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  peer.link.Init(&kOtherApplication);
  EXPECT_FALSE(JoinSession(server, peer));
  ASSERT_TRUE(peer.link.refusal().has_value());
  EXPECT_EQ(*peer.link.refusal(), RefusalReason::kWrongApplication);
}

}  // namespace
}  // namespace net::testing
