// One contract for the session link over both transports: MemoryNet in-process and
// ENet on 127.0.0.1. A host and two clients join by direct address; every loop that
// waits on the network is bounded by support::WaitFor.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/byte_io.h"
#include "net/direct_play_link.h"
#include "platform/log.h"
#include "platform/net_link.h"
#include "support/wait_for.h"

namespace net {
namespace {

// Puts the session link through joins, ordered and plain sends, broadcasts, refusals, time-outs
// and shutdown, with the same tests for two transports. The transport types supply a factory, each
// Node wraps one link and collects what it receives, and the Link fixture hosts, searches and
// joins on their behalf. Links make progress when their node runs a frame, so the set of nodes
// passed to Run decides who takes part and who falls silent. Tests that look at traffic after a
// join first clear got, which otherwise still holds the system messages. The last tests need a
// MemoryNet, because they drop, hold or cut traffic or listen on a fixed port.
struct MemoryTransport {
  static constexpr bool kMemory = true;
  platform::MemoryNet net;
  TransportFactory Factory() {
    // The factory keeps this pointer, so the MemoryTransport must outlive the nodes built from it.
    // Nodes can meet only when their links come from the same net.
    return [this] { return net.CreateLink(); };
  }
};

struct EnetTransport {
  static constexpr bool kMemory = false;
  TransportFactory Factory() {
    return [] { return platform::CreateEnetLink(); };
  }
};

// Port 0 lets the system pick free ports, so tests do not collide with each other or with a
// running game. The real numbers are read back through GameAddress and FinderAddress.
LinkOptions TestOptions() {
  LinkOptions options;
  options.bind_host = platform::kLoopbackHost;
  options.game_port = 0;
  options.finder_port = 0;
  return options;
}

struct Message {
  std::uint32_t from = 0;
  std::uint32_t to = 0;
  std::vector<std::uint8_t> bytes;
};

// A link and everything it has received.
struct Node {
  Node(TransportFactory factory, const LinkOptions& options) : link(std::move(factory), options) {
    link.Init(&kApplicationGuid);
  }
  // One frame: Tick, then Receive until the link has nothing more this frame.
  void Frame() {
    link.Tick();
    std::uint8_t buffer[PacketWriter::kCapacity];
    for (;;) {
      // Receive takes the room in size and returns the length in it, so it is set anew for each
      // message.
      std::uint32_t size = sizeof buffer, from = 0, to = 0;
      if (link.Receive(buffer, &size, &from, &to, 0) != kDpOk) break;
      // The bytes are copied because the next Receive overwrites the buffer.
      got.push_back(Message{from, to, {buffer, buffer + size}});
      ++frame_count;
    }
    ++frames;
  }
  std::vector<SystemMessage> System() const {
    std::vector<SystemMessage> out;
    for (const Message& m : got) {
      // Sender id 0 marks a message from the link itself; players start at 1, the host.
      if (m.from == 0) out.push_back(*ReadSystemMessage(m.bytes));
    }
    return out;
  }
  // Searches everything received since got was last cleared, so an old message satisfies it as
  // well as a new one.
  bool HasSystem(std::uint32_t type, std::uint32_t id) const {
    for (const SystemMessage& m : System()) {
      if (m.type == type && m.player_id == id) return true;
    }
    return false;
  }
  DirectPlayLink link;
  std::vector<Message> got;
  int frames = 0;
  // Counts messages, while frames counts calls of Frame. Frame does not reset it, so a test that
  // wants the figure for one frame sets it to 0 first.
  int frame_count = 0;
};

template <class Transport>
class Link : public ::testing::Test {
 protected:
  std::unique_ptr<Node> MakeNode(LinkOptions options = TestOptions()) {
    return std::make_unique<Node>(transport_.Factory(), options);
  }
  // A failed ASSERT_EQ ends only this helper, not the calling test; the Join that follows then
  // reports the failure.
  void Host(Node& host, std::uint32_t max_players = 4) {
    ASSERT_EQ(host.link.Connect(1, nullptr, nullptr), kDpOk);
    ASSERT_EQ(host.link.Host("Rink", nullptr, max_players, kSessionClientServer), kDpOk);
  }
  std::string FinderText(Node& host) {
    return "127.0.0.1:" + std::to_string(host.link.FinderAddress().port);
  }
  // Every node runs frames until done() holds (or the hang guard gives up).
  template <class Done>
  bool Run(std::vector<Node*> nodes, Done done) {
    return support::WaitFor([&] {
      // Nodes run in the order given, and each gets a frame before done is asked for the first
      // time.
      for (Node* node : nodes) node->Frame();
      return done();
    });
  }
  // Finds the host by direct address and joins it; the join's final result.
  std::int32_t Join(Node& host, Node& client, const char* name, std::vector<Node*> others = {}) {
    if (client.link.Connect(1, FinderText(host).c_str(), nullptr) != kDpOk) return kDpErrGeneric;
    core::ListHeader sessions;
    // Clients that joined earlier must go on running frames while this one searches and joins, or
    // the host could time them out.
    std::vector<Node*> all = others;
    all.push_back(&host);
    all.push_back(&client);
    bool found = Run(all, [&] {
      client.link.EnumSessions(&sessions, 0x91);
      return !sessions.Empty();
    });
    // The search is ended before the join starts, whether or not a session was found.
    client.link.EnumSessions(nullptr, kEnumStop);
    if (!found) return kDpErrGeneric;
    auto* entry = static_cast<SessionEntry*>(sessions.First());
    std::int32_t result = client.link.Join(entry, name, "QZ_LongJoiner");
    // The first Join call starts the attempt and later ones report on it. If the guard gives up,
    // result is still kDpErrConnecting, which callers see as a failed join.
    Run(all, [&] {
      result = client.link.Join(entry, name, "QZ_LongJoiner");
      return result != kDpErrConnecting;
    });
    // entry points into the list, so the list may be emptied only after the last Join call.
    sessions.DeleteAll();
    return result;
  }

  Transport transport_;
};

using Transports = ::testing::Types<MemoryTransport, EnetTransport>;
struct TransportNames {
  template <class T>
  static std::string GetName(int) {
    return T::kMemory ? "Memory" : "Enet";
  }
};
TYPED_TEST_SUITE(Link, Transports, TransportNames);

// Builds a kind byte followed by two 32-bit numbers. The kind comes first so that a test can sort
// messages by bytes[0]; readers must take the fields in this order.
std::vector<std::uint8_t> Numbered(std::uint8_t kind, std::uint32_t number, std::uint32_t extra = 0) {
  core::ByteWriter writer;
  writer.U8(kind);
  writer.U32(number);
  writer.U32(extra);
  return writer.Take();
}

TYPED_TEST(Link, ClientsGetIdsTwoAndThreeAndTheServerSeesThemCreated) {
  auto host = this->MakeNode();
  auto a = this->MakeNode();
  auto b = this->MakeNode();
  this->Host(*host);
  ASSERT_EQ(this->Join(*host, *a, "Alpha"), kDpOk);
  ASSERT_EQ(this->Join(*host, *b, "Bravo", {a.get()}), kDpOk);
  EXPECT_EQ(a->link.local_player_id(), 2u);
  EXPECT_EQ(b->link.local_player_id(), 3u);
  EXPECT_EQ(host->link.local_player_id(), 1u);
  EXPECT_EQ(host->link.is_host(), 1u);
  EXPECT_EQ(a->link.is_host(), 0u);
  ASSERT_NE(a->link.FindPlayer(1), nullptr);  // a client knows the server and itself
  EXPECT_EQ(a->link.FindPlayer(1)->short_name, "Server");
  // Bravo is in the session as player 3, yet Alpha's link does not list other clients.
  EXPECT_EQ(a->link.FindPlayer(3), nullptr);

  std::vector<SystemMessage> created = host->System();
  // Exactly two: the host gets no such message about itself.
  ASSERT_EQ(created.size(), 2u);
  EXPECT_EQ(created[0].type, kSystemPlayerCreated);
  EXPECT_EQ(created[0].player_id, 2u);
  EXPECT_EQ(created[0].short_name, "Alpha");
  EXPECT_EQ(created[1].player_id, 3u);
  EXPECT_EQ(created[1].short_name, "Bravo");
  // The host's messages are handed back to its link before FindPlayer is asked about player 3.
  for (const Message& m : host->got) host->link.HandleSystemMessage(m.bytes.data(), m.bytes.size());
  ASSERT_NE(host->link.FindPlayer(3), nullptr);
  EXPECT_EQ(host->link.FindPlayer(3)->short_name, "Bravo");
}

TYPED_TEST(Link, GuaranteedArriveInOrderAndPlainNeverOvertakeThem) {
  auto host = this->MakeNode();
  auto client = this->MakeNode();
  this->Host(*host);
  ASSERT_EQ(this->Join(*host, *client, "Alpha"), kDpOk);
  host->got.clear();
  constexpr std::uint32_t kCount = 1000;
  // Each side: guaranteed i, then a plain one that carries how many guaranteed went before.
  for (std::uint32_t i = 0; i < kCount; ++i) {
    auto g = Numbered('G', i);
    auto p = Numbered('P', i, i + 1);
    ASSERT_EQ(host->link.Send(g.data(), g.size(), 2, kSendGuaranteed), kDpOk);
    ASSERT_EQ(host->link.Send(p.data(), p.size(), 2, 0), kDpOk);
    ASSERT_EQ(client->link.Send(g.data(), g.size(), 1, kSendGuaranteed), kDpOk);
    ASSERT_EQ(client->link.Send(p.data(), p.size(), 1, 0), kDpOk);
    // Frames run after each 50 rounds (i = 49, 99 and so on), so sending and receiving overlap
    // instead of all traffic arriving at the end.
    if (i % 50 == 49) {
      host->Frame();
      client->Frame();
    }
  }
  auto guaranteed = [](const Node& node) {
    int n = 0;
    for (const Message& m : node.got) n += m.bytes[0] == 'G';
    return n;
  };
  // The wait looks at guaranteed messages alone, because plain ones may be lost and their number
  // is not known beforehand.
  ASSERT_TRUE(this->Run({host.get(), client.get()}, [&] {
    return guaranteed(*host) == int(kCount) && guaranteed(*client) == int(kCount);
  }));
  for (Node* node : {host.get(), client.get()}) {
    std::uint32_t next_g = 0;
    // Signed and starting at -1, so that plain message 0 passes the greater-than check.
    std::int64_t last_p = -1;
    for (const Message& m : node->got) {
      core::ByteReader reader(m.bytes);
      std::uint8_t kind = reader.U8();
      std::uint32_t number = reader.U32();
      std::uint32_t before = reader.U32();
      if (kind == 'G') {
        // Guaranteed numbers must run without gap or repeat. Plain ones need only rise, so a lost
        // one is allowed but a late or doubled one is not.
        EXPECT_EQ(number, next_g++);
      } else {
        EXPECT_GT(std::int64_t(number), last_p);
        last_p = number;
        // Plain message 4 carries 5, as guaranteed 0 to 4 went out before it. On arrival next_g
        // must have reached at least 5.
        EXPECT_GE(next_g, before) << "plain message " << number << " overtook a guaranteed one";
      }
      EXPECT_EQ(m.from, node == host.get() ? 2u : 1u);
    }
  }
}

TYPED_TEST(Link, ABroadcastReachesEachClientOnceAddressedToItself) {
  auto host = this->MakeNode();
  auto a = this->MakeNode();
  auto b = this->MakeNode();
  this->Host(*host);
  ASSERT_EQ(this->Join(*host, *a, "Alpha"), kDpOk);
  ASSERT_EQ(this->Join(*host, *b, "Bravo", {a.get()}), kDpOk);
  a->got.clear();
  b->got.clear();
  auto message = Numbered('B', 7);
  ASSERT_EQ(host->link.Send(message.data(), message.size(), 0, kSendGuaranteed), kDpOk);
  ASSERT_TRUE(this->Run({host.get(), a.get(), b.get()}, [&] { return !a->got.empty() && !b->got.empty(); }));
  // Twenty more frames give a second copy the chance to show up before the sizes are checked.
  for (int i = 0; i < 20; ++i) {
    a->Frame();
    b->Frame();
  }
  ASSERT_EQ(a->got.size(), 1u);
  ASSERT_EQ(b->got.size(), 1u);
  EXPECT_EQ(a->got[0].from, 1u);
  // The message was sent to 0, but each client sees its own id as the recipient.
  EXPECT_EQ(a->got[0].to, 2u);
  EXPECT_EQ(b->got[0].to, 3u);
  EXPECT_EQ(a->got[0].bytes, message);
}

TYPED_TEST(Link, UnknownPlayersAndOversizedMessagesAreRefused) {
  auto host = this->MakeNode();
  auto client = this->MakeNode();
  this->Host(*host);
  ASSERT_EQ(this->Join(*host, *client, "Alpha"), kDpOk);
  std::uint8_t byte = 1;
  EXPECT_EQ(host->link.Send(&byte, 1, 9, 0), kNetInvalidPlayer);
  EXPECT_EQ(client->link.Send(&byte, 1, 3, 0), kNetInvalidPlayer);
  std::vector<std::uint8_t> big(3601, 0);
  // The capture begins after the sends to unknown players, so the three lines counted below belong
  // to the three oversized sends.
  platform::LogCapture log;
  EXPECT_EQ(host->link.Send(big.data(), big.size(), 2, kSendGuaranteed), kNetTooLarge);
  EXPECT_EQ(client->link.Send(big.data(), big.size(), 1, 0), kNetTooLarge);
  PacketWriter writer;
  writer.WriteBytes(big.data(), 3601);
  EXPECT_EQ(host->link.Send(writer, 2, 0), kNetTooLarge);
  EXPECT_EQ(log.CountContaining("not sent"), 3);
  EXPECT_EQ(host->link.Send(big.data(), 3600, 2, kSendGuaranteed), kDpOk);  // the largest that fits
}

TYPED_TEST(Link, KillTellsTheOtherSide) {
  auto host = this->MakeNode();
  auto a = this->MakeNode();
  auto b = this->MakeNode();
  this->Host(*host);
  ASSERT_EQ(this->Join(*host, *a, "Alpha"), kDpOk);
  ASSERT_EQ(this->Join(*host, *b, "Bravo", {a.get()}), kDpOk);
  // The killed node is left out of Run, so Kill itself must get the news out; no later frame does
  // it. The same holds for the host below.
  a->link.Kill();
  ASSERT_TRUE(this->Run({host.get(), b.get()}, [&] { return host->HasSystem(kSystemPlayerDestroyed, 2); }));
  EXPECT_FALSE(host->HasSystem(kSystemPlayerDestroyed, 3));
  host->link.Kill();
  ASSERT_TRUE(this->Run({b.get()}, [&] { return b->HasSystem(kSystemPlayerDestroyed, 1); }));
  std::uint8_t byte = 1;
  // With the server gone the answer is a missing connection, not an invalid player.
  EXPECT_EQ(b->link.Send(&byte, 1, 1, 0), kDpErrNoConnection);
}

TYPED_TEST(Link, AClientThatStopsPollingIsReportedDestroyed) {
  LinkOptions options = TestOptions();
  // Shortened so that the silent client is given up within the test's wait.
  options.peer_timeout_ms = 600;
  auto host = this->MakeNode(options);
  auto a = this->MakeNode(options);
  this->Host(*host);
  ASSERT_EQ(this->Join(*host, *a, "Alpha"), kDpOk);
  // a is never polled again.
  ASSERT_TRUE(this->Run({host.get()}, [&] { return host->HasSystem(kSystemPlayerDestroyed, 2); }));
}

TYPED_TEST(Link, AWrongVersionOrApplicationIsRefused) {
  struct Row {
    const char* what;
    Guid application;
    std::uint16_t version;
    const char* logged;
  };
  Guid other = kApplicationGuid;
  other[0] ^= 0xFF;
  for (const Row& row : {Row{"version", kApplicationGuid, kProtocolVersion + 1, "another version of the game"},
                         Row{"application", other, kProtocolVersion, "another application"}}) {
    SCOPED_TRACE(row.what);
    platform::LogCapture log;
    auto host = this->MakeNode();
    LinkOptions options = TestOptions();
    options.version = row.version;
    auto client = this->MakeNode(options);
    // A second Init replaces the id that the Node constructor set.
    client->link.Init(&row.application);
    this->Host(*host);
    // The finder ignores a stranger, so the client joins a hand-made entry.
    ASSERT_EQ(client->link.Connect(1, nullptr, nullptr), kDpOk);
    // Join is called with this entry until it has a final result, so it is declared outside the
    // polling loop.
    SessionEntry entry;
    entry.host = platform::kLoopbackHost;
    entry.port = host->link.GameAddress().port;
    std::int32_t result = client->link.Join(&entry, "Mallory", "");
    ASSERT_EQ(result, kDpErrConnecting);
    this->Run({host.get(), client.get()}, [&] {
      result = client->link.Join(&entry, "Mallory", "");
      return result != kDpErrConnecting;
    });
    EXPECT_EQ(result, kNetRefused);
    // A refused peer must not appear as a player, not even briefly: no created or destroyed
    // message may reach the host.
    EXPECT_TRUE(host->System().empty());
    // The host says once whom it refused and why.
    EXPECT_EQ(log.CountContaining("a join from 127.0.0.1:"), 1) << log.Text();
    EXPECT_EQ(log.CountContaining(std::string(" is refused: ") + row.logged), 1) << log.Text();
  }
}

TYPED_TEST(Link, AFullSessionRefusesTheNextJoinAndSaysSo) {
  auto host = this->MakeNode();
  auto a = this->MakeNode();
  auto b = this->MakeNode();
  // The limit counts clients, not the host: with 1, Alpha still gets in and Bravo is the first to
  // be refused.
  this->Host(*host, 1);
  ASSERT_EQ(this->Join(*host, *a, "Alpha"), kDpOk);
  platform::LogCapture log;
  // Join would return kDpErrGeneric if no session were found, so this result also shows that a
  // full session still answers a search.
  EXPECT_EQ(this->Join(*host, *b, "Bravo", {a.get()}), kNetRefused);
  EXPECT_EQ(log.CountContaining("is refused: the session is full"), 1) << log.Text();
  EXPECT_EQ(log.CountContaining("a join from 127.0.0.1:"), 1) << log.Text();
}

TYPED_TEST(Link, ARawPeerWithoutHelloIsDropped) {
  LinkOptions options = TestOptions();
  options.hello_timeout_ms = 200;
  auto host = this->MakeNode(options);
  this->Host(*host);
  platform::NetAddress address = host->link.GameAddress();
  TransportFactory factory = this->transport_.Factory();
  platform::LogCapture log;
  for (bool talks : {true, false}) {
    SCOPED_TRACE(talks ? "sends a game message" : "stays silent");
    std::unique_ptr<platform::NetLink> raw = factory();
    // The connect word carries the right version, so the missing hello is the one thing wrong with
    // this peer.
    platform::PeerId peer = raw->Connect(address, MakeConnectWord(kProtocolVersion));
    ASSERT_NE(peer, 0u);
    platform::NetEvent event;
    bool connected = false, dropped = false;
    ASSERT_TRUE(support::WaitFor([&] {
      host->Frame();
      while (raw->Service(&event)) {
        // Data can be sent only once the connection stands, and the flag keeps it to a single
        // message. In the second pass nothing is sent, and the 200 ms hello limit has to end the
        // connection.
        if (event.kind == platform::NetEventKind::kConnect && !connected) {
          connected = true;
          if (talks) {
            std::uint8_t message[] = {16, 0};
            raw->Send(peer, 0, message, true);
          }
        }
        dropped = dropped || event.kind == platform::NetEventKind::kDisconnect;
      }
      return dropped;
    }));
    // The early message must not be passed on to the game, and neither peer may be announced as a
    // player.
    EXPECT_TRUE(host->got.empty());
  }
  // Each drop names the peer's address.
  EXPECT_EQ(log.CountContaining("sends a game message"), 0);
  EXPECT_EQ(log.CountContaining("sent a message before its hello and is dropped"), 1) << log.Text();
  EXPECT_EQ(log.CountContaining("sent no hello and is dropped"), 1) << log.Text();
  // Two passes, one drop in each, together two lines with an address.
  EXPECT_EQ(log.CountContaining("the peer at 127.0.0.1:"), 2) << log.Text();
}

TYPED_TEST(Link, AJoinWhereNobodyAnswersEndsWithTheTimeOut) {
  LinkOptions options = TestOptions();
  options.join_timeout_ms = 300;
  auto client = this->MakeNode(options);
  // A port that is bound but where no session listens.
  auto silent = this->transport_.Factory()();
  // The open socket keeps the port occupied, and since nobody services it, the join gets no answer
  // of any kind.
  ASSERT_TRUE(silent->OpenDatagram({platform::kLoopbackHost, 0}));
  ASSERT_EQ(client->link.Connect(1, nullptr, nullptr), kDpOk);
  SessionEntry entry;
  entry.host = platform::kLoopbackHost;
  entry.port = silent->DatagramAddress().port;
  // The first call starts the attempt. The second finds it under way and must not fail or begin
  // another.
  EXPECT_EQ(client->link.Join(&entry, "Alpha", ""), kDpErrConnecting);
  EXPECT_EQ(client->link.Join(&entry, "Alpha", ""), kDpErrConnecting);
  std::int32_t result = kDpErrConnecting;
  ASSERT_TRUE(support::WaitFor([&] {
    client->link.Tick();
    result = client->link.Join(&entry, "Alpha", "");
    return result != kDpErrConnecting;
  }));
  // Silence has its own result, distinct from the kNetRefused a host sends back.
  EXPECT_EQ(result, kNetTimedOut);
}

TYPED_TEST(Link, AThousandQueuedMessagesArriveOverSeveralFramesNoneLost) {
  auto host = this->MakeNode();
  auto client = this->MakeNode();
  this->Host(*host);
  ASSERT_EQ(this->Join(*host, *client, "Alpha"), kDpOk);
  client->got.clear();
  for (std::uint32_t i = 0; i < 1000; ++i) {
    auto g = Numbered('G', i);
    ASSERT_EQ(host->link.Send(g.data(), g.size(), 2, kSendGuaranteed), kDpOk);
  }
  // Pushes out the queued messages before the first frame, so the client faces a large backlog at
  // once.
  host->link.transport()->Flush();
  int most_in_a_frame = 0;
  ASSERT_TRUE(support::WaitFor([&] {
    host->Frame();
    // Cleared before the client's frame so that it holds that frame's messages alone.
    client->frame_count = 0;
    client->Frame();
    most_in_a_frame = std::max(most_in_a_frame, client->frame_count);
    return client->got.size() >= 1000;
  }));
  // The wait stops at 1000 or more, so this check is what catches a message delivered twice.
  EXPECT_EQ(client->got.size(), 1000u);
  EXPECT_LE(most_in_a_frame, int(kMessagesPerFrame));
  for (std::uint32_t i = 0; i < client->got.size(); ++i) {
    core::ByteReader reader(client->got[i].bytes);
    reader.U8();
    EXPECT_EQ(reader.U32(), i);
  }
}

// Only MemoryNet can drop packets on purpose.
class LinkOnMemory : public Link<MemoryTransport> {};

TEST_F(LinkOnMemory, DroppedPlainPacketsNeverHoldBackAGuaranteedOne) {
  auto host = MakeNode();
  auto client = MakeNode();
  Host(*host);
  ASSERT_EQ(Join(*host, *client, "Alpha"), kDpOk);
  client->got.clear();
  // Set after the join, so that the loss falls only on the messages sent below.
  transport_.net.DropPlainEvery(2);
  for (std::uint32_t i = 0; i < 100; ++i) {
    auto p = Numbered('P', i);
    auto g = Numbered('G', i);
    host->link.Send(p.data(), p.size(), 2, 0);
    host->link.Send(g.data(), g.size(), 2, kSendGuaranteed);
  }
  // The client gets a single frame: 100 guaranteed and 50 plain messages, 150 in all, must come
  // through in it. A guaranteed message waiting for a dropped plain one would be missing from the
  // count.
  client->Frame();
  // Everything that was not dropped arrives in the very first frame, in order.
  int guaranteed = 0, plain = 0;
  for (const Message& m : client->got) {
    core::ByteReader reader(m.bytes);
    std::uint8_t kind = reader.U8();
    if (kind == 'G') {
      EXPECT_EQ(reader.U32(), std::uint32_t(guaranteed++));
    }
    plain += kind == 'P';
  }
  EXPECT_EQ(guaranteed, 100);
  EXPECT_EQ(plain, 50);
}

TEST_F(LinkOnMemory, ACutClientIsTimedOutAndAHeldOneCatchesUp) {
  LinkOptions options = TestOptions();
  options.peer_timeout_ms = 300;
  auto host = MakeNode(options);
  auto a = MakeNode(options);
  auto b = MakeNode(options);
  Host(*host);
  ASSERT_EQ(Join(*host, *a, "Alpha"), kDpOk);
  ASSERT_EQ(Join(*host, *b, "Bravo", {a.get()}), kDpOk);
  b->got.clear();
  // Holding delays traffic without losing it: five frames bring nothing, and the first frame after
  // the release delivers the message once.
  transport_.net.Hold(*b->link.transport(), true);
  auto g = Numbered('G', 1);
  host->link.Send(g.data(), g.size(), 3, kSendGuaranteed);
  for (int i = 0; i < 5; ++i) b->Frame();
  EXPECT_TRUE(b->got.empty());
  transport_.net.Hold(*b->link.transport(), false);
  b->Frame();
  ASSERT_EQ(b->got.size(), 1u);

  transport_.net.Cut(*a->link.transport());
  // Unlike a client that stops polling, a goes on running frames here; the host has to notice the
  // cut from the missing traffic. b stays in the list so that it keeps its place.
  ASSERT_TRUE(Run({host.get(), a.get(), b.get()}, [&] { return host->HasSystem(kSystemPlayerDestroyed, 2); }));
  EXPECT_FALSE(host->HasSystem(kSystemPlayerDestroyed, 3));
}

// The local network (protocol 0, or an empty address): the search goes out by
// broadcast and the host answers with its session. On the memory network the finder may
// listen on the game's fixed port, as a real game's does, so the broadcast reaches it.
TEST(LinkLocalNetwork, AnEmptyAddressFindsTheHostByBroadcast) {
  // Declared before the nodes, so it is destroyed after them, as their links depend on its net.
  MemoryTransport transport;
  LinkOptions options = TestOptions();
  options.finder_port = kDefaultFinderPort;
  Node host(transport.Factory(), options);
  ASSERT_EQ(host.link.Connect(0, nullptr, nullptr), kDpOk);
  ASSERT_EQ(host.link.Host("Rink", nullptr, 4, kSessionClientServer), kDpOk);
  Node client(transport.Factory(), options);
  ASSERT_EQ(client.link.Connect(0, "", nullptr), kDpOk);
  core::ListHeader sessions;
  // The outcome is stored instead of asserted on the spot, so the search is stopped even when
  // nothing was found.
  const bool found = support::WaitFor([&] {
    host.Frame();
    client.Frame();
    client.link.EnumSessions(&sessions, 0x91);
    return !sessions.Empty();
  });
  client.link.EnumSessions(nullptr, kEnumStop);
  ASSERT_TRUE(found);
  EXPECT_EQ(static_cast<SessionEntry*>(sessions.First())->name, "Rink");
  sessions.DeleteAll();
}

}  // namespace
}  // namespace net
