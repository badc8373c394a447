#include "net/net_protocol.h"

#include <algorithm>
#include <cstring>

#include "core/byte_io.h"
#include "core/event_catalogue.h"

namespace net {
namespace {

using Type = NetMessageType;

// Which types travel up and which down (bit per type).
constexpr std::uint64_t Bit(Type type) { return std::uint64_t{1} << static_cast<unsigned>(type); }
constexpr std::uint64_t kUpTypes = Bit(Type::kJoinRequest) | Bit(Type::kChooseSide) | Bit(Type::kReady) |
                                   Bit(Type::kButtons) | Bit(Type::kPause) | Bit(Type::kStartPressed) |
                                   Bit(Type::kResume) | Bit(Type::kChat) | Bit(Type::kLeave);
constexpr std::uint64_t kDownTypes =
    Bit(Type::kJoinAccept) | Bit(Type::kJoinRefuse) | Bit(Type::kChooseSide) | Bit(Type::kSideRefused) |
    Bit(Type::kStartMatch) | Bit(Type::kStateLetter) | Bit(Type::kFrame) | Bit(Type::kPause) | Bit(Type::kRoster) |
    Bit(Type::kLineProposal) | Bit(Type::kLineChange) | Bit(Type::kLineEnd) | Bit(Type::kBare22) | Bit(Type::kBare23) |
    Bit(Type::kBare24) | Bit(Type::kPhase) | Bit(Type::kStartPressed) | Bit(Type::kTables) | Bit(Type::kResume) |
    Bit(Type::kChat) | Bit(Type::kCommentary) | Bit(Type::kGameEvent) | Bit(Type::kBare33) | Bit(Type::kLeave);

bool IsRemote(std::uint8_t n) { return n >= kFirstRemote && n <= kLastRemote; }
bool IsDevice(std::uint8_t n) { return n <= kLastDevice; }
bool IsSideCode(std::uint8_t n) { return n <= 2; }
bool IsTeamSide(std::uint8_t n) { return n == 0 || n == 1 || n == kNoTeamSide; }
bool IsPhase(std::uint8_t n) { return n <= kLastPhase; }
bool IsExitState(std::uint8_t n) { return n == 3 || n == 6 || n == 7 || n == 8; }
bool IsPeriod(std::uint16_t n) { return n >= 1 && n <= kLastPeriod; }
bool IsSide(std::uint16_t n) { return n <= 1; }

// The decoder's state: the reader and the first reason a message was refused.
class Decoder {
 public:
  Decoder(std::span<const std::uint8_t> bytes) : reader_(bytes) {}
  core::ByteReader& in() { return reader_; }
  bool Check(bool condition, const char* reason) {
    if (!condition && !reason_) reason_ = reason;
    return condition;
  }
  // A count: within its limit and with room for count entries of entry_size bytes.
  bool Count(std::uint8_t n, std::size_t limit, std::size_t entry_size) {
    if (!reader_.ok()) return Check(false, "short message");
    if (!Check(n <= limit, "count over its limit")) return false;
    return Check(std::size_t{n} * entry_size <= reader_.remaining(), "count larger than the message");
  }
  // Three bytes, zero-padded after a shorter name: bytes after the end would be lost
  // when the message is sent on, so they are refused.
  void Name(char* out) {
    reader_.Bytes(out, kNameSize);
    out[kNameSize] = 0;
    const std::size_t end = std::strlen(out);
    for (std::size_t i = end; i < kNameSize; ++i)
      if (!Check(out[i] == 0, "name not padded with zeros")) return;
  }
  DecodeResult Finish() {
    if (!reason_ && !reader_.ok()) reason_ = "short message";
    if (!reason_ && reader_.remaining() != 0) reason_ = "trailing bytes";
    if (reason_) return {DecodeStatus::kMalformed, reason_};
    return {DecodeStatus::kAccepted, ""};
  }
  bool failed() const { return reason_ != nullptr; }

 private:
  core::ByteReader reader_;
  const char* reason_ = nullptr;
};

void DecodeFields(Decoder& d, NetDirection direction, NetMessage& m) {
  core::ByteReader& in = d.in();
  switch (m.type) {
    case Type::kJoinRequest:
      m.count = in.U8();
      if (!d.Count(m.count, kMaxJoinEntries, 1 + kNameSize)) return;
      for (std::uint8_t i = 0; i < m.count; ++i) {
        m.entries[i].device = in.U8();
        d.Name(m.entries[i].name);
        if (!d.Check(IsDevice(m.entries[i].device), "device out of range")) return;
      }
      return;
    case Type::kJoinAccept:
      m.capacity = in.U8();
      m.count = in.U8();
      m.period_length = in.U8();
      if (!d.Check(m.capacity <= kMaxListEntries, "capacity out of range")) return;
      if (!d.Count(m.count, kMaxListEntries, 2)) return;
      for (std::uint8_t i = 0; i < m.count; ++i) {
        m.entries[i].remote = in.U8();
        m.entries[i].device = in.U8();
        if (!d.Check(IsRemote(m.entries[i].remote), "remote number out of range")) return;
        if (!d.Check(IsDevice(m.entries[i].device), "device out of range")) return;
      }
      m.home_team = in.U8();
      m.away_team = in.U8();
      return;
    case Type::kChooseSide:
      m.remote = in.U8();
      m.side_code = in.U8();
      if (in.ok()) {
        d.Check(IsRemote(m.remote), "remote number out of range") &&
            d.Check(IsSideCode(m.side_code), "side code out of range");
      }
      return;
    case Type::kSideRefused:
      m.remote = in.U8();
      if (in.ok()) d.Check(IsRemote(m.remote), "remote number out of range");
      return;
    case Type::kStartMatch:
      in.Bytes(m.rules, kRulesBlockSize);
      return;
    case Type::kReady:
      m.count = in.U8();
      if (!d.Count(m.count, kMaxListEntries, 1)) return;
      for (std::uint8_t i = 0; i < m.count; ++i) {
        m.entries[i].remote = in.U8();
        if (!d.Check(IsRemote(m.entries[i].remote), "remote number out of range")) return;
      }
      return;
    case Type::kStateLetter:
      m.letter = in.U8();
      return;
    case Type::kFrame: {
      m.goals[0] = in.U8();
      m.goals[1] = in.U8();
      m.manpower = in.I8();
      m.frame_pad = in.U8();
      m.power_play_left = in.U32();
      std::size_t remaining = in.remaining();
      core::ByteReader peek(in.current(), remaining);
      std::uint32_t length = peek.U32();
      if (!d.Check(in.ok() && peek.ok(), "short message")) return;
      if (!d.Check(length == remaining, "replay record length differs from the message")) return;
      if (!d.Check(length >= kReplayRecordMin && length <= kReplayRecordMax, "replay record length out of range")) {
        return;
      }
      m.record = in.View(length);
      return;
    }
    case Type::kButtons:
      m.count = in.U8();
      if (!d.Count(m.count, kMaxListEntries, 5)) return;
      for (std::uint8_t i = 0; i < m.count; ++i) {
        m.entries[i].remote = in.U8();
        m.entries[i].buttons = in.U32();
        if (!d.Check(IsRemote(m.entries[i].remote), "remote number out of range")) return;
      }
      return;
    case Type::kPause:
      if (direction == NetDirection::kUp) {
        if (in.remaining() == 0) return;  // no bound local remote
        m.has_remote = true;
        m.remote = in.U8();
        d.Check(IsRemote(m.remote), "remote number out of range");
        return;
      }
      m.controller = in.U8();
      m.phase = in.U8();
      m.exit_state = in.U8();
      if (in.ok()) {
        d.Check(IsPhase(m.phase), "phase out of range") &&
            d.Check(IsExitState(m.exit_state), "exit state out of range");
      }
      return;
    case Type::kRoster:
      m.count = in.U8();
      if (!d.Count(m.count, kMaxListEntries, 2 + kNameSize)) return;
      for (std::uint8_t i = 0; i < m.count; ++i) {
        m.entries[i].remote = in.U8();
        m.entries[i].team_side = in.U8();
        d.Name(m.entries[i].name);
        if (!d.Check(IsRemote(m.entries[i].remote), "remote number out of range")) return;
        if (!d.Check(IsTeamSide(m.entries[i].team_side), "team side out of range")) return;
      }
      return;
    case Type::kLineProposal:
      m.side = in.U16();
      for (std::uint16_t& value : m.fatigue) value = in.U16();
      m.unit_or_column = in.U8();
      m.chosen_unit = in.U8();
      m.chosen_pair = in.U8();
      if (in.ok()) d.Check(IsSide(m.side), "side out of range");
      return;
    case Type::kLineChange:
      m.side = in.U16();
      m.unit_or_column = in.U8();
      m.chosen_unit = in.U8();
      m.chosen_pair = in.U8();
      if (in.ok()) d.Check(IsSide(m.side), "side out of range");
      return;
    case Type::kLineEnd:
      m.side = in.U16();
      if (in.ok()) d.Check(IsSide(m.side), "side out of range");
      return;
    case Type::kPhase:
      m.phase = in.U8();
      if (!in.ok() || !d.Check(IsPhase(m.phase), "phase out of range")) return;
      if (m.phase == kPhaseBetweenPeriods) {
        m.next_period = in.U16();
        if (in.ok()) d.Check(IsPeriod(m.next_period), "next period out of range");
      } else {
        m.exit_state = in.U8();
        if (in.ok()) d.Check(IsExitState(m.exit_state), "exit state out of range");
      }
      return;
    case Type::kTables: {
      std::uint32_t length = in.U32();
      if (!in.ok()) return;
      if (!d.Check(length <= kTablesMax, "tables longer than their limit")) return;
      if (!d.Check(length == in.remaining(), "tables length differs from the message")) return;
      m.tables = in.View(length);
      return;
    }
    case Type::kResume:
      if (direction == NetDirection::kUp) return;
      m.phase = in.U8();
      m.exit_state = in.U8();
      if (in.ok()) {
        d.Check(IsPhase(m.phase), "phase out of range") &&
            d.Check(IsExitState(m.exit_state), "exit state out of range");
      }
      return;
    case Type::kChat: {
      m.sender = in.I32();
      if (!in.ok()) return;
      std::size_t remaining = in.remaining();
      const std::uint8_t* text = in.current();
      const void* nul = remaining ? std::memchr(text, 0, remaining) : nullptr;
      if (!d.Check(nul != nullptr, "chat text without its NUL")) return;
      std::size_t length = static_cast<const std::uint8_t*>(nul) - text;
      if (!d.Check(length <= kChatTextMax, "chat text longer than 79 characters")) return;
      m.text = std::string_view(reinterpret_cast<const char*>(text), length);
      in.Skip(length + 1);
      return;
    }
    case Type::kCommentary:
      in.Bytes(m.commentary, kCommentarySize);
      return;
    case Type::kGameEvent: {
      std::span<const std::uint8_t> record = in.View(kEventRecordSize);
      if (!in.ok()) return;
      core::ByteReader fields(record);
      fields.Seek(12);
      m.event_type = fields.U32();
      if (!d.Check(m.event_type <= core::kEventTypeMax, "event type above 220")) return;
      std::uint32_t payload = core::EventPayloadSize(m.event_type);
      if (!d.Check(in.remaining() == payload, "event payload differs from its type's size")) return;
      m.event_record = record;
      m.event_payload = in.View(payload);
      return;
    }
    case Type::kLeave:
      if (direction == NetDirection::kDown || in.remaining() == 0) return;  // the type byte alone
      m.count = in.U8();
      // An empty list would read as the type byte alone, which means the whole machine leaves.
      if (!d.Check(m.count > 0, "empty leave list")) return;
      if (!d.Count(m.count, kMaxListEntries, 1)) return;
      for (std::uint8_t i = 0; i < m.count; ++i) {
        m.entries[i].remote = in.U8();
        if (!d.Check(m.entries[i].remote <= kLastRemote - kFirstRemote, "remote number out of range")) return;
      }
      return;
    default:  // the bare messages
      return;
  }
}

void WriteName(PacketWriter& w, const char* name) {
  char field[kNameSize] = {};
  for (std::size_t i = 0; i < kNameSize && name[i]; ++i) field[i] = name[i];
  w.WriteBytes(field, kNameSize);
}

// Field ranges the encoder refuses to send, mirroring the decoder.
bool EncodeFields(const NetMessage& m, NetDirection direction, PacketWriter& w) {
  switch (m.type) {
    case Type::kJoinRequest:
      if (m.count > kMaxJoinEntries) return false;
      w.WriteU8(m.count);
      for (std::uint8_t i = 0; i < m.count; ++i) {
        w.WriteU8(m.entries[i].device);
        WriteName(w, m.entries[i].name);
      }
      return true;
    case Type::kJoinAccept:
      if (m.count > kMaxListEntries) return false;
      w.WriteU8(m.capacity);
      w.WriteU8(m.count);
      w.WriteU8(m.period_length);
      for (std::uint8_t i = 0; i < m.count; ++i) {
        w.WriteU8(m.entries[i].remote);
        w.WriteU8(m.entries[i].device);
      }
      w.WriteU8(m.home_team);
      w.WriteU8(m.away_team);
      return true;
    case Type::kChooseSide:
      w.WriteU8(m.remote);
      w.WriteU8(m.side_code);
      return true;
    case Type::kSideRefused:
      w.WriteU8(m.remote);
      return true;
    case Type::kStartMatch:
      w.WriteBytes(m.rules, kRulesBlockSize);
      return true;
    case Type::kReady:
      if (m.count > kMaxListEntries) return false;
      w.WriteU8(m.count);
      for (std::uint8_t i = 0; i < m.count; ++i) w.WriteU8(m.entries[i].remote);
      return true;
    case Type::kStateLetter:
      w.WriteU8(m.letter);
      return true;
    case Type::kFrame:
      if (m.record.size() < kReplayRecordMin || m.record.size() > kReplayRecordMax) return false;
      w.WriteU8(m.goals[0]);
      w.WriteU8(m.goals[1]);
      w.WriteU8(static_cast<std::uint8_t>(m.manpower));
      w.WriteU8(m.frame_pad);
      w.WriteU32(m.power_play_left);
      w.WriteBytes(m.record.data(), static_cast<std::uint32_t>(m.record.size()));
      return true;
    case Type::kButtons:
      if (m.count > kMaxListEntries) return false;
      w.WriteU8(m.count);
      for (std::uint8_t i = 0; i < m.count; ++i) {
        w.WriteU8(m.entries[i].remote);
        w.WriteU32(m.entries[i].buttons);
      }
      return true;
    case Type::kPause:
      if (direction == NetDirection::kUp) {
        if (m.has_remote) w.WriteU8(m.remote);
        return true;
      }
      w.WriteU8(m.controller);
      w.WriteU8(m.phase);
      w.WriteU8(m.exit_state);
      return true;
    case Type::kRoster:
      if (m.count > kMaxListEntries) return false;
      w.WriteU8(m.count);
      for (std::uint8_t i = 0; i < m.count; ++i) {
        w.WriteU8(m.entries[i].remote);
        w.WriteU8(m.entries[i].team_side);
        WriteName(w, m.entries[i].name);
      }
      return true;
    case Type::kLineProposal:
      w.WriteU16(m.side);
      for (std::uint16_t value : m.fatigue) w.WriteU16(value);
      w.WriteU8(m.unit_or_column);
      w.WriteU8(m.chosen_unit);
      w.WriteU8(m.chosen_pair);
      return true;
    case Type::kLineChange:
      w.WriteU16(m.side);
      w.WriteU8(m.unit_or_column);
      w.WriteU8(m.chosen_unit);
      w.WriteU8(m.chosen_pair);
      return true;
    case Type::kLineEnd:
      w.WriteU16(m.side);
      return true;
    case Type::kPhase:
      w.WriteU8(m.phase);
      if (m.phase == kPhaseBetweenPeriods) {
        w.WriteU16(m.next_period);
      } else {
        w.WriteU8(m.exit_state);
      }
      return true;
    case Type::kTables:
      if (m.tables.size() > kTablesMax) return false;
      w.WriteU32(static_cast<std::uint32_t>(m.tables.size()));
      w.WriteBytes(m.tables.data(), static_cast<std::uint32_t>(m.tables.size()));
      return true;
    case Type::kResume:
      if (direction == NetDirection::kDown) {
        w.WriteU8(m.phase);
        w.WriteU8(m.exit_state);
      }
      return true;
    case Type::kChat: {
      w.WriteU32(static_cast<std::uint32_t>(m.sender));
      std::string_view text = m.text.substr(0, std::min(m.text.size(), kChatTextMax));
      text = text.substr(0, std::min(text.size(), text.find('\0')));
      w.WriteString(text);
      return true;
    }
    case Type::kCommentary:
      w.WriteBytes(m.commentary, kCommentarySize);
      return true;
    case Type::kGameEvent:
      if (m.event_record.size() != kEventRecordSize) return false;
      w.WriteBytes(m.event_record.data(), kEventRecordSize);
      w.WriteBytes(m.event_payload.data(), static_cast<std::uint32_t>(m.event_payload.size()));
      return true;
    case Type::kLeave:
      if (direction == NetDirection::kUp && m.count > 0) {
        if (m.count > kMaxListEntries) return false;
        w.WriteU8(m.count);
        for (std::uint8_t i = 0; i < m.count; ++i) w.WriteU8(m.entries[i].remote);
      }
      return true;
    default:
      return true;
  }
}

}  // namespace

bool IsNetMessage(std::uint8_t type, NetDirection direction) {
  if (type > kNetMessageTypeMax) return false;
  return ((direction == NetDirection::kUp ? kUpTypes : kDownTypes) >> type) & 1;
}

const char* NetMessageName(std::uint8_t type) {
  static constexpr const char* kNames[] = {
      "JoinRequest", "JoinAccept", "JoinRefuse", "ChooseSide", "SideRefused", "Unused5",      "Unused6",
      "Unused7",     "StartMatch", "Ready",      "Unused10",   "Unused11",    "Unused12",     "Unused13",
      "StateLetter", "Frame",      "Buttons",    "Pause",      "Roster",      "LineProposal", "LineChange",
      "LineEnd",     "Bare22",     "Bare23",     "Bare24",     "Phase",       "StartPressed", "Unused27",
      "Tables",      "Resume",     "Chat",       "Commentary", "GameEvent",   "Bare33",       "Leave"};
  return type <= kNetMessageTypeMax ? kNames[type] : "Unknown";
}

bool EncodeNetMessage(const NetMessage& message, NetDirection direction, PacketWriter& writer) {
  writer.Reset();
  auto type = static_cast<std::uint8_t>(message.type);
  if (!IsNetMessage(type, direction)) return false;
  writer.WriteU8(type);
  if (!EncodeFields(message, direction, writer) || writer.Overflowed()) {
    writer.Reset();
    return false;
  }
  return true;
}

DecodeResult DecodeNetMessage(std::span<const std::uint8_t> bytes, NetDirection direction, NetMessage& out) {
  out = NetMessage{};
  if (bytes.empty()) return {DecodeStatus::kMalformed, "empty message"};
  if (!IsNetMessage(bytes[0], direction)) return {DecodeStatus::kNotThisDirection, "not a message of this direction"};
  out.type = static_cast<NetMessageType>(bytes[0]);
  Decoder decoder(bytes.subspan(1));
  DecodeFields(decoder, direction, out);
  return decoder.Finish();
}

}  // namespace net
