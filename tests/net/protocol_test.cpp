// The game's messages on the wire. The golden vectors are written by hand from the
// message table, each byte commented; the encoder never made them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/byte_io.h"
#include "core/event_catalogue.h"
#include "net/net_protocol.h"

namespace net {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr NetDirection kUp = NetDirection::kUp;
constexpr NetDirection kDown = NetDirection::kDown;

// One message given as raw bytes with the direction it travels in. A null check means that the
// type byte is all there is to compare.
struct Golden {
  const char* name;
  NetDirection direction;
  Bytes bytes;
  std::function<void(const NetMessage&)> check;
};

// Builds an event record that is zero except for a few marked bytes. Only the low byte of the type
// is stored, which is enough for the types used here, the highest being 221.
Bytes EventRecord(std::uint32_t type) {
  Bytes record(kEventRecordSize, 0);
  record[4] = 0x40;  // priority
  record[12] = type & 0xFF;
  record[20] = 1;  // flags
  record[22] = 1;  // team
  record[64] = 0x2A;  // param6
  return record;
}

// The first argument is taken by value, so the caller's bytes stay unchanged.
Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Built once and shared by the round-trip test and the test that cuts and extends each vector, so
// a new message added here is covered by both.
const std::vector<Golden>& Vectors() {
  static const std::vector<Golden> vectors = {
      {"0 up",
       kUp,
       {0,                  // type
        2,                  // n
        0, 'K', 'P', '1',   // device 0, name
        3, 'J', 'o', 'y'},  // device 3, name
       [](const NetMessage& m) {
         EXPECT_EQ(m.count, 2);
         EXPECT_EQ(m.entries[1].device, 3);
         // The wire carries three letters and no NUL; the decoder has to add the terminator.
         EXPECT_STREQ(m.entries[0].name, "KP1");
       }},
      {"1 down",
       kDown,
       {1,      // type
        4,      // remote capacity
        2,      // n
        20,     // period_length
        9, 0,   // remote 9, device 0
        10, 3,  // remote 10, device 3
        5,      // home_team
        7},     // away_team
       [](const NetMessage& m) {
         EXPECT_EQ(m.capacity, 4);
         EXPECT_EQ(m.count, 2);
         EXPECT_EQ(m.period_length, 20);
         EXPECT_EQ(m.entries[1].remote, 10);
         EXPECT_EQ(m.entries[1].device, 3);
         EXPECT_EQ(m.home_team, 5);
         EXPECT_EQ(m.away_team, 7);
       }},
      {"2 down", kDown, {2}, nullptr},
      {"3 up",
       kUp,
       {3, 9, 2},  // remote 9, side code 2
       [](const NetMessage& m) {
         EXPECT_EQ(m.remote, 9);
         EXPECT_EQ(m.side_code, 2);
       }},
      {"3 down", kDown, {3, 12, 0}, [](const NetMessage& m) { EXPECT_EQ(m.remote, 12); }},
      {"4 down", kDown, {4, 18}, [](const NetMessage& m) { EXPECT_EQ(m.remote, 18); }},
      {"8 down",
       kDown,
       {8, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17},  // rules block
       [](const NetMessage& m) {
         EXPECT_EQ(m.rules[0], 1);
         EXPECT_EQ(m.rules[16], 17);
       }},
      {"9 up",
       kUp,
       {9, 2, 9, 10},  // n, remotes
       [](const NetMessage& m) {
         EXPECT_EQ(m.count, 2);
         EXPECT_EQ(m.entries[1].remote, 10);
       }},
      {"14 down", kDown, {14, 'K'}, [](const NetMessage& m) { EXPECT_EQ(m.letter, 'K'); }},
      {"15 down",
       kDown,
       {15,                       // type
        3, 1,                     // goals of side 0, of side 1
        0xFF,                     // manpower -1
        0,                        // 0
        0x10, 0x27, 0, 0,         // power-play time left 10000
        8, 0, 0, 0,               // record length 8
        0xAA, 0xBB, 0xCC, 0xDD},  // record contents
       [](const NetMessage& m) {
         EXPECT_EQ(m.goals[0], 3);
         EXPECT_EQ(m.goals[1], 1);
         // Manpower is a signed byte, so 0xFF reads as -1.
         EXPECT_EQ(m.manpower, -1);
         // Low byte first: 0x10, 0x27 is 0x2710, which is 10000.
         EXPECT_EQ(m.power_play_left, 10000u);
         ASSERT_EQ(m.record.size(), 8u);
         // The record's length of 8 includes its own four length bytes, so the contents begin at
         // index 4.
         EXPECT_EQ(m.record[4], 0xAA);
       }},
      {"16 up",
       kUp,
       {16, 1, 9, 0x05, 0, 0, 0x80},  // n, remote 9, button word 0x80000005
       [](const NetMessage& m) { EXPECT_EQ(m.entries[0].buttons, 0x80000005u); }},
      {"17 up",
       kUp,
       {17, 11},
       [](const NetMessage& m) {
         // Going up, this message may name a remote or be the type byte alone. The length is what
         // tells the two apart, and has_remote reports which it was.
         EXPECT_TRUE(m.has_remote);
         EXPECT_EQ(m.remote, 11);
       }},
      {"17 up bare", kUp, {17}, [](const NetMessage& m) { EXPECT_FALSE(m.has_remote); }},
      {"17 down",
       kDown,
       {17, 125, 3, 6},  // controller, phase, exit state
       [](const NetMessage& m) {
         // The same type going down has another layout, with three fields, which is why decoding
         // needs the direction.
         EXPECT_EQ(m.controller, 125);
         EXPECT_EQ(m.phase, 3);
         EXPECT_EQ(m.exit_state, 6);
       }},
      {"18 down",
       kDown,
       {18, 1, 9, 255, 'K', 'P', '2'},  // n, remote, team_side, name
       [](const NetMessage& m) {
         EXPECT_EQ(m.entries[0].team_side, 255);
         EXPECT_STREQ(m.entries[0].name, "KP2");
       }},
      {"19 down",
       kDown,
       {19,  1, 0,                                           // side 1
        100, 0, 101, 0, 102, 0, 103, 0, 104, 0, 105,  0,     // fatigue 0-5
        106, 0, 107, 0, 108, 0, 109, 0, 110, 0, 0x2C, 0x01,  // fatigue 6-11 (the last 300)
        1,   2, 3},                                          // first unit, chosen unit, pair
       [](const NetMessage& m) {
         EXPECT_EQ(m.side, 1);
         // The last pair, 0x2C, 0x01, is 0x012C = 300, a value too large for one byte, so it shows
         // that fatigue is read as 16 bits.
         EXPECT_EQ(m.fatigue[11], 300);
         EXPECT_EQ(m.chosen_pair, 3);
       }},
      {"20 down",
       kDown,
       {20, 0, 0, 2, 1, 4},  // side 0, menu column, unit, pair
       [](const NetMessage& m) {
         EXPECT_EQ(m.unit_or_column, 2);
         EXPECT_EQ(m.chosen_pair, 4);
       }},
      {"21 down", kDown, {21, 1, 0}, [](const NetMessage& m) { EXPECT_EQ(m.side, 1); }},  // side 1 as a u16
      {"25 down phase 4",
       kDown,
       {25, 4, 2, 0},  // phase 4, next period 2
       [](const NetMessage& m) { EXPECT_EQ(m.next_period, 2); }},
      {"25 down",
       kDown,
       {25, 0, 8},  // phase 0, exit state 8
       [](const NetMessage& m) { EXPECT_EQ(m.exit_state, 8); }},
      {"26 up", kUp, {26}, nullptr},
      {"26 down", kDown, {26}, nullptr},
      {"28 down",
       kDown,
       {28, 3, 0, 0, 0, 'a', 'b', 'c'},  // length 3, tables
       [](const NetMessage& m) { EXPECT_EQ(m.tables.size(), 3u); }},
      {"29 up", kUp, {29}, nullptr},
      {"29 down",
       kDown,
       {29, 1, 3},  // phase, exit state
       [](const NetMessage& m) {
         EXPECT_EQ(m.phase, 1);
         EXPECT_EQ(m.exit_state, 3);
       }},
      {"30 up",
       kUp,
       {30, 0xFF, 0xFF, 0xFF, 0xFF, 'h', 'i', 0},  // sender -1, text
       [](const NetMessage& m) {
         EXPECT_EQ(m.sender, -1);
         EXPECT_EQ(m.text, "hi");
       }},
      {"30 down", kDown, {30, 2, 0, 0, 0, 'y', 'o', 0}, [](const NetMessage& m) { EXPECT_EQ(m.sender, 2); }},
      {"31 down",
       kDown,
       {31, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
       [](const NetMessage& m) { EXPECT_EQ(m.commentary[11], 12); }},
      {"32 down", kDown, Concat({32}, EventRecord(core::kEvtIntermission)),  // a type without payload
       [](const NetMessage& m) {
         EXPECT_EQ(m.event_type, core::kEvtIntermission);
         EXPECT_TRUE(m.event_payload.empty());
       }},
      {"33 down", kDown, {33}, nullptr},
      {"34 up",
       kUp,
       {34, 2, 0, 9},  // n, remote - 9
       [](const NetMessage& m) {
         EXPECT_EQ(m.count, 2);
         // For this type the entry keeps the wire value, which is the remote number less 9. The 9
         // here therefore stands for remote 18.
         EXPECT_EQ(m.entries[1].remote, 9);
       }},
      {"34 up bare", kUp, {34}, nullptr},
      {"34 down", kDown, {34}, nullptr},
  };
  return vectors;
}

// Returns an empty vector when the encoder refuses. That cannot be mistaken for a message, since
// each one has at least its type byte.
Bytes Encode(const NetMessage& m, NetDirection direction) {
  PacketWriter writer;
  if (!EncodeNetMessage(m, direction, writer)) return {};
  return Bytes(writer.base(), writer.base() + writer.length());
}

TEST(Protocol, GoldenVectorsDecodeToTheirFieldsAndEncodeBack) {
  for (const Golden& golden : Vectors()) {
    SCOPED_TRACE(golden.name);
    NetMessage m;
    DecodeResult result = DecodeNetMessage(golden.bytes, golden.direction, m);
    ASSERT_EQ(result.status, DecodeStatus::kAccepted) << result.reason;
    EXPECT_EQ(static_cast<std::uint8_t>(m.type), golden.bytes[0]);
    if (golden.check) golden.check(m);
    // Encoding the decoded fields must give the same bytes again, which also catches a field that
    // is decoded but lost on the way back.
    EXPECT_EQ(Encode(m, golden.direction), golden.bytes);
  }
}

TEST(Protocol, SizesFollowTheFieldLists) {
  NetMessage m;
  m.type = NetMessageType::kJoinRequest;
  m.count = 2;
  EXPECT_EQ(Encode(m, kUp).size(), 10u);  // type, n, two entries of 4
  m.count = 5;
  EXPECT_EQ(Encode(m, kUp).size(), 22u);
  m.count = 6;
  // Five join entries are the limit. The encoder refuses a sixth instead of sending a shortened
  // list.
  EXPECT_TRUE(Encode(m, kUp).empty());

  m = NetMessage{};
  m.type = NetMessageType::kJoinAccept;
  m.count = 2;
  // Four bytes up to the period length, two entries of 2 and two team bytes make 10. With ten
  // entries it is 4 + 20 + 2 = 26.
  EXPECT_EQ(Encode(m, kDown).size(), 10u);
  m.count = 10;
  EXPECT_EQ(Encode(m, kDown).size(), 26u);

  for (NetMessageType type : {NetMessageType::kButtons, NetMessageType::kRoster}) {
    m = NetMessage{};
    m.type = type;
    m.count = 10;
    // A remote of 0 is out of range and would make the decode below fail.
    for (NetEntry& e : m.entries) e.remote = 9;
    NetDirection direction = type == NetMessageType::kButtons ? kUp : kDown;
    Bytes bytes = Encode(m, direction);
    // Both types use 5 bytes an entry, the remote with either a 4-byte button word or a side and
    // three letters: 2 + 10 * 5 = 52.
    EXPECT_EQ(bytes.size(), 52u);
    NetMessage back;
    EXPECT_EQ(DecodeNetMessage(bytes, direction, back).status, DecodeStatus::kAccepted);
  }
  for (NetMessageType type : {NetMessageType::kReady, NetMessageType::kLeave}) {
    m = NetMessage{};
    m.type = type;
    m.count = 10;
    // Both values name remote 18: the leave message counts from 0 and the ready message from 9.
    for (NetEntry& e : m.entries) e.remote = type == NetMessageType::kReady ? 18 : 9;
    Bytes bytes = Encode(m, kUp);
    EXPECT_EQ(bytes.size(), 12u);
    NetMessage back;
    EXPECT_EQ(DecodeNetMessage(bytes, kUp, back).status, DecodeStatus::kAccepted);
  }
  m = NetMessage{};
  m.type = NetMessageType::kLineProposal;
  EXPECT_EQ(Encode(m, kDown).size(), kLineProposalSize);
  m.type = NetMessageType::kPhase;
  m.phase = 4;
  m.next_period = 2;
  // In phase 4 a 16-bit next period follows the phase. In the phase used below, a single exit
  // state byte follows, which makes the message one byte shorter.
  EXPECT_EQ(Encode(m, kDown).size(), 4u);
  m.phase = 1;
  m.exit_state = 3;
  EXPECT_EQ(Encode(m, kDown).size(), 3u);
}

TEST(Protocol, TheLargestMessagesFitAndDecode) {
  Bytes record(kReplayRecordMax, 0x11);
  // The record has to begin with its own length, or the decoder would refuse it for not matching
  // the message.
  core::ByteWriter(std::span<std::uint8_t>(record.data(), 4)).U32(kReplayRecordMax);
  Bytes tables(kTablesMax, 0x22);
  std::string text(kChatTextMax, 'x');
  Bytes goal = EventRecord(core::kEvtGoal);
  Bytes goal_payload(core::EventPayloadSize(core::kEvtGoal), 0x33);

  struct Row {
    const char* name;
    NetMessage m;
    std::size_t size;
  };
  std::vector<Row> rows(4);
  rows[0] = {"15", {}, kFrameMax};
  rows[0].m.type = NetMessageType::kFrame;
  rows[0].m.record = record;
  rows[1] = {"28", {}, kTablesMessageMax};
  rows[1].m.type = NetMessageType::kTables;
  rows[1].m.tables = tables;
  rows[2] = {"30", {}, kChatMessageMax};
  rows[2].m.type = NetMessageType::kChat;
  rows[2].m.text = std::string_view(text);
  // The type byte, the fixed event record and the 164 payload bytes that belong to a goal.
  rows[3] = {"32 with the goal's payload", {}, 1 + kEventRecordSize + 164};
  rows[3].m.type = NetMessageType::kGameEvent;
  rows[3].m.event_record = goal;
  rows[3].m.event_payload = goal_payload;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Bytes bytes = Encode(row.m, kDown);
    EXPECT_EQ(bytes.size(), row.size);
    NetMessage back;
    DecodeResult result = DecodeNetMessage(bytes, kDown, back);
    EXPECT_EQ(result.status, DecodeStatus::kAccepted) << result.reason;
  }
  // These totals are written out as numbers so that a changed limit shows up here. A frame is 9
  // bytes plus a record of 380, the tables are 5 plus 3204, and a chat is 1 + 4 + 79 + 1 for type,
  // sender, text and NUL.
  EXPECT_EQ(kFrameMax, 389u);
  EXPECT_EQ(kTablesMessageMax, 3209u);
  EXPECT_EQ(kChatMessageMax, 85u);

  // A longer chat text is cut at 79 characters by the sender.
  NetMessage chat;
  chat.type = NetMessageType::kChat;
  std::string long_text(200, 'y');
  chat.text = long_text;
  EXPECT_EQ(Encode(chat, kUp).size(), kChatMessageMax);
  // Tables over their limit are not sent.
  Bytes too_many(kTablesMax + 1, 0);
  NetMessage big;
  big.type = NetMessageType::kTables;
  // One byte over the limit. Unlike chat text, tables are not cut to fit; the whole message is
  // refused.
  big.tables = too_many;
  EXPECT_TRUE(Encode(big, kDown).empty());
}

// The last valid value at each end of every range is accepted; the values just outside
// are refused by the rows of the next test.
TEST(Protocol, BothEdgesOfEveryRangeAreAccepted) {
  Bytes record_4 = {15, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0};  // a replay record of its length word alone
  Bytes event_220 = Concat({32}, EventRecord(core::kEventTypeMax));
  // The highest event type is valid only with as many payload bytes as its type calls for; zeros
  // will do.
  event_220.resize(event_220.size() + core::EventPayloadSize(core::kEventTypeMax), 0);
  Bytes accept_10 = {1, 10, 10, 20};  // capacity 10, ten entries
  // Ten entries use up remotes 9 to 18 exactly, each with the highest device number, 8.
  for (std::uint8_t r = 9; r <= 18; ++r) accept_10.insert(accept_10.end(), {r, 8});
  accept_10.insert(accept_10.end(), {5, 7});
  Bytes join_5 = {0, 5};
  // A name shorter than three letters is filled up with zeros, which the decoder insists on.
  for (int i = 0; i < 5; ++i) join_5.insert(join_5.end(), {8, 'a', 0, 0});
  struct Row {
    const char* name;
    NetDirection direction;
    Bytes bytes;
  };
  const std::vector<Row> rows = {
      {"remote 9 and 18", kUp, {9, 2, 9, 18}},
      {"device 0 and 8, five join entries", kUp, join_5},
      {"capacity and count 10, remotes 9-18, device 8", kDown, accept_10},
      {"side code 0", kUp, {3, 9, 0}},
      {"team sides 0, 1 and 255", kDown, {18, 3, 9, 0, 'a', 0, 0, 10, 1, 'b', 0, 0, 11, 255, 0, 0, 0}},
      {"phase 0, exit state 3", kDown, {25, 0, 3}},
      {"phase 5 (quitting), exit state 8", kDown, {25, 5, 8}},
      {"exit state 6", kDown, {29, 3, 6}},
      {"exit state 7", kDown, {17, 0, 5, 7}},
      {"next period 1", kDown, {25, 4, 1, 0}},
      {"next period 99", kDown, {25, 4, 99, 0}},
      {"19 for side 0", kDown, Concat({19, 0, 0}, Bytes(27, 0))},
      {"20 for side 1", kDown, {20, 1, 0, 0, 0, 0}},
      {"a replay record of 4 bytes", kDown, record_4},
      {"event type 220", kDown, event_220},
      {"leave remote 9 and 18", kUp, {34, 2, 0, 9}},
      {"an empty chat text", kUp, {30, 0, 0, 0, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    NetMessage m;
    DecodeResult result = DecodeNetMessage(row.bytes, row.direction, m);
    EXPECT_EQ(result.status, DecodeStatus::kAccepted) << result.reason;
    // Values at the edge must also survive encoding, not just be accepted.
    EXPECT_EQ(Encode(m, row.direction), row.bytes);
  }
}

// A chat text travels as typed, DEL and all: the server relays a client's line
// unchanged. Only the line shown on screen blanks control characters.
TEST(Protocol, AChatTextWithDelTravelsUnchanged) {
  const Bytes bytes = {30, 2, 0, 0, 0, 'a', 0x7F, 'b', 0};
  for (NetDirection direction : {kUp, kDown}) {
    NetMessage m;
    ASSERT_EQ(DecodeNetMessage(bytes, direction, m).status, DecodeStatus::kAccepted);
    // The literal is split because 'b' is a hexadecimal digit: written in one piece, the escape
    // would run on and take it in.
    EXPECT_EQ(m.text,
              "a\x7f"
              "b");
    EXPECT_EQ(Encode(m, direction), bytes);
  }
}

// One rule per row: each malformed message and the reason it is refused.
TEST(ProtocolMalformed, EachRuleRefusesItsMessage) {
  Bytes goal_short = Concat({32}, EventRecord(core::kEvtGoal));  // the 164 payload bytes missing
  Bytes type_221 = Concat({32}, EventRecord(221));
  Bytes frame_mismatch = {15, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 1, 2, 3, 4};  // says 9, has 8
  Bytes frame_381 = {15, 0, 0, 0, 0, 0, 0, 0, 0, 0x7D, 0x01, 0, 0};             // a record of 381 bytes
  // All 381 bytes are really there, so the stated length agrees with the message and the upper
  // limit is the only rule left to refuse it.
  frame_381.resize(9 + 381, 0);
  // 0x0C85 is 3205, one more than the largest tables allowed. The resize below again makes the
  // length itself correct.
  Bytes tables_3205 = {28, 0x85, 0x0C, 0, 0};
  tables_3205.resize(5 + 3205, 0);
  Bytes chat_80 = {30, 0, 0, 0, 0};
  // Eighty letters and a proper NUL, so that the length of the text is the one thing wrong.
  chat_80.insert(chat_80.end(), 80, 'c');
  chat_80.push_back(0);
  struct Row {
    const char* name;
    NetDirection direction;
    Bytes bytes;
    const char* reason;
  };
  // Where a message breaks two rules, the expected reason fixes which check comes first. The bytes
  // {16, 11} announce eleven entries and hold none, yet the limit is reported, not the missing
  // bytes. A u16 side of {0, 1} is 256 and must be refused too, which shows that the high byte is
  // not ignored.
  const std::vector<Row> rows = {
      {"remote 0", kDown, {4, 0}, "remote number out of range"},
      {"remote 8", kUp, {3, 8, 0}, "remote number out of range"},
      {"remote 19", kUp, {16, 1, 19, 0, 0, 0, 0}, "remote number out of range"},
      {"remote 255", kUp, {9, 1, 255}, "remote number out of range"},
      {"remote 10 in 34", kUp, {34, 1, 10}, "remote number out of range"},
      {"empty leave list", kUp, {34, 0}, "empty leave list"},
      {"device 9", kUp, {0, 1, 9, 'a', 'b', 'c'}, "device out of range"},
      {"bytes after a join name", kUp, {0, 2, 0, 'K', 'P', '1', 0, 0, 'o', 'y'}, "name not padded with zeros"},
      {"bytes after a roster name", kDown, {18, 1, 9, 0, 'a', 0, 'c'}, "name not padded with zeros"},
      {"n past the bytes", kUp, {9, 3, 9, 10}, "count larger than the message"},
      {"six join entries", kUp, {0, 6}, "count over its limit"},
      {"eleven buttons", kUp, {16, 11}, "count over its limit"},
      {"capacity 11", kDown, {1, 11, 0, 20, 5, 7}, "capacity out of range"},
      {"phase 6", kDown, {25, 6, 3}, "phase out of range"},
      {"exit state 2", kDown, {25, 0, 2}, "exit state out of range"},
      {"exit state 4", kDown, {29, 0, 4}, "exit state out of range"},
      {"exit state 5", kDown, {25, 0, 5}, "exit state out of range"},
      {"exit state 9", kDown, {17, 0, 0, 9}, "exit state out of range"},
      {"pause phase 6", kDown, {17, 0, 6, 3}, "phase out of range"},
      {"next period 0", kDown, {25, 4, 0, 0}, "next period out of range"},
      {"next period 100", kDown, {25, 4, 100, 0}, "next period out of range"},
      {"side code 3", kUp, {3, 9, 3}, "side code out of range"},
      {"team side 2", kDown, {18, 1, 9, 2, 'a', 'b', 'c'}, "team side out of range"},
      {"u16 side 2", kDown, {21, 2, 0}, "side out of range"},
      {"u16 side 256", kDown, {21, 0, 1}, "side out of range"},
      {"19 for side 2", kDown, Concat({19, 2, 0}, Bytes(27, 0)), "side out of range"},
      {"20 for side 2", kDown, {20, 2, 0, 0, 0, 0}, "side out of range"},
      {"tables 3205", kDown, tables_3205, "tables longer than their limit"},
      {"tables past the message", kDown, {28, 4, 0, 0, 0, 1, 2}, "tables length differs from the message"},
      {"frame length mismatch", kDown, frame_mismatch, "replay record length differs from the message"},
      {"frame record too long", kDown, frame_381, "replay record length out of range"},
      {"frame record too short",
       kDown,
       {15, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0},
       "replay record length differs from the message"},
      {"capacity 10 with 11 entries", kDown, {1, 10, 11, 20}, "count over its limit"},
      {"chat without NUL", kUp, {30, 0, 0, 0, 0, 'a', 'b'}, "chat text without its NUL"},
      {"chat of 80", kUp, chat_80, "chat text longer than 79 characters"},
      {"chat trailing", kUp, {30, 0, 0, 0, 0, 'a', 0, 'b'}, "trailing bytes"},
      {"event type 221", kDown, type_221, "event type above 220"},
      {"goal without payload", kDown, goal_short, "event payload differs from its type's size"},
      {"empty", kDown, {}, "empty message"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    NetMessage m;
    DecodeResult result = DecodeNetMessage(row.bytes, row.direction, m);
    EXPECT_EQ(result.status, DecodeStatus::kMalformed);
    // Comparing the text as well as the status shows that the intended rule refused the message,
    // not some other one that happened to fail.
    EXPECT_STREQ(result.reason, row.reason);
  }
}

TEST(ProtocolMalformed, UnknownTypesAndWrongDirectionsAreIgnored) {
  struct Row {
    NetDirection direction;
    std::uint8_t type;
  };
  // Mixes types that exist only in the opposite direction, such as 15 going up, with numbers that
  // have no message in either, such as 35 and 255.
  for (Row row : {Row{kUp, 1}, Row{kUp, 15}, Row{kDown, 0}, Row{kDown, 16}, Row{kDown, 9}, Row{kUp, 5}, Row{kDown, 27},
                  Row{kDown, 35}, Row{kUp, 255}, Row{kUp, 19}, Row{kUp, 20}, Row{kUp, 21}, Row{kUp, 25}, Row{kDown, 22},
                  Row{kDown, 23}, Row{kDown, 24}, Row{kUp, 33}}) {
    SCOPED_TRACE(int(row.type));
    Bytes bytes = {row.type, 0, 0};
    NetMessage m;
    // This status differs from malformed: the type is turned away for its direction, whatever the
    // two bytes after it hold.
    EXPECT_EQ(DecodeNetMessage(bytes, row.direction, m).status, DecodeStatus::kNotThisDirection);
  }
}

TEST(ProtocolMalformed, EveryGoldenVectorCutOrExtendedIsRefused) {
  // Results that are another allowed form of the same message.
  auto other_form = [](const Golden& golden, const Bytes& bytes) {
    // Cutting a pause or leave message going up down to its type byte gives the bare form, which
    // is valid by itself. No other cut is excused.
    return bytes.size() == 1 && golden.direction == kUp &&
           (bytes[0] == static_cast<std::uint8_t>(NetMessageType::kPause) ||
            bytes[0] == static_cast<std::uint8_t>(NetMessageType::kLeave));
  };
  for (const Golden& golden : Vectors()) {
    SCOPED_TRACE(golden.name);
    // Starts at 0, so the empty message is tried for each vector, and stops one byte short of the
    // full one.
    for (std::size_t length = 0; length < golden.bytes.size(); ++length) {
      Bytes cut(golden.bytes.begin(), golden.bytes.begin() + length);
      NetMessage m;
      DecodeResult result = DecodeNetMessage(cut, golden.direction, m);
      if (other_form(golden, cut)) {
        EXPECT_EQ(result.status, DecodeStatus::kAccepted) << "cut to " << length;
      } else {
        EXPECT_EQ(result.status, DecodeStatus::kMalformed) << "cut to " << length;
      }
    }
    Bytes extended = golden.bytes;
    // The value matters for the bare pause and leave messages, where an added byte is read as a
    // remote or a count. 255 is out of range for both, whereas a 9 after a bare pause would make a
    // valid message.
    extended.push_back(0xFF);
    NetMessage m;
    EXPECT_EQ(DecodeNetMessage(extended, golden.direction, m).status, DecodeStatus::kMalformed);
  }
}

}  // namespace
}  // namespace net
