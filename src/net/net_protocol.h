#pragma once
// The network game's messages. Each opens with a one-byte type, then its fields packed
// without gaps, little-endian. Up: client to server. Down: server to one client or to
// all. Delivery: G guaranteed, P plain.
//
//  type  name            dir   del  fields after the type byte
//   0    JoinRequest     up    G    u8 n (<=5); n x {u8 device 0-8, char[3] name}
//   1    JoinAccept      down  G    u8 capacity (<=10); u8 n (<=10); u8 period_length;
//                                   n x {u8 remote 9-18, u8 device 0-8}; u8 home_team; u8 away_team
//   2    JoinRefuse      down  G    -
//   3    ChooseSide      both  G    u8 remote 9-18; u8 side code 0-2
//   4    SideRefused     down  G    u8 remote 9-18
//   8    StartMatch      down  P    rules block (17 bytes)
//   9    Ready           up    G    u8 n (<=10); n x u8 remote 9-18
//  14    StateLetter     down  P    u8 letter
//  15    Frame           down  P    u8 side-0 goals; u8 side-1 goals; i8 manpower; u8 0;
//                                   u32 power-play time left; replay record (u32 length = the
//                                   bytes that remain, 4-316, then the record)
//  16    Buttons         up    P    u8 n (<=10); n x {u8 remote 9-18, u32 button word}
//  17    Pause           up    P    [u8 remote 9-18]  (absent without a bound local remote)
//  17    Pause           down  P    u8 controller; u8 phase 0-5; u8 exit state 3/6/7/8
//  18    Roster          down  G    u8 n (<=10); n x {u8 remote 9-18, u8 team_side 0/1/255, char[3] name}
//  19    LineProposal    down  P    u16 side 0/1; 12 x u16 fatigue; u8 first unit; u8 chosen unit;
//                                   u8 chosen pair
//  20    LineChange      down  P    u16 side 0/1; u8 menu column; u8 chosen unit; u8 chosen pair
//  21    LineEnd         down  P    u16 side 0/1
//  25    Phase           down  P    u8 phase 0-5; phase 4: u16 next period 1-99, else u8 exit state
//  26    StartPressed    up    G    -
//  26    StartPressed    down  P    -
//  28    Tables          down  P    u32 length (<=3204, = the bytes that remain); the packed tables
//  29    Resume          up    G    -
//  29    Resume          down  P    u8 phase 0-5; u8 exit state
//  30    Chat            both  P    u32 sender; text (<=79 characters) and its NUL, the last byte
//  31    Commentary      down  P    12 bytes: the colour-commentary request
//  32    GameEvent       down  P    the 68-byte event record (type at offset 12, <=220), then
//                                   exactly the catalogue's payload size for that type
//  33    EndMatch        down  P    -  (the client leaves the match, as on 2 and 34)
//  34    Leave           up    G    u8 n (<=10); n x u8 (remote - 9), 0-9; or the type byte alone
//  34    Leave           down  P    -
// Every other type and direction (22-24 among them: reserved, never sent) is not a
// message of that direction and is ignored. The table of these layouts in
// net_protocol.cpp drives the decoder, the encoder and the field walk alike.
#include <cstdint>
#include <span>
#include <string_view>

#include "net/packet_writer.h"

namespace net {

enum class NetMessageType : std::uint8_t {
  kJoinRequest = 0,
  kJoinAccept = 1,
  kJoinRefuse = 2,
  kChooseSide = 3,
  kSideRefused = 4,
  kUnused5 = 5,
  kUnused6 = 6,
  kUnused7 = 7,
  kStartMatch = 8,
  kReady = 9,
  kUnused10 = 10,
  kUnused11 = 11,
  kUnused12 = 12,
  kUnused13 = 13,
  kStateLetter = 14,
  kFrame = 15,
  kButtons = 16,
  kPause = 17,
  kRoster = 18,
  kLineProposal = 19,
  kLineChange = 20,
  kLineEnd = 21,
  kUnused22 = 22,
  kUnused23 = 23,
  kUnused24 = 24,
  kPhase = 25,
  kStartPressed = 26,
  kUnused27 = 27,
  kTables = 28,
  kResume = 29,
  kChat = 30,
  kCommentary = 31,
  kGameEvent = 32,
  kEndMatch = 33,
  kLeave = 34,
};
inline constexpr std::uint8_t kNetMessageTypeMax = 34;

enum class NetDirection : std::uint8_t { kUp, kDown };

// Limits.
inline constexpr std::size_t kMaxJoinEntries = 5;
inline constexpr std::size_t kMaxListEntries = 10;
inline constexpr std::size_t kRulesBlockSize = 17;
inline constexpr std::size_t kReplayRecordMax = 380;  // the replay codec's largest record
inline constexpr std::size_t kReplayRecordMin = 4;
inline constexpr std::size_t kTablesMax = 3204;
inline constexpr std::size_t kChatTextMax = 79;
inline constexpr std::size_t kCommentarySize = 12;
inline constexpr std::size_t kEventRecordSize = 68;
inline constexpr std::size_t kNameSize = 3;
inline constexpr std::uint8_t kFirstRemote = 9;
inline constexpr std::uint8_t kLastRemote = 18;
inline constexpr std::uint8_t kLastDevice = 8;
inline constexpr std::uint8_t kLastPhase = 5;
inline constexpr std::uint8_t kPhaseBetweenPeriods = 4;
inline constexpr std::uint16_t kLastPeriod = 99;
inline constexpr std::uint8_t kNoTeamSide = 255;

// Message sizes, the type byte included.
inline constexpr std::size_t kFrameHeaderSize = 1 + 8;
inline constexpr std::size_t kFrameMax = kFrameHeaderSize + kReplayRecordMax;  // 389
inline constexpr std::size_t kTablesMessageMax = 1 + 4 + kTablesMax;           // 3209
inline constexpr std::size_t kChatMessageMax = 1 + 4 + kChatTextMax + 1;       // 85
inline constexpr std::size_t kButtonsMessageMax = 2 + 5 * kMaxListEntries;     // 52
inline constexpr std::size_t kRosterMessageMax = 2 + 5 * kMaxListEntries;      // 52
inline constexpr std::size_t kLineProposalSize = 1 + 2 + 24 + 3;               // 30

// One decoded message: the fields of its type and direction; the rest stay zero.
// Views point into the received buffer and last until the next receive.
struct NetEntry {
  std::uint8_t remote = 0;     // 1, 9, 16, 18; 34 up: remote - 9
  std::uint8_t device = 0;     // 0, 1
  std::uint8_t team_side = 0;  // 18
  char name[kNameSize + 1] = {};  // 0, 18 (terminated here)
  std::uint32_t buttons = 0;   // 16
};

struct NetMessage {
  NetMessageType type = NetMessageType::kJoinRequest;
  std::uint8_t count = 0;
  NetEntry entries[kMaxListEntries];
  std::uint8_t capacity = 0;       // 1
  std::uint8_t period_length = 0;  // 1
  std::uint8_t home_team = 0;      // 1
  std::uint8_t away_team = 0;      // 1
  std::uint8_t remote = 0;         // 3, 4, 17 up
  bool has_remote = false;         // 17 up
  std::uint8_t side_code = 0;      // 3
  std::uint8_t rules[kRulesBlockSize] = {};  // 8
  std::uint8_t letter = 0;         // 14
  std::uint8_t goals[2] = {};      // 15: side 0's, then side 1's
  std::int8_t manpower = 0;        // 15
  std::uint8_t frame_pad = 0;      // 15
  std::uint32_t power_play_left = 0;       // 15
  std::span<const std::uint8_t> record;    // 15: the whole replay record, its length word first
  std::uint8_t controller = 0;     // 17 down
  std::uint8_t phase = 0;          // 17 down, 25, 29 down
  std::uint8_t exit_state = 0;     // 17 down, 25 (phase not 4), 29 down
  std::uint16_t next_period = 0;   // 25 (phase 4)
  std::uint16_t side = 0;          // 19, 20, 21
  std::uint16_t fatigue[12] = {};  // 19
  std::uint8_t unit_or_column = 0; // 19 first unit, 20 menu column
  std::uint8_t chosen_unit = 0;    // 19, 20
  std::uint8_t chosen_pair = 0;    // 19, 20
  std::span<const std::uint8_t> tables;    // 28
  std::int32_t sender = 0;         // 30
  std::string_view text;           // 30
  std::uint8_t commentary[kCommentarySize] = {};  // 31
  std::span<const std::uint8_t> event_record;     // 32: 68 bytes
  std::span<const std::uint8_t> event_payload;    // 32: the catalogue's size for its type
  std::uint32_t event_type = 0;    // 32
};

enum class DecodeStatus { kAccepted, kMalformed, kNotThisDirection };
struct DecodeResult {
  DecodeStatus status = DecodeStatus::kAccepted;
  const char* reason = "";  // why a message is malformed (a fixed text)
};

// True when the type travels in that direction.
bool IsNetMessage(std::uint8_t type, NetDirection direction);
const char* NetMessageName(std::uint8_t type);

// Builds the message in the writer (reset first). False, with nothing to send, when
// the type does not travel in that direction, a field is out of its range, or the
// writer overflowed. A chat text is cut at 79 characters.
bool EncodeNetMessage(const NetMessage& message, NetDirection direction, PacketWriter& writer);

// Decodes a received message into out (reset first) without allocating.
DecodeResult DecodeNetMessage(std::span<const std::uint8_t> bytes, NetDirection direction, NetMessage& out);

// Each field of a decoded message, in wire order, under its name ("capacity",
// "entry[1].remote", "fatigue[11]" ...): numbers, texts and byte runs.
class NetFieldVisitor {
 public:
  virtual ~NetFieldVisitor() = default;
  virtual void Number(std::string_view name, long long value) = 0;
  virtual void Text(std::string_view name, std::string_view value) = 0;
  virtual void Bytes(std::string_view name, std::span<const std::uint8_t> value) = 0;
};
void VisitNetFields(const NetMessage& message, NetDirection direction, NetFieldVisitor& visitor);

}  // namespace net
