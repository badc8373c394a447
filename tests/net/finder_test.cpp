// The LAN session finder on real UDP sockets of 127.0.0.1: a responder on an ephemeral
// port, a searcher asking it directly, and raw datagrams for the refusals. Time is the
// test's own clock, passed to Service.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/clock.h"
#include "net/direct_play_link.h"
#include "net/link_wire.h"
#include "net/session_finder.h"
#include "platform/log.h"
#include "platform/net_link.h"
#include "support/wait_for.h"

namespace net {
namespace {

// Runs a responder that offers a session against a searcher that asks for it, each with its own
// socket, and checks what is found, refreshed, expired, refused and rate-limited. SetUp opens both
// sockets before a test asks for ResponderAddress, because the port is known only then. Neither
// finder acts by itself: datagrams are read and answered when Service is called with a link and a
// time. The reader tests work on byte buffers alone, and the last test takes a found entry through
// a complete join with two DirectPlayLink objects.
class Finder : public ::testing::Test {
 protected:
  void SetUp() override {
    responder_link_ = platform::CreateEnetLink();
    searcher_link_ = platform::CreateEnetLink();
    ASSERT_TRUE(responder_link_->OpenDatagram({platform::kLoopbackHost, 0}));
    ASSERT_TRUE(searcher_link_->OpenDatagram({platform::kLoopbackHost, 0}));
    offer_.name = "Saturday Rink";
    offer_.instance = 0xC0FFEE;
    offer_.game_port = 5555;
    offer_.max_players = 6;
    offer_.user3 = 2;
    offer_.user4 = 6;
    responder_.Offer(offer_);
  }
  platform::NetAddress ResponderAddress() const { return responder_link_->DatagramAddress(); }
  // Services both sides at the test clock until the searcher knows a session.
  bool FindAt(std::uint64_t now) {
    return support::WaitFor([&] {
      responder_.Service(*responder_link_, now);
      searcher_.Service(*searcher_link_, now);
      // The time stamp has to match as well as the entry exist. On a second call the entry from
      // the first is still listed, and without this check the wait would end before the new reply
      // came in.
      return !searcher_.sessions().empty() && searcher_.sessions()[0].last_seen_ms == now;
    });
  }

  std::unique_ptr<platform::NetLink> responder_link_;
  std::unique_ptr<platform::NetLink> searcher_link_;
  SessionOffer offer_;
  // Both sides must be built with the same application id and version, since a responder leaves
  // queries with other values unanswered.
  SessionFinder responder_{kApplicationGuid, kProtocolVersion};
  SessionFinder searcher_{kApplicationGuid, kProtocolVersion};
};

TEST_F(Finder, AQueryReturnsOneEntryWithTheOfferedSession) {
  platform::LogCapture log;
  searcher_.Search(ResponderAddress(), 0);
  ASSERT_TRUE(FindAt(1000));
  ASSERT_EQ(searcher_.sessions().size(), 1u);
  const FoundSession& found = searcher_.sessions()[0];
  EXPECT_EQ(found.name, "Saturday Rink");
  EXPECT_EQ(found.instance, 0xC0FFEEu);
  EXPECT_EQ(found.address.host, platform::kLoopbackHost);
  // This is the game port from the offer, where a client must connect, not the finder port the
  // reply was sent from.
  EXPECT_EQ(found.address.port, 5555);
  EXPECT_EQ(found.max_players, 6u);
  EXPECT_EQ(found.user3, 2u);
  EXPECT_EQ(found.user4, 6u);

  // Changed user words show in the next reply; the entry is refreshed, not doubled.
  responder_.offer()->user3 = 5;
  // One query interval later the searcher is due to ask again, and that is how the changed word
  // reaches it.
  ASSERT_TRUE(FindAt(1000 + SessionFinder::kQueryIntervalMs));
  ASSERT_EQ(searcher_.sessions().size(), 1u);
  EXPECT_EQ(searcher_.sessions()[0].user3, 5u);
  // The session is logged once, where it plays, not at each answer.
  EXPECT_EQ(log.CountContaining("found the session \"Saturday Rink\" at 127.0.0.1:5555"), 1) << log.Text();
}

TEST_F(Finder, AnEntryExpiresAfterThreeSilentSeconds) {
  searcher_.Search(ResponderAddress(), 0);
  ASSERT_TRUE(FindAt(1000));
  responder_.StopOffering();
  // The entry was last seen at 1000. It survives to an age of kExpiryMs - 1 and is gone at exactly
  // kExpiryMs, so the limit itself counts as expired.
  searcher_.Service(*searcher_link_, 1000 + SessionFinder::kExpiryMs - 1);
  EXPECT_EQ(searcher_.sessions().size(), 1u);
  searcher_.Service(*searcher_link_, 1000 + SessionFinder::kExpiryMs);
  EXPECT_TRUE(searcher_.sessions().empty());
}

TEST_F(Finder, StrangeQueriesGetNoAnswer) {
  auto query = [](std::uint32_t magic, std::uint16_t version, Guid application, std::size_t size) {
    // The buffer is longer than a query so that the writer has room; resize then cuts it to the
    // length under test. The magic is overwritten after writing, low byte first, because
    // FinderQuery has no field for it here.
    std::vector<std::uint8_t> bytes(kFinderDatagramSize + 8, 0);
    WriteFinderQuery(bytes, FinderQuery{version, application});
    bytes[0] = magic & 0xFF;
    bytes[1] = (magic >> 8) & 0xFF;
    bytes[2] = (magic >> 16) & 0xFF;
    bytes[3] = (magic >> 24) & 0xFF;
    bytes.resize(size);
    return bytes;
  };
  Guid other = kApplicationGuid;
  // Only the last byte differs, so a comparison that stops short of the full id would let this
  // query through.
  other[15] ^= 1;
  // Each row departs from the good query in one respect, so a wrong answer points to one check.
  // The five rows also outnumber the four replies a source may get in a second: if refused queries
  // used up that allowance, the good one would stay unanswered.
  const std::vector<std::vector<std::uint8_t>> rows = {
      query(kQueryMagic ^ 1, kProtocolVersion, kApplicationGuid, 64),  // magic
      query(kQueryMagic, kProtocolVersion + 1, kApplicationGuid, 64),  // version
      query(kQueryMagic, kProtocolVersion, other, 64),                 // application id
      query(kQueryMagic, kProtocolVersion, kApplicationGuid, 63),      // short
      query(kReplyMagic, kProtocolVersion, kApplicationGuid, 64),      // a reply is no query
  };
  for (const auto& row : rows) searcher_link_->SendDatagram(ResponderAddress(), row);
  // A good query last: its answer shows that the others were read and passed over.
  searcher_link_->SendDatagram(ResponderAddress(), query(kQueryMagic, kProtocolVersion, kApplicationGuid, 64));
  std::uint8_t buffer[128];
  std::size_t size = 0;
  bool truncated = false;
  platform::NetAddress from;
  int replies = 0;
  ASSERT_TRUE(support::WaitFor([&] {
    responder_.Service(*responder_link_, 1000);
    while (searcher_link_->ReceiveDatagram(&from, buffer, sizeof buffer, &size, &truncated)) ++replies;
    return replies > 0;
  }));
  EXPECT_EQ(replies, 1);
  // The responder's own count is checked too, since a surplus reply could still be on its way when
  // the wait ends.
  EXPECT_EQ(responder_.replies_sent(), 1u);
  EXPECT_EQ(size, kFinderDatagramSize);
}

TEST_F(Finder, ABurstFromOneSourceGetsAtMostFourRepliesASecond) {
  std::uint8_t query[kFinderDatagramSize];
  WriteFinderQuery(query, FinderQuery{kProtocolVersion, kApplicationGuid});
  auto burst = [&](std::uint64_t now) {
    for (int i = 0; i < 100; ++i) searcher_link_->SendDatagram(ResponderAddress(), query);
    // Read until the burst is through (a reply to the last query or a quiet spell).
    for (int round = 0; round < 200; ++round) {
      responder_.Service(*responder_link_, now);
    }
  };
  burst(5000);
  // Bounds are used instead of exact counts because UDP may lose part of a burst.
  EXPECT_LE(responder_.replies_sent(), SessionFinder::kRepliesPerSecond);
  EXPECT_GE(responder_.replies_sent(), 1u);
  // 5999 is 999 ms after the first burst and still falls under its allowance. At 6000 a full
  // second has passed, so the total may reach twice the limit and must exceed it once.
  burst(5999);
  EXPECT_LE(responder_.replies_sent(), SessionFinder::kRepliesPerSecond);
  burst(6000);
  EXPECT_LE(responder_.replies_sent(), 2 * SessionFinder::kRepliesPerSecond);
  EXPECT_GT(responder_.replies_sent(), SessionFinder::kRepliesPerSecond);
}

TEST_F(Finder, ReplyAndControlReadersRefuseWhatTheyDoNotKnow) {
  std::uint8_t bytes[kFinderDatagramSize];
  FinderReply reply;
  reply.version = kProtocolVersion;
  reply.application = kApplicationGuid;
  reply.name = std::string(40, 'x');  // cut at 31 characters
  ASSERT_EQ(WriteFinderReply(bytes, reply), kFinderDatagramSize);
  auto read = ReadFinderReply(bytes);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->name.size(), 31u);
  bytes[kFinderDatagramSize - 1] = 'x';  // no NUL left in the name field
  EXPECT_FALSE(ReadFinderReply(bytes));

  std::uint8_t hello[kHelloSize];
  // The escape ends at \x01 because h is no hex digit, so the name holds one control character,
  // which arrives as a question mark. The long name of 80 characters is cut to 63.
  ASSERT_EQ(WriteHello(hello, kApplicationGuid, 1, "Al\x01ha", std::string(80, 'L')), kHelloSize);
  auto packet = ReadControl(hello);
  ASSERT_TRUE(packet);
  EXPECT_EQ(packet->short_name, "Al?ha");
  EXPECT_EQ(packet->long_name.size(), 63u);
  // A hello that is one byte short is refused as a whole, not read in part.
  EXPECT_FALSE(ReadControl({hello, kHelloSize - 1}));
  std::uint8_t refusal[kRefusalSize];
  WriteRefusal(refusal, 1, RefusalReason::kSessionFull);
  refusal[kRefusalSize - 1] = 9;
  EXPECT_FALSE(ReadControl(refusal));
}

// TestNow carries no state of its own, so the test's time has to live in a global.
std::uint64_t g_now = 0;
std::uint64_t TestNow() { return g_now; }
// The destructor restores the source even when a failed ASSERT leaves the test early; otherwise
// later tests would read the halted g_now.
struct TestClock {
  TestClock() { core::MsClock::SetSource(TestNow); }
  ~TestClock() { core::MsClock::SetSource(nullptr); }
};

TEST_F(Finder, AClientJoinsThroughAFoundEntry) {
  g_now = 100;
  TestClock clock;
  LinkOptions options;
  options.bind_host = platform::kLoopbackHost;
  options.game_port = 0;
  options.finder_port = 0;
  DirectPlayLink host([] { return platform::CreateEnetLink(); }, options);
  DirectPlayLink client([] { return platform::CreateEnetLink(); }, options);
  host.Init(&kApplicationGuid);
  client.Init(&kApplicationGuid);
  ASSERT_EQ(host.Connect(1, nullptr, nullptr), kDpOk);
  ASSERT_EQ(host.Host("Pond", nullptr, 4, kSessionClientServer), kDpOk);
  host.SetUserWords(1, 4);
  // A direct search goes to the host's finder port. The game port is a different one and reaches
  // the client through the entry found.
  std::string address = "127.0.0.1:" + std::to_string(host.FinderAddress().port);
  ASSERT_EQ(client.Connect(1, address.c_str(), nullptr), kDpOk);
  core::ListHeader sessions;
  std::uint8_t buffer[PacketWriter::kCapacity];
  auto frame = [&](DirectPlayLink& link) {
    link.Tick();
    // Receive uses size both ways, as room going in and length coming out, so it is set back
    // before each call.
    std::uint32_t size = sizeof buffer, from, to;
    while (link.Receive(buffer, &size, &from, &to, 0) == kDpOk) size = sizeof buffer;
  };
  ASSERT_TRUE(support::WaitFor([&] {
    // Time moves only here. Without the step, whatever the links do by interval would stand still.
    g_now += 10;
    frame(host);
    frame(client);
    client.EnumSessions(&sessions, 0x91);
    return !sessions.Empty();
  }));
  auto* entry = static_cast<SessionEntry*>(sessions.First());
  EXPECT_EQ(entry->name, "Pond");
  EXPECT_EQ(entry->user3, 1u);
  EXPECT_EQ(entry->user4, 4u);
  EXPECT_EQ(entry->port, host.GameAddress().port);
  std::int32_t result = kDpErrConnecting;
  ASSERT_TRUE(support::WaitFor([&] {
    frame(host);
    // The client gets no frame in this loop, so the repeated Join calls have to move its side of
    // the connection on.
    result = client.Join(entry, "Alpha", "");
    return result != kDpErrConnecting;
  }));
  EXPECT_EQ(result, kDpOk);
  EXPECT_EQ(client.local_player_id(), 2u);
  // The entries belong to the list, so entry is invalid from here on.
  sessions.DeleteAll();
}

}  // namespace
}  // namespace net
