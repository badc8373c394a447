// The server and client roles through their real path: NetGame, the roles, the
// session link and a transport, with a fake match on each machine.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/snapshot_table.h"
#include "net/roles_fixture.h"

namespace net::testing {
namespace {

// The up button's bit in a remote's button_word; the tests mask with it so that other buttons held
// at the same time do not matter.
constexpr std::uint32_t kUpBit = 1u << input::kButtonUp;

class ServerRole : public RolesFixture<MemoryTransport> {};
class ClientRole : public RolesFixture<MemoryTransport> {};

TEST_F(ServerRole, CapacityCountsEveryPlayerAndAFullJoinBindsNothing) {
  // Four is the whole match, the server's own player included: that one takes remote 9 and leaves
  // three places, 10 to 12.
  Machine& server = Server(4);
  server.Local(0, 2, "SRV");
  ASSERT_EQ(server.game->Start(), 0);
  EXPECT_EQ(server.server()->link().UserWord(4), 4u);
  RawPeer& three = Raw();
  // One peer asks for three players in a single request, so 1 + 3 = 4 fills the match exactly.
  // Word 3, checked below, then equals the capacity in word 4.
  ASSERT_TRUE(JoinRaw(server, three, JoinRequest({0, 1, 3})));
  EXPECT_EQ(three.Count(NetMessageType::kJoinAccept), 1);
  for (std::uint32_t n : {10u, 11u, 12u}) EXPECT_TRUE(server.remote(n).IsBound()) << n;
  EXPECT_EQ(server.server()->link().UserWord(3), 4u);

  RawPeer& one = Raw();
  // A fifth player, 4 + 1 > 4. JoinRaw is true here although the join is refused, so its result
  // says nothing about acceptance; the message counts do.
  ASSERT_TRUE(JoinRaw(server, one, JoinRequest({0})));
  EXPECT_EQ(one.Count(NetMessageType::kJoinRefuse), 1);
  EXPECT_EQ(one.Count(NetMessageType::kJoinAccept), 0);
  EXPECT_EQ(server.manager.bound_remote_count(), 4u);
}

TEST_F(ServerRole, AnEntryThatCannotBeBoundRefusesTheJoinAndFreesTheEntriesBound) {
  Machine& server = Server(3);
  server.Local(0, 2, "SRV");
  ASSERT_EQ(server.game->Start(), 0);
  // Remote 10 is taken without being counted, so the count lets two more in while
  // only one remote is free.
  server.manager.AssignRemote(77, 10, 19, 0);
  // By count the two players fit, 1 + 2 = 3. Remote 9 is the server's and 10 is taken, so the
  // first player gets 11 and the second finds nothing. The refusal must then undo 11 as well, or a
  // player nobody controls would stay in the match.
  RawPeer& peer = Raw();
  ASSERT_TRUE(JoinRaw(server, peer, JoinRequest({0, 1})));
  EXPECT_EQ(peer.Count(NetMessageType::kJoinRefuse), 1);
  EXPECT_FALSE(server.remote(11).IsBound());
  EXPECT_FALSE(server.remote(12).IsBound());
  // Only the server's player is counted: the remote taken by hand never was, and the one bound for
  // the refused join is given back.
  EXPECT_EQ(server.manager.bound_remote_count(), 1u);
}

TEST_F(ServerRole, LocalSlotsNamingNoControllerAreLeftOut) {
  Machine& server = Server(4);
  // Device 19 names no controller. The entry uses up no remote, so the player in slot 1 still gets
  // remote 9, the first one.
  server.Local(0, 19, "BAD");
  server.Local(1, 2, "SRV");
  ASSERT_EQ(server.game->Start(), 0);
  EXPECT_EQ(server.manager.bound_remote_count(), 1u);
  EXPECT_EQ(server.remote(9).device, 2u);
  EXPECT_STREQ(server.remote(9).name, "SRV");
}

// Six a side: the asking slot is not counted among its side, for a server player and
// for a client's alike.
TEST_F(ServerRole, ASideHoldsSixAndTheAskingSlotIsNotCountedTwice) {
  Machine& server = Server(10);
  server.Local(0, 2, "SRV");
  ASSERT_EQ(server.game->Start(), 0);
  RawPeer& peer = Raw();
  ASSERT_TRUE(JoinRaw(server, peer, JoinRequest({0})));  // remote 10
  // A reference, so the writes below change the setup the server reads. Slot n - 9 belongs to
  // remote n: slot 0 to the server's player on 9, slot 1 to the client on 10.
  auto& slots = server.setup.controller_slots;
  for (int i = 3; i < 8; ++i) slots[i].team_side = core::kSideAway;  // five others away
  // The front end set the side byte before asking: the sixth away is allowed.
  slots[0].team_side = core::kSideAway;
  // The remote goes in the high 16 bits and the side code in the low ones; code 0 asks for away
  // and 2 for home. Away holds six with the asker and five without, so counting the asker would
  // wrongly find the side full.
  server.game->Command(3, NetCommandArg::Value((9u << 16) | 0));
  EXPECT_EQ(server.side_of(9), core::kSideAway);
  // The same for a client already marked away.
  slots[0].team_side = core::kSideNone;
  // Slot 0 was cleared first, so there are again five others away and the client's own mark is the
  // sixth.
  slots[1].team_side = core::kSideAway;
  NetMessage ask;
  ask.type = NetMessageType::kChooseSide;
  ask.remote = 10;
  ask.side_code = 0;
  // The peer has been sent messages since it joined, so the wait is for one roster more than now,
  // not for the first.
  const int rosters = peer.Count(NetMessageType::kRoster);
  peer.Send(ask);
  ASSERT_TRUE(RunUntil([&] {
    peer.Frame();
    return peer.Count(NetMessageType::kRoster) > rosters;
  }));
  EXPECT_EQ(peer.Count(NetMessageType::kSideRefused), 0);
  EXPECT_EQ(server.side_of(10), core::kSideAway);

  // Six others away: the server's player is put out, the client is told no.
  slots[1].team_side = core::kSideNone;
  // Slots 3 to 8 now make six others away. Slots 0 and 1 are both clear, so neither asker adds to
  // the count.
  slots[8].team_side = core::kSideAway;
  server.game->Command(3, NetCommandArg::Value((9u << 16) | 0));
  EXPECT_EQ(server.side_of(9), core::kSideNone);
  peer.Send(ask);
  ASSERT_TRUE(RunUntil([&] {
    peer.Frame();
    return peer.Count(NetMessageType::kSideRefused) == 1;
  }));
  // A refusal leaves the client's slot as it was before the request, which is no side.
  EXPECT_EQ(server.side_of(10), core::kSideNone);
  ask.side_code = 2;  // home has room
  peer.Send(ask);
  // The same client is accepted at once for the other side, so a refusal does not block later
  // requests.
  ASSERT_TRUE(RunUntil([&] { return server.side_of(10) == core::kSideHome; }));
}

TEST_F(ServerRole, ASilentClientDelaysTheStartTo3501TicksAndHearsTheStartFromTick151) {
  Machine& server = Server(2);
  server.Local(0, 2, "SRV");
  ASSERT_EQ(server.game->Start(), 0);
  RawPeer& peer = Raw();
  ASSERT_TRUE(JoinRaw(server, peer, JoinRequest({0})));
  // Mode 0x100 is the loading; command 9 then reports this machine ready. The raw peer never sends
  // its own ready message, so the server has to wait its delay out.
  server.match.SetMode(0x100);
  server.game->Command(9, NetCommandArg::None());
  int started_at = 0;
  std::vector<int> starts_by_tick;
  // The limit lies above the expected 3501, so a server that never starts ends the loop with
  // started_at at 0 and fails the check instead of hanging.
  for (int tick = 1; tick <= 3600 && started_at == 0; ++tick) {
    server.Tick();
    if (server.match.Posted(core::kEvtLocalMatchStarts)) started_at = tick;
    // The peer's list of messages only grows, so the size before its frame marks where this tick's
    // messages begin.
    const std::size_t before = peer.got.size();
    peer.Frame();
    for (std::size_t i = before; i < peer.got.size(); ++i) {
      if (peer.got[i][0] == static_cast<std::uint8_t>(NetMessageType::kStartMatch)) starts_by_tick.push_back(tick);
    }
  }
  EXPECT_EQ(started_at, 3501);
  ASSERT_FALSE(starts_by_tick.empty());
  EXPECT_EQ(starts_by_tick.front(), 151);
  // One start message a tick from 151 through 3500 gives 3500 - 150 = 3350. In tick 3501 the
  // server starts by itself and sends no more of them.
  EXPECT_EQ(starts_by_tick.size(), 3350u);
  EXPECT_EQ(server.server()->state_letter, 'K');
  // The ready bit belongs to one start only, so the server's own remote has lost it once the match
  // runs.
  EXPECT_EQ(server.remote(9).binding_flags & NetServer::kReadyBit, 0u);
}

TEST_F(ServerRole, FramesGoOutOnlyInTheLiveGameInStateK) {
  Machine& server = Server(2);
  server.Local(0, 2, "SRV");
  ASSERT_EQ(server.game->Start(), 0);
  RawPeer& peer = Raw();
  ASSERT_TRUE(JoinRaw(server, peer, JoinRequest({0})));
  struct Row {
    std::uint32_t mode;
    std::uint8_t letter;
    bool sent;
  };
  // The first row meets both conditions, and the other two break one each: 0x08 is the pause menu,
  // and 'J' is a state other than the running one.
  for (const Row row : {Row{0x01, 'K', true}, Row{0x08, 'K', false}, Row{0x01, 'J', false}}) {
    server.match.SetMode(row.mode);
    server.server()->state_letter = row.letter;
    // The counter is never reset between rows, so the check is on the difference.
    const std::uint32_t before = server.server()->frames_sent();
    // A new frame is ready to go in all three rows, so a row that sends nothing was stopped by its
    // mode or letter and not by a lack of frames.
    server.match.replay.CaptureFrame(nullptr, 10, 4096);
    server.Tick();
    EXPECT_EQ(server.server()->frames_sent() - before, row.sent ? 1u : 0u) << row.mode << " " << row.letter;
  }
}

TEST_F(ClientRole, TwoLocalPlayersGetRemotesNineAndTenNamedAfterTheirControllers) {
  // The server has no player of its own here, so remote 9 is free and the client's two players
  // take 9 and 10.
  Machine& server = Server(4);
  ASSERT_EQ(server.game->Start(), 0);
  Machine& client = Client();
  client.Local(0, 0, "");
  client.Local(1, 19, "");  // names no controller: left out
  client.Local(2, 1, "");
  ASSERT_TRUE(Join(server, client));
  // Join coming back does not promise that the client knows its remotes yet, so the test waits for
  // the last one expected.
  ASSERT_TRUE(RunUntil([&] { return client.remote(10).IsBound(); }));
  for (std::uint32_t n : {9u, 10u}) {
    const input::RemoteController& remote = client.remote(n);
    EXPECT_TRUE(remote.local) << n;
    // Slot 2 holds device 1 and lands on remote 10, because the slot left out in between takes no
    // number. Hence device = remote - 9: 9 has device 0 and 10 has device 1.
    EXPECT_EQ(remote.device, n - 9) << n;
    EXPECT_EQ(std::string(remote.name), std::string(client.manager.Get(static_cast<int>(n - 9))->name)) << n;
    EXPECT_EQ(std::string(server.remote(n).name), std::string(remote.name)) << n;
  }
  EXPECT_FALSE(client.remote(11).IsBound());
  EXPECT_EQ(server.manager.bound_remote_count(), 2u);
}

TEST_F(ClientRole, AJoinThatNeverCompletesKeepsTickingAndEndsLikeARefusal) {
  LinkOptions options = RawPeer::DefaultOptions();
  options.join_timeout_ms = 300;
  // The short timeout is set before either machine is made. The defaults are shared beyond this
  // test, so the last line puts the saved ones back.
  const LinkOptions saved = SetDefaultLinkOptions(options);
  Machine& server = Server(4);
  ASSERT_EQ(server.game->Start(), 0);
  // With the server's transport held, the client's join gets no answer and can only run into its
  // timeout.
  transport_.net.Hold(*server.server()->link().transport(), true);
  Machine& client = Client();
  client.Local(0, 0, "");
  ASSERT_EQ(client.game->Start(), 0);
  // The entry is filled by hand because the fixture's Join is for joins that succeed.
  SessionEntry entry;
  entry.host = platform::kLoopbackHost;
  entry.port = server.server()->link().GameAddress().port;
  client.game->Command(13, NetCommandArg::Value(1));
  // The command returns at once with "connecting"; the outcome appears in later ticks.
  EXPECT_EQ(client.game->Command(0, NetCommandArg::Session(&entry)), kDpErrConnecting);
  int ticks = 0;
  EXPECT_TRUE(RunUntil([&] {
    ++ticks;
    // Role 2 is the client role. Losing it is how the end of the attempt shows, and role_object()
    // must then be null too.
    return client.game->role() != 2;
  }));
  EXPECT_GT(ticks, 1);  // the join never held up a tick
  // Back to the join screen, the player told the host did not answer.
  EXPECT_EQ(client.match.IntVariable(NetFrontEnd::kScreenRequest), NetClient::kJoinScreen);
  ASSERT_EQ(client.match.notices.size(), 1u);
  EXPECT_EQ(client.match.notices[0].first, NetNotice::kJoinFailed);
  EXPECT_EQ(client.game->role_object(), nullptr);
  // Released before the test ends, so that the hold does not outlast the check it was made for.
  transport_.net.Hold(*server.server()->link().transport(), false);
  SetDefaultLinkOptions(saved);
}

// A server and one joined, ready client in the live game.
class ClientRoleFrames : public RolesFixture<MemoryTransport> {
 protected:
  void SetUp() override {
    RolesFixture::SetUp();
    server_ = &Server(2);
    server_->Local(0, 2, "SRV");
    ASSERT_EQ(server_->game->Start(), 0);
    client_ = &Client();
    client_->Local(0, 0, "");
    ASSERT_TRUE(Join(*server_, *client_));
    // Both machines must be in the loading before they report ready with command 9.
    for (Machine* m : {server_, client_}) m->match.SetMode(0x100);
    server_->game->Command(9, NetCommandArg::None());
    client_->game->Command(9, NetCommandArg::None());
    // Only the server is waited for. The client stays in the loading until the first frame reaches
    // it, which the tests below rely on.
    ASSERT_TRUE(RunUntil([&] { return server_->match.mode == 0x01; }));
  }
  // The server captures and sends one frame stamped with its clock.
  void ServerFrame(std::int32_t clock) {
    server_->match.clock = clock;
    server_->match.replay.CaptureFrame(nullptr, 1, clock);
    server_->server()->SendFrame();
  }
  // Takes the running total of frames received since the join, not the number of new ones.
  bool ClientHears(std::uint32_t frames) {
    return RunUntil([&] { return client_->client()->frames_received() >= frames; });
  }
  Machine* server_ = nullptr;
  Machine* client_ = nullptr;
};

TEST_F(ClientRoleFrames, TheFirstFrameEndsTheLoadingUnshownThenFramesAreShownAndAnsweredOncePerTick) {
  ServerFrame(1000 << 16);
  ASSERT_TRUE(ClientHears(1));
  EXPECT_EQ(client_->match.mode, 0x02u);
  EXPECT_EQ(client_->match.clock, FakeMatch::kPeriodTime);  // not shown
  // The first frame also takes back the ready bit the client set at the end of its loading.
  EXPECT_EQ(client_->remote(9).binding_flags & NetClient::kReadyBit, 0u);

  // Two frames in one tick: both taken, one answer.
  server_->match.goals[0] = 0x83;  // the top bit is not the goals'
  ServerFrame(990 << 16);
  ServerFrame(980 << 16);
  // Read after both frames have left but before the client ticks, so the difference counts just
  // its answers to them.
  const std::uint32_t sent = client_->client()->frames_sent();
  // Only the client is ticked, as both frames are already under way.
  ASSERT_TRUE(support::WaitFor([&] {
    client_->Tick();
    return client_->client()->frames_received() >= 3;
  }));
  EXPECT_EQ(client_->client()->frames_sent(), sent + 1);
  // Three frames were received and the first was not shown, so two count as shown, even though
  // both came in one tick.
  EXPECT_EQ(client_->client()->frames_shown(), 2u);
  EXPECT_EQ(client_->match.clock, 980 << 16);
  // 0x83 & 0x7F = 3: the client must drop the top bit before it shows the goals.
  EXPECT_EQ(client_->match.goals[0], 3u);

  // An older frame than the one shown is counted, not shown.
  ServerFrame(985 << 16);
  ASSERT_TRUE(ClientHears(4));
  EXPECT_EQ(client_->match.clock, 980 << 16);
  EXPECT_EQ(client_->client()->frames_shown(), 2u);
}

// The server's frames carry two skaters: the client's table, on which its own match
// claimed only the puck (no skate-out there), shows them from the first frame shown until
// the client leaves or loses the server.
class ClientRoleFramesWithPlayers : public ClientRoleFrames {
 protected:
  void SetUp() override {
    ClientRoleFrames::SetUp();
    // The two claims fill slots 0 and 1 in this order; the checks on slot 0's position and slot
    // 1's type code depend on it.
    server_table_.ClaimPlayerSlot(0x40);
    server_table_.ClaimPlayerSlot(0x8040);
    server_table_.ClaimPuckSlot(3);
    client_table_.ClaimPuckSlot(3);
    // The client's match shows its players in whichever table is installed. With the server's
    // table there, the later checks would look at the wrong one.
    ASSERT_EQ(game::GetSnapshotSlots(), &client_table_);
    for (std::uint32_t frame = 1; frame <= 3; ++frame) {
      server_table_.GetSlot(0)->x = static_cast<std::int32_t>(64 * frame);
      // The clock falls from 999 to 997 as the frame number rises, so no frame is dropped as older
      // than the one on show.
      server_->match.replay.CaptureFrame(&server_table_, frame, (1000 - frame) << 16);
      server_->server()->SendFrame();
      ASSERT_TRUE(ClientHears(frame));
    }
    // Of the three frames the first only ends the loading. Slot 0 then stands where frame 3 put
    // it, at 3 * 64 = 192.
    ASSERT_EQ(client_->client()->frames_shown(), 2u);
    EXPECT_TRUE(client_table_.IsPresent(0));
    EXPECT_TRUE(client_table_.IsPresent(1));
    EXPECT_EQ(client_table_.GetSlot(0)->x, 3 * 64);
    EXPECT_EQ(client_table_.type_code(1), 0x8040u);
  }
  // The puck must stay: the client's own match claimed that slot, so releasing all the slots
  // instead of the players' alone would break it.
  void ExpectPlayersReleased() {
    EXPECT_FALSE(client_table_.IsPresent(0));
    EXPECT_FALSE(client_table_.IsPresent(1));
    EXPECT_TRUE(client_table_.IsPresent(game::kPuckSnapshotSlot));
  }
  // Must stay declared above client_table_. Members are constructed in this order and the table
  // made last is the installed one; swapping them fails the assertion in SetUp.
  game::SnapshotTable server_table_;
  game::SnapshotTable client_table_;  // made last: the installed table
};

TEST_F(ClientRoleFramesWithPlayers, TheClientLeavingReleasesThePlayers) {
  client_->game->Stop();
  ExpectPlayersReleased();
}

TEST_F(ClientRoleFramesWithPlayers, TheServerGoingReleasesThePlayers) {
  server_->game->Stop();
  // The client learns of the loss through the link, so its table can be checked only once its
  // match has reached phase 5.
  ASSERT_TRUE(RunUntil([&] { return client_->match.phase == 5; }));
  ExpectPlayersReleased();
}

TEST_F(ClientRoleFrames, ChatFromItselfIsNotAddedTwiceAndOnlyLetter64ShowsItsScreen) {
  client_->game->Command(30, NetCommandArg::Chat(ChatRecord{-1, "hello"}));
  ASSERT_TRUE(
      RunUntil([&] { return std::string(server_->game->chat_line(2).text).find("hello") != std::string::npos; }));
  TickAll();
  TickAll();
  EXPECT_EQ(std::string(client_->game->chat_line(1).text), "");
  server_->game->Command(30, NetCommandArg::Chat(ChatRecord{-1, "from the bench"}));
  ASSERT_TRUE(RunUntil([&] { return client_->game->chat_line(2).sender == 1; }));

  // Forgets earlier screen requests, so the wait below can be met only by one that arrives now.
  client_->match.ints.clear();
  server_->game->Command(14, NetCommandArg::Value('A'));
  server_->game->Command(14, NetCommandArg::Value(64));
  ASSERT_TRUE(RunUntil([&] { return client_->match.IntVariable(NetFrontEnd::kScreenRequest) == 64; }));
}

// A live match: the server's player on remote 9, a client on 10, and Mallory, a raw
// peer, on 11.
class RolesHostile : public RolesFixture<MemoryTransport> {
 protected:
  // What a rejected message must leave alone, in a form that compares with ==.
  struct State {
    std::vector<std::string> bindings;
    std::vector<std::uint8_t> sides;
    std::vector<std::uint32_t> words;
    std::uint8_t phase = 0;
    std::uint8_t pause_controller = 0;
    std::size_t events = 0;
    bool operator==(const State&) const = default;
  };
  State Snapshot(Machine& m) {
    State state;
    // All ten remotes are read, the unbound ones too, so a binding that appears where none was
    // also counts as a change.
    for (std::uint32_t n = 9; n <= 18; ++n) {
      const input::RemoteController& r = m.remote(n);
      state.bindings.push_back(std::to_string(r.IsBound()) + "/" + std::to_string(r.owner_id) + "/" +
                               std::to_string(r.local) + "/" + std::to_string(r.binding_flags));
      state.sides.push_back(m.side_of(n));
      state.words.push_back(r.button_word);
    }
    state.phase = m.match.phase;
    state.pause_controller = m.match.pause_controller;
    // The number of events is enough: a message that wrongly got through and posted one would
    // raise it.
    state.events = m.match.events.size();
    return state;
  }
};

TEST_F(RolesHostile, MessagesAClientMayNotSendChangeNothingAndTheNextGoodOneIsHandled) {
  Machine& server = Server(4);
  server.Local(0, 2, "SRV");
  ASSERT_EQ(server.game->Start(), 0);
  Machine& client = Client();
  client.Local(0, 0, "");
  ASSERT_TRUE(Join(server, client));
  RawPeer& mallory = Raw();
  ASSERT_TRUE(JoinRaw(server, mallory, JoinRequest({1})));
  RawPeer& stranger = Raw();  // in the session, never joined the match
  // JoinSession connects the peer without a join request, so it can send messages but owns no
  // remote.
  ASSERT_TRUE(JoinSession(server, stranger));
  // The server is put straight into the live game without the start exchange. Its player gets a
  // side first, so that a request to move it would show in the snapshot if obeyed.
  server.setup.controller_slots[0].team_side = core::kSideHome;
  server.server()->state_letter = 'K';
  server.match.SetMode(0x01);

  auto message = [](NetMessageType type) {
    NetMessage m;
    m.type = type;
    return m;
  };
  NetMessage buttons_of_10 = message(NetMessageType::kButtons);
  buttons_of_10.count = 1;
  // Remote 10 belongs to the other client. Its word is still 0, so even one of these bits getting
  // through would show.
  buttons_of_10.entries[0] = NetEntry{.remote = 10, .buttons = 0xFFFF};
  NetMessage ready_of_10 = message(NetMessageType::kReady);
  ready_of_10.count = 1;
  ready_of_10.entries[0].remote = 10;
  NetMessage move_server_player = message(NetMessageType::kChooseSide);
  move_server_player.remote = 9;
  move_server_player.side_code = 1;
  NetMessage second_join = JoinRequest({0});
  NetMessage pause = message(NetMessageType::kPause);

  struct Row {
    const char* what;
    bool from_stranger;
    NetMessage message;
  };
  const Row rows[] = {
      {"buttons for another client's remote", false, buttons_of_10},
      {"ready for another client's remote", false, ready_of_10},
      {"moving the server's player", false, move_server_player},
      {"a second join", false, second_join},
      {"a pause from a peer that never joined", true, pause},
      {"a start from a peer that never joined", true, message(NetMessageType::kStartPressed)},
      {"a resume from a peer that never joined", true, message(NetMessageType::kResume)},
  };
  // Raised before use, so the seven rows send 2 to 8. A new value each time means the wait cannot
  // be met by the word the previous row left.
  std::uint32_t good_word = 1;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Taken anew for each row, because the good message at the end of the last one changed remote
    // 11's word.
    const State before = Snapshot(server);
    const std::uint32_t rejected = server.server()->rejected_count();
    (row.from_stranger ? stranger : mallory).Send(row.message);
    // Waiting for the rejected count makes sure the server has handled the message; comparing
    // earlier would pass without testing anything.
    ASSERT_TRUE(RunUntil([&] { return server.server()->rejected_count() > rejected; }));
    EXPECT_EQ(Snapshot(server), before);
    // A bad message must not cost the sender its place: Mallory's next message for its own remote
    // still has to work.
    NetMessage good = message(NetMessageType::kButtons);
    good.count = 1;
    good.entries[0] = NetEntry{.remote = 11, .buttons = ++good_word};
    mallory.Send(good, 0);
    ASSERT_TRUE(RunUntil([&] { return server.remote(11).button_word == good_word; }));
  }

  // A chat line naming another sender goes out under Mallory's own id.
  NetMessage chat = message(NetMessageType::kChat);
  // The sender field is the client's claim. The server must put its own knowledge of the sender
  // there, or one player could speak as another.
  chat.sender = 2;
  chat.text = "ONE: I resign";
  mallory.Send(chat, 0);
  ASSERT_TRUE(RunUntil([&] { return std::string(server.game->chat_line(2).text) == "ONE: I resign"; }));
  EXPECT_NE(server.game->chat_line(2).sender, 2);
  ASSERT_TRUE(RunUntil([&] { return std::string(client.game->chat_line(2).text) == "ONE: I resign"; }));

  // The same message twice is handled twice, harmlessly.
  NetMessage again = message(NetMessageType::kButtons);
  again.count = 1;
  again.entries[0] = NetEntry{.remote = 11, .buttons = 0x42};
  const std::uint32_t states = server.server()->states_received();
  mallory.Send(again, 0);
  mallory.Send(again, 0);
  // Two more states received means that neither copy was dropped or rejected; the word ends as one
  // copy alone would leave it.
  ASSERT_TRUE(RunUntil([&] { return server.server()->states_received() == states + 2; }));
  EXPECT_EQ(server.remote(11).button_word, 0x42u);
  // Still untouched after all the rows, the one with 0xFFFF for this remote included.
  EXPECT_EQ(server.remote(10).button_word, 0u);
}

// Three machines: the server's player on KP3, client 1 on KP1, client 2 on KP2.
template <class Transport>
class Roles : public RolesFixture<Transport> {
 protected:
  using Base = RolesFixture<Transport>;
  void SetUp() override {
    Base::SetUp();
    server_ = &this->Server(3);
    server_->Local(0, 2, "SRV");
    ASSERT_EQ(server_->game->Start(), 0);
    one_ = &this->Client();
    one_->Local(0, 0, "");
    two_ = &this->Client();
    two_->Local(0, 1, "");
    ASSERT_TRUE(this->Join(*server_, *one_));
    ASSERT_TRUE(this->Join(*server_, *two_));
    ASSERT_TRUE(this->RunUntil([&] { return RostersAgree(); }));
    // Remotes 9 and 11 ask for home (2) and 10 for away (0), each from the machine whose player it
    // is. The wait before this makes sure all three know the remotes they name.
    server_->game->Command(3, NetCommandArg::Value((9u << 16) | 2));
    one_->game->Command(3, NetCommandArg::Value((10u << 16) | 0));
    two_->game->Command(3, NetCommandArg::Value((11u << 16) | 2));
    // Agreement alone is not enough: the rosters also agree before any choice has arrived. The
    // named sides show that the choices went all the way round.
    ASSERT_TRUE(this->RunUntil([&] {
      return RostersAgree() && one_->side_of(10) == core::kSideAway && one_->side_of(11) == core::kSideHome &&
             two_->side_of(9) == core::kSideHome;
    }));
  }
  // Compares every machine with the server, whose roster is the one that counts. Remote 12 must be
  // free everywhere, since only three players are in the match.
  bool RostersAgree() {
    for (Machine* m : {server_, one_, two_}) {
      for (std::uint32_t n = 9; n <= 11; ++n) {
        if (!m->remote(n).IsBound() || std::string(m->remote(n).name) != server_->remote(n).name ||
            m->side_of(n) != server_->side_of(n)) {
          return false;
        }
      }
      if (m->remote(12).IsBound()) return false;
    }
    return true;
  }
  // Message 8, the loading, the ready messages; the start comes in the tick in which
  // the last ready arrives.
  void StartMatch() {
    server_->game->Command(8, NetCommandArg::None());
    ASSERT_TRUE(
        this->RunUntil([&] { return one_->client()->state_letter == 'J' && two_->client()->state_letter == 'J'; }));
    // 74 is the code of 'J', the same letter as the state just reached.
    EXPECT_EQ(one_->match.IntVariable(NetFrontEnd::kScreenRequest), 74);
    for (Machine* m : {server_, one_, two_}) {
      m->match.SetMode(0x100);
      m->game->Command(9, NetCommandArg::None());
    }
    ASSERT_TRUE(support::WaitFor([&] {
      // Read before the tick. If client 2's ready was already there, the server should have
      // started in the tick it came in, so not being in mode 0x01 after this tick means it started
      // late.
      const bool arrived_before = server_->remote(11).binding_flags & NetServer::kReadyBit;
      this->TickAll();
      EXPECT_FALSE(arrived_before && server_->match.mode != 0x01);
      return server_->match.mode == 0x01;
    }));
    EXPECT_EQ(server_->server()->state_letter, 'K');
  }
  // One live server frame: its clock runs down a sixteenth of a second and it sends.
  void LiveFrame() {
    // The clock counts 65536 to the second, and 65536 / 16 = 4096. Here the frame is sent by the
    // server's own tick, so its mode and state letter decide whether it goes.
    server_->match.clock -= 4096;
    server_->match.replay.CaptureFrame(nullptr, ++frame_, server_->match.clock);
    this->TickAll();
  }
  Machine* server_ = nullptr;
  Machine* one_ = nullptr;
  Machine* two_ = nullptr;
  // Kept across calls, so frame numbers go on rising through a whole test.
  std::uint32_t frame_ = 0;
};

using Transports = ::testing::Types<MemoryTransport, EnetTransport>;
// Each Roles test runs twice, over the in-memory transport and over ENet, so waits must be on
// conditions and not on fixed tick counts.
TYPED_TEST_SUITE(Roles, Transports, TransportNames);

TYPED_TEST(Roles, FramesFollowTheServerAndButtonsComeBack) {
  Machine& server = *this->server_;
  Machine& one = *this->one_;
  Machine& two = *this->two_;
  this->StartMatch();
  server.match.goals[0] = 2;
  server.match.goals[1] = 1;
  // Frames come only from LiveFrame, so the condition itself has to produce them.
  ASSERT_TRUE(this->RunUntil([&] {
    this->LiveFrame();
    return one.client()->frames_shown() >= 5 && two.client()->frames_shown() >= 5;
  }));
  for (Machine* c : {&one, &two}) {
    EXPECT_EQ(c->match.mode, 0x02u);
    EXPECT_EQ(c->match.goals[0], 2u);
    EXPECT_EQ(c->match.goals[1], 1u);
    EXPECT_LT(c->match.clock, FakeMatch::kPeriodTime);
    // The server's clock moves in steps of 4096, so a clock copied from its frames stays a
    // multiple of that; one the client ran itself need not.
    EXPECT_EQ(c->match.clock % 4096, 0);
  }
  // No frame while the server's pause menu is open.
  server.match.SetMode(0x08);
  const std::uint32_t sent = server.server()->frames_sent();
  // LiveFrame goes on capturing, so only the mode can be what keeps the frames back.
  for (int i = 0; i < 5; ++i) this->LiveFrame();
  EXPECT_EQ(server.server()->frames_sent(), sent);
  server.match.SetMode(0x01);

  // KP1 holds "up": the server's remote 10 holds it within three ticks of a frame.
  one.manager.Keyboard().OnKeyDown(104, 0);  // keypad 8: KP1 up
  // Run by hand to turn the key into the controller's buttons, which the client then sends in its
  // answer to a frame.
  input::ControllerManager::PollTask(&one.manager);
  int ticks = 0;
  const bool held = this->RunUntil([&] {
    this->LiveFrame();
    ++ticks;
    return (server.remote(10).button_word & kUpBit) != 0;
  });
  ASSERT_TRUE(held);
  // The limit holds for the memory transport only; ENet's delivery time is not counted in ticks.
  if (TypeParam::kMemory) {
    EXPECT_LE(ticks, 3);
  }
  // The press must reach the one remote it belongs to, not the server's player or the other
  // client's.
  EXPECT_EQ(server.remote(9).button_word & kUpBit, 0u);
  EXPECT_EQ(server.remote(11).button_word & kUpBit, 0u);
}

TYPED_TEST(Roles, LineChangesGoalsAndTablesReachBothClients) {
  Machine& server = *this->server_;
  Machine& one = *this->one_;
  Machine& two = *this->two_;
  this->StartMatch();
  core::GameEvent proposed;
  proposed.type = core::kEvtLineChangeProposed;
  proposed.team = 1;
  // One byte a value, lowest first: menu row 2, unit 3, pair 9. The change made below packs column
  // 1, unit 4 and pair 8 the same way.
  proposed.param6 = 2 | (3 << 8) | (9 << 16);
  core::GameEvent made;
  made.type = core::kEvtLineChangeMade;
  made.team = 0;
  made.param6 = 1 | (4 << 8) | (8 << 16);
  std::vector<std::uint8_t> goal_payload(core::EventPayloadSize(core::kEvtGoal));
  // Steps of 7, cut to a byte, make neighbouring bytes differ, so a payload that is shifted or cut
  // short does not compare equal.
  for (std::size_t i = 0; i < goal_payload.size(); ++i) goal_payload[i] = static_cast<std::uint8_t>(i * 7);
  core::GameEvent goal;
  goal.type = core::kEvtGoal;
  // Bit 7 is set beside bit 0 to show that it is dropped on the way: 0x81 arrives as 1.
  goal.flags = 0x81;
  goal.team = 1;
  goal.payload = goal_payload.data();
  server.match.tables = {1, 2, 3, 4, 5, 6, 7, 8};
  // The proposal goes before the change made, and the checks on lines[0] and lines[1] rely on
  // their arriving in that order.
  server.game->Command(19, NetCommandArg::Event(&proposed));
  server.game->Command(20, NetCommandArg::Event(&made));
  server.game->Command(21, NetCommandArg::Side(1));
  server.game->Command(32, NetCommandArg::Event(&goal));
  // The director's camera request follows the goal; it leaves the boxes on screen.
  core::GameEvent camera;
  camera.type = core::kEvtCameraRequest;
  camera.team = 30;
  camera.param5 = 0x0A57A3E6;
  server.game->Command(32, NetCommandArg::Event(&camera));
  server.game->Command(28, NetCommandArg::None());
  ASSERT_TRUE(this->RunUntil([&] {
    return one.match.lines.size() == 2 && two.match.lines.size() == 2 && one.match.Posted(core::kEvtGoal) &&
           two.match.Posted(core::kEvtGoal) && one.match.Posted(core::kEvtCameraRequest) &&
           two.match.Posted(core::kEvtCameraRequest) && !two.match.tables.empty() && !one.match.tables.empty();
  })) << one.match.lines.size()
      << two.match.lines.size() << one.match.Posted(core::kEvtGoal) << two.match.Posted(core::kEvtGoal)
      << one.match.tables.size() << two.match.tables.size() << " " << one.client()->state_letter << " rejected "
      << one.client()->rejected_count();
  for (Machine* c : {&one, &two}) {
    const NetLineCommand& p = c->match.lines[0];
    EXPECT_TRUE(p.has_fatigue);
    EXPECT_EQ(p.side, 1);
    // The twelve values run from 101 to 112; checking both ends catches a list that is shifted or
    // short.
    EXPECT_EQ(p.fatigue[0], 101);
    EXPECT_EQ(p.fatigue[11], 112);
    EXPECT_EQ(p.menu_first, 2);
    EXPECT_EQ(p.chosen_unit, 3);
    EXPECT_EQ(p.chosen_pair, 9);
    const NetLineCommand& m = c->match.lines[1];
    EXPECT_FALSE(m.has_fatigue);
    EXPECT_EQ(m.menu_column, 1);
    EXPECT_EQ(m.chosen_unit, 4);
    EXPECT_EQ(m.chosen_pair, 8);
    EXPECT_TRUE(c->match.Posted(core::kEvtLineChangeFinished));
    for (const PostedEvent& e : c->match.events) {
      if (e.type == core::kEvtLineChangeFinished || e.type == core::kEvtCameraRequest) {
        // The camera request keeps its team value of 30, which is no side, and the finished line
        // change keeps side 1.
        EXPECT_EQ(e.team, e.type == core::kEvtCameraRequest ? 30 : 1);
      }
      if (e.type != core::kEvtGoal) continue;
      EXPECT_EQ(e.flags, 1);  // only bit 0 travels into the event
      EXPECT_EQ(e.team, 1);
      EXPECT_EQ(e.payload, goal_payload);
    }
    // The goal clears the boxes once. A 2 here would mean that the camera request cleared them as
    // well.
    EXPECT_EQ(c->match.overlays_cleared, 1);
    EXPECT_EQ(c->match.tables, server.match.tables);
  }
  // A blob the league refuses leaves the tables as they were.
  server.match.tables = {9, 9, 9};
  server.game->Command(28, NetCommandArg::None());
  // No change is expected, so there is nothing to wait for; twenty ticks give the blob time to
  // arrive and be refused.
  for (int i = 0; i < 20; ++i) this->TickAll();
  EXPECT_EQ(one.match.tables, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// The server says "between periods" as its match leaves an ended period, before it counts
// the next one; every client shows the coming period at once (its captions name it), and
// its own phase stays as it was. A later phase carries the server's exit state.
TYPED_TEST(Roles, BetweenPeriodsTheClientsCountTheComingPeriod) {
  Machine& server = *this->server_;
  Machine& one = *this->one_;
  Machine& two = *this->two_;
  this->StartMatch();
  for (const int ended : {1, 3}) {
    // The server's own period stays at the ended one, so the clients have to add the one: 1 gives
    // 2, and 3 gives 4.
    server.match.period = static_cast<std::int16_t>(ended);
    server.match.phase = kPhaseBetweenPeriods;
    server.game->Command(25, NetCommandArg::None());
    ASSERT_TRUE(this->RunUntil([&] { return one.match.period == ended + 1 && two.match.period == ended + 1; }))
        << "after period " << ended << ": " << one.match.period << " " << two.match.period;
    EXPECT_EQ(one.match.phase, 1);
  }
  server.match.phase = 5;
  server.setup.fe_entry_state = 8;
  server.game->Command(25, NetCommandArg::None());
  ASSERT_TRUE(this->RunUntil([&] { return one.match.phase == 5 && two.match.phase == 5; }));
  EXPECT_EQ(one.setup.fe_entry_state, 8);
  // The server still stands at period 3, and the message for phase 5 neither sets the clients back
  // to that nor counts one more.
  EXPECT_EQ(one.match.period, 4);
}

TYPED_TEST(Roles, PauseAndResumeFromAClientThenLeavingAndTheServerStopping) {
  Machine& server = *this->server_;
  Machine& one = *this->one_;
  Machine& two = *this->two_;
  this->StartMatch();
  // The clients leave the loading only when a frame arrives, so frames are sent until both are in
  // the game.
  ASSERT_TRUE(this->RunUntil([&] {
    this->LiveFrame();
    return one.match.mode == 0x02 && two.match.mode == 0x02;
  }));
  // The pause: the server's menu opens (event 33 switches its scheduler) and it tells all.
  one.game->Command(17, NetCommandArg::None());
  ASSERT_TRUE(this->RunUntil([&] { return server.match.Posted(core::kEvtPause); }));
  // This value marks a pause that came over the net, in place of one of the server's own
  // controllers; the clients are given the same mark.
  EXPECT_EQ(server.match.pause_controller, NetServer::kRemotePause);
  server.match.SetMode(0x08);
  // A client's request by itself opens only the server's menu. The clients hear of the pause when
  // the server gives the command in its turn.
  server.game->Command(17, NetCommandArg::None());
  ASSERT_TRUE(this->RunUntil([&] { return one.match.Posted(core::kEvtPause) && two.match.Posted(core::kEvtPause); }));
  EXPECT_EQ(two.match.pause_controller, NetServer::kRemotePause);
  for (Machine* c : {&one, &two}) c->match.SetMode(0x08);

  // The resume goes from client 1 to the server and from there to all, the one that asked
  // included.
  one.game->Command(29, NetCommandArg::None());
  ASSERT_TRUE(this->RunUntil([&] {
    return server.match.Posted(core::kEvtResume) && one.match.Posted(core::kEvtResume) &&
           two.match.Posted(core::kEvtResume);
  }));
  for (Machine* m : {&server, &one, &two}) EXPECT_EQ(m->match.mode, 0x01u);

  // Client 2 leaves: its remote is freed on the server and unbound on client 1.
  two.game->Stop();
  ASSERT_TRUE(this->RunUntil([&] { return !server.remote(11).IsBound() && !one.remote(11).IsBound(); }));
  EXPECT_EQ(one.side_of(11), core::kSideNone);
  // Only the leaver's remote is freed; the server's player stays bound on client 1.
  EXPECT_TRUE(one.remote(9).IsBound());

  server.game->Stop();
  ASSERT_TRUE(this->RunUntil([&] { return one.match.phase == 5; }));
  // This test sets no exit state on the server: a client whose server stops ends with 8 all the
  // same.
  EXPECT_EQ(one.setup.fe_entry_state, 8);
}

}  // namespace
}  // namespace net::testing
