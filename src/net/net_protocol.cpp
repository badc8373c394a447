/*
 * Translates network messages between a NetMessage and its bytes, driven by tables instead of code
 * per message. Each row of kLayouts names a message type, its directions and its fields;
 * FindLayout picks the row, and the decoder, the encoder and the field visitor walk that same
 * field list. A change to a layout therefore reaches the three walks together, while a new wire
 * kind needs a case in each of them. Field order matters, because lists use a count read earlier
 * and the phase tail depends on the phase before it. Decoding checks sizes and ranges and keeps
 * the first reason for a refusal.
 */
#include "net/net_protocol.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <type_traits>

#include "core/byte_io.h"
#include "core/event_catalogue.h"

namespace net {
namespace {

using Type = NetMessageType;

// How a field travels. The numbers are bound to one member of the message (or of a
// list entry) each; the other kinds belong to one message each and name their
// members themselves.
enum class Wire : std::uint8_t {
  kU8,
  kI8,
  kU16,
  kU32,
  kI32,
  kCount,         // u8: the count of the list that follows, at once or after other fields
  kList,          // count entries of the entry layout
  kOptionalList,  // absent (the type byte alone), or a count above 0 and its entries
  kOptionalU8,    // absent, or one byte (has_remote tells which)
  kName,          // 3 bytes, zero-padded after a shorter name
  kRules,         // the 17-byte rules block
  kFatigue,       // 12 x u16
  kPhaseTail,     // after the phase: u16 next period for phase 4, else u8 exit state
  kReplayRecord,  // the rest: one replay record, its u32 length first
  kTables,        // u32 length, then exactly that many bytes
  kChatText,      // the rest: the text and its NUL
  kCommentary,    // the 12-byte commentary request
  kEvent,         // the 68-byte event record and its type's payload
};

// What a number may hold; the decoder refuses anything else with the reason.
enum class Range : std::uint8_t {
  kAny,
  kRemote,
  kLeaveRemote,
  kDevice,
  kSideCode,
  kTeamSide,
  kPhase,
  kExitState,
  kSide,
  kCapacity,
};

// The tests are lambdas without captures, which convert to plain function pointers and let the
// table be constexpr.
struct RangeRule {
  bool (*holds)(std::uint32_t);
  const char* reason;
};
// RuleOf indexes this table with the numeric value of Range, so the rows must stay in the enum's
// order. A new range needs its row at the same position, otherwise later ranges would test the
// wrong rule and report the wrong reason.
constexpr RangeRule kRanges[] = {
    {[](std::uint32_t) { return true; }, ""},
    {[](std::uint32_t n) { return n >= kFirstRemote && n <= kLastRemote; }, "remote number out of range"},
    {[](std::uint32_t n) { return n <= std::uint32_t{kLastRemote - kFirstRemote}; }, "remote number out of range"},
    {[](std::uint32_t n) { return n <= kLastDevice; }, "device out of range"},
    {[](std::uint32_t n) { return n <= 2; }, "side code out of range"},
    {[](std::uint32_t n) { return n == 0 || n == 1 || n == kNoTeamSide; }, "team side out of range"},
    {[](std::uint32_t n) { return n <= kLastPhase; }, "phase out of range"},
    {[](std::uint32_t n) { return n == 3 || n == 6 || n == 7 || n == 8; }, "exit state out of range"},
    {[](std::uint32_t n) { return n <= 1; }, "side out of range"},
    {[](std::uint32_t n) { return n <= kMaxListEntries; }, "capacity out of range"},
};
const RangeRule& RuleOf(Range r) { return kRanges[static_cast<std::size_t>(r)]; }

using Getter = std::uint32_t (*)(const NetMessage&, std::size_t entry);
using Setter = void (*)(NetMessage&, std::size_t entry, std::uint32_t);

// Numbers, counts and lists need get and set, and the walks call them without a null test. The
// special kinds leave both null, since their cases in the walks name the message members directly.
struct Field {
  const char* name;
  Wire wire;
  Range range = Range::kAny;
  Getter get = nullptr;  // numbers, counts and the optional byte
  Setter set = nullptr;
  std::span<const Field> entry = {};  // lists: the fields of one entry
  std::uint8_t limit = 0;             // lists: the most entries
};

// Numbers pass through the tables as u32. A signed member widens with its sign, so -1 becomes
// 0xFFFFFFFF; the encoder's cast to u8 then writes 0xFF, and the visitor's cast to a signed type
// gives -1 again.
template <auto Member>
std::uint32_t Get(const NetMessage& m, std::size_t) {
  return static_cast<std::uint32_t>(m.*Member);
}
// Narrows the value to the member's own type. The decoder runs the range test on the u32 it read,
// not on the narrowed member.
template <auto Member>
void Set(NetMessage& m, std::size_t, std::uint32_t v) {
  using T = std::remove_reference_t<decltype(m.*Member)>;
  m.*Member = static_cast<T>(v);
}
// The index is not tested here. Callers keep it below the message's count, which the decoder and
// the encoder hold to the list's limit first.
template <auto Member>
std::uint32_t GetEntry(const NetMessage& m, std::size_t i) {
  return static_cast<std::uint32_t>(m.entries[i].*Member);
}
template <auto Member>
void SetEntry(NetMessage& m, std::size_t i, std::uint32_t v) {
  using T = std::remove_reference_t<decltype(m.entries[i].*Member)>;
  m.entries[i].*Member = static_cast<T>(v);
}

template <auto Member>
constexpr Field Number(const char* name, Wire wire, Range range = Range::kAny) {
  return Field{name, wire, range, &Get<Member>, &Set<Member>};
}
template <auto Member>
constexpr Field EntryNumber(const char* name, Wire wire, Range range = Range::kAny) {
  return Field{name, wire, range, &GetEntry<Member>, &SetEntry<Member>};
}
// The count is a field of its own because it need not stand right before its list: in kJoinAccept
// the period length comes between them.
constexpr Field Count() { return Number<&NetMessage::count>("n", Wire::kCount); }
// A list borrows the accessors of the message's single count member, so a layout can hold one
// counted list at most. With kOptionalList the list reads its own count byte, and no Count() may
// stand in front of it.
constexpr Field List(std::span<const Field> entry, std::uint8_t limit, Wire wire = Wire::kList) {
  return Field{"entry", wire, Range::kAny, &Get<&NetMessage::count>, &Set<&NetMessage::count>, entry, limit};
}
// Only for kinds whose cases work without get, set, range and limit; a number kind built this way
// would call a null pointer.
constexpr Field Special(const char* name, Wire wire) { return Field{name, wire}; }

// List entries.
constexpr Field kJoinEntry[] = {EntryNumber<&NetEntry::device>("device", Wire::kU8, Range::kDevice),
                                Special("name", Wire::kName)};
constexpr Field kAcceptEntry[] = {EntryNumber<&NetEntry::remote>("remote", Wire::kU8, Range::kRemote),
                                  EntryNumber<&NetEntry::device>("device", Wire::kU8, Range::kDevice)};
constexpr Field kRemoteEntry[] = {EntryNumber<&NetEntry::remote>("remote", Wire::kU8, Range::kRemote)};
constexpr Field kButtonsEntry[] = {EntryNumber<&NetEntry::remote>("remote", Wire::kU8, Range::kRemote),
                                   EntryNumber<&NetEntry::buttons>("buttons", Wire::kU32)};
constexpr Field kRosterEntry[] = {EntryNumber<&NetEntry::remote>("remote", Wire::kU8, Range::kRemote),
                                  EntryNumber<&NetEntry::team_side>("team_side", Wire::kU8, Range::kTeamSide),
                                  Special("name", Wire::kName)};
// Unlike the other entries, this one is held to 0 up to kLastRemote - kFirstRemote, so its values
// start at zero instead of at kFirstRemote. Code that handles both kinds has to convert between
// them.
constexpr Field kLeaveEntry[] = {EntryNumber<&NetEntry::remote>("remote", Wire::kU8, Range::kLeaveRemote)};

// The messages' fields after the type byte.
constexpr Field kJoinRequest[] = {Count(), List(kJoinEntry, kMaxJoinEntries)};
constexpr Field kJoinAccept[] = {Number<&NetMessage::capacity>("capacity", Wire::kU8, Range::kCapacity),
                                 Count(),
                                 Number<&NetMessage::period_length>("period_length", Wire::kU8),
                                 List(kAcceptEntry, kMaxListEntries),
                                 Number<&NetMessage::home_team>("home_team", Wire::kU8),
                                 Number<&NetMessage::away_team>("away_team", Wire::kU8)};
constexpr Field kChooseSide[] = {Number<&NetMessage::remote>("remote", Wire::kU8, Range::kRemote),
                                 Number<&NetMessage::side_code>("side_code", Wire::kU8, Range::kSideCode)};
constexpr Field kSideRefused[] = {Number<&NetMessage::remote>("remote", Wire::kU8, Range::kRemote)};
constexpr Field kStartMatch[] = {Special("rules", Wire::kRules)};
constexpr Field kReady[] = {Count(), List(kRemoteEntry, kMaxListEntries)};
constexpr Field kStateLetter[] = {Number<&NetMessage::letter>("letter", Wire::kU8)};
// The goals are elements of an array, which a pointer to member can't name, so these two fields
// bring their own accessors instead of using Number.
constexpr Field kFrame[] = {Field{"goals_side0", Wire::kU8, Range::kAny,
                                  [](const NetMessage& m, std::size_t) { return std::uint32_t{m.goals[0]}; },
                                  [](NetMessage& m, std::size_t, std::uint32_t v) { m.goals[0] = std::uint8_t(v); }},
                            Field{"goals_side1", Wire::kU8, Range::kAny,
                                  [](const NetMessage& m, std::size_t) { return std::uint32_t{m.goals[1]}; },
                                  [](NetMessage& m, std::size_t, std::uint32_t v) { m.goals[1] = std::uint8_t(v); }},
                            Number<&NetMessage::manpower>("manpower", Wire::kI8),
                            Number<&NetMessage::frame_pad>("pad", Wire::kU8),
                            Number<&NetMessage::power_play_left>("power_play_left", Wire::kU32),
                            Special("record", Wire::kReplayRecord)};
constexpr Field kButtons[] = {Count(), List(kButtonsEntry, kMaxListEntries)};
constexpr Field kPauseUp[] = {Number<&NetMessage::remote>("remote", Wire::kOptionalU8, Range::kRemote)};
constexpr Field kPauseDown[] = {Number<&NetMessage::controller>("controller", Wire::kU8),
                                Number<&NetMessage::phase>("phase", Wire::kU8, Range::kPhase),
                                Number<&NetMessage::exit_state>("exit_state", Wire::kU8, Range::kExitState)};
constexpr Field kRoster[] = {Count(), List(kRosterEntry, kMaxListEntries)};
// The first unit here and the menu column of kLineChange share the member unit_or_column; the
// message type tells which of the two it holds.
constexpr Field kLineProposal[] = {Number<&NetMessage::side>("side", Wire::kU16, Range::kSide),
                                   Special("fatigue", Wire::kFatigue),
                                   Number<&NetMessage::unit_or_column>("first_unit", Wire::kU8),
                                   Number<&NetMessage::chosen_unit>("chosen_unit", Wire::kU8),
                                   Number<&NetMessage::chosen_pair>("chosen_pair", Wire::kU8)};
constexpr Field kLineChange[] = {Number<&NetMessage::side>("side", Wire::kU16, Range::kSide),
                                 Number<&NetMessage::unit_or_column>("menu_column", Wire::kU8),
                                 Number<&NetMessage::chosen_unit>("chosen_unit", Wire::kU8),
                                 Number<&NetMessage::chosen_pair>("chosen_pair", Wire::kU8)};
constexpr Field kLineEnd[] = {Number<&NetMessage::side>("side", Wire::kU16, Range::kSide)};
// The phase has to come first: the tail reads the stored phase to choose between a two-byte period
// and a one-byte exit state.
constexpr Field kPhase[] = {Number<&NetMessage::phase>("phase", Wire::kU8, Range::kPhase),
                            Special("next_period|exit_state", Wire::kPhaseTail)};
constexpr Field kTables[] = {Special("tables", Wire::kTables)};
constexpr Field kResumeDown[] = {Number<&NetMessage::phase>("phase", Wire::kU8, Range::kPhase),
                                 Number<&NetMessage::exit_state>("exit_state", Wire::kU8, Range::kExitState)};
constexpr Field kChat[] = {Number<&NetMessage::sender>("sender", Wire::kI32), Special("text", Wire::kChatText)};
constexpr Field kCommentary[] = {Special("request", Wire::kCommentary)};
constexpr Field kGameEvent[] = {Special("event", Wire::kEvent)};
constexpr Field kLeaveUp[] = {List(kLeaveEntry, kMaxListEntries, Wire::kOptionalList)};
// A message with no fields. The decoder reads nothing after the type byte, so one extra byte is
// refused as trailing.
constexpr std::span<const Field> kBare;

// One message of one direction and its layout.
struct Layout {
  // up marks what a client sends and down what the server sends; a message with the same fields
  // both ways sets both in one row.
  Type type;
  bool up, down;
  std::span<const Field> fields;
};
// A type whose fields differ by direction has two rows, as kPause, kResume and kLeave do. Their
// directions must not overlap, because FindLayout returns the first row that fits and would hide
// the second.
constexpr Layout kLayouts[] = {
    {Type::kJoinRequest, true, false, kJoinRequest},
    {Type::kJoinAccept, false, true, kJoinAccept},
    {Type::kJoinRefuse, false, true, kBare},
    {Type::kChooseSide, true, true, kChooseSide},
    {Type::kSideRefused, false, true, kSideRefused},
    {Type::kStartMatch, false, true, kStartMatch},
    {Type::kReady, true, false, kReady},
    {Type::kStateLetter, false, true, kStateLetter},
    {Type::kFrame, false, true, kFrame},
    {Type::kButtons, true, false, kButtons},
    {Type::kPause, true, false, kPauseUp},
    {Type::kPause, false, true, kPauseDown},
    {Type::kRoster, false, true, kRoster},
    {Type::kLineProposal, false, true, kLineProposal},
    {Type::kLineChange, false, true, kLineChange},
    {Type::kLineEnd, false, true, kLineEnd},
    {Type::kPhase, false, true, kPhase},
    {Type::kStartPressed, true, true, kBare},
    {Type::kTables, false, true, kTables},
    {Type::kResume, true, false, kBare},
    {Type::kResume, false, true, kResumeDown},
    {Type::kChat, true, true, kChat},
    {Type::kCommentary, false, true, kCommentary},
    {Type::kGameEvent, false, true, kGameEvent},
    {Type::kEndMatch, false, true, kBare},
    {Type::kLeave, true, false, kLeaveUp},
    {Type::kLeave, false, true, kBare},
};

// A row of the right type but the wrong direction doesn't end the search. For kPause sent down,
// the first row is passed over and the second one is returned; null means that the type may not
// travel that way.
const Layout* FindLayout(std::uint8_t type, NetDirection direction) {
  for (const Layout& layout : kLayouts) {
    if (static_cast<std::uint8_t>(layout.type) != type) continue;
    if (direction == NetDirection::kUp ? layout.up : layout.down) return &layout;
  }
  return nullptr;
}

// Bytes a fixed field takes on the wire (lists count their entries apart).
std::size_t WireSize(const Field& f) {
  // Used for the room check of list entries. A kind that falls to the default counts as no bytes,
  // so a new kind placed in an entry needs its size here for that check to hold.
  switch (f.wire) {
    case Wire::kU8:
    case Wire::kI8:
    case Wire::kCount:
      return 1;
    case Wire::kU16:
      return 2;
    case Wire::kU32:
    case Wire::kI32:
      return 4;
    case Wire::kName:
      return kNameSize;
    default:
      return 0;
  }
}
// A roster entry takes 1 + 1 + 3 = 5 bytes and a buttons entry 1 + 4 = 5.
std::size_t EntrySize(std::span<const Field> entry) {
  std::size_t size = 0;
  for (const Field& f : entry) size += WireSize(f);
  return size;
}

// ---- Decoding --------------------------------------------------------------------

// The decoder's state: the reader and the first reason a message was refused.
class Decoder {
 public:
  Decoder(std::span<const std::uint8_t> bytes, NetMessage& m) : in_(bytes), m_(m) {}

  // Reads the fields in order; stops at the first refusal or short read.
  void Fields(std::span<const Field> fields, std::size_t entry = 0) {
    // ok() turns false after a short read, so the walk ends before a later field is interpreted
    // from missing bytes.
    for (const Field& f : fields) {
      ReadField(f, entry);
      if (reason_ || !in_.ok()) return;
    }
  }
  // A refusal found during the walk wins over the size tests. Leftover bytes are looked at only
  // when the fields were read in full, so a message is accepted only if its layout uses it up
  // exactly.
  DecodeResult Finish() {
    if (!reason_ && !in_.ok()) reason_ = "short message";
    if (!reason_ && in_.remaining() != 0) reason_ = "trailing bytes";
    if (reason_) return {DecodeStatus::kMalformed, reason_};
    return {DecodeStatus::kAccepted, ""};
  }

 private:
  // Keeps the first reason, so a later failure can't hide the cause. The condition is returned to
  // let the caller stop before it uses a bad value.
  bool Check(bool condition, const char* reason) {
    if (!condition && !reason_) reason_ = reason;
    return condition;
  }
  // A short read leaves the member untouched and gets its reason in Finish. Otherwise the value is
  // stored before its range is tested, so a refused message can still hold an invalid number.
  void Number(const Field& f, std::size_t entry, std::uint32_t value) {
    if (!in_.ok()) return;
    f.set(m_, entry, value);
    const RangeRule& rule = RuleOf(f.range);
    Check(rule.holds(value), rule.reason);
  }
  // The list's entries: within the limit and with room for all of them.
  void Entries(const Field& f) {
    if (!in_.ok()) return;
    const std::uint32_t n = f.get(m_, 0);
    // This test has to precede the loop, which writes to the message's entries by index.
    if (!Check(n <= f.limit, "count over its limit")) return;
    // Refuses an impossible count before an entry is stored: 3 button entries need 15 bytes, so 14
    // left are too few. The test allows more than the need because fields may follow the list, as
    // the two teams do in kJoinAccept.
    if (!Check(std::size_t{n} * EntrySize(f.entry) <= in_.remaining(), "count larger than the message")) return;
    for (std::size_t i = 0; i < n && !reason_; ++i) Fields(f.entry, i);
  }
  // Three bytes, zero-padded after a shorter name: bytes after the end would be lost
  // when the message is sent on, so they are refused.
  void Name(std::size_t entry) {
    // The zero put after the three bytes bounds strlen for a full-length name. The bytes A, 0, 0
    // pass; with A, 0, B the length is 1 and the loop refuses the B at index 2.
    char* out = m_.entries[entry].name;
    in_.Bytes(out, kNameSize);
    out[kNameSize] = 0;
    for (std::size_t i = std::strlen(out); i < kNameSize; ++i)
      if (!Check(out[i] == 0, "name not padded with zeros")) return;
  }
  void ReplayRecord() {
    const std::size_t remaining = in_.remaining();
    // A second reader looks at the length without moving the first, because the record keeps its
    // length as its own first four bytes. The length counts those bytes too, so a record of 500
    // bytes starts with 500 and must fill the rest of the message.
    core::ByteReader peek(in_.current(), remaining);
    const std::uint32_t length = peek.U32();
    if (!Check(peek.ok(), "short message")) return;
    if (!Check(length == remaining, "replay record length differs from the message")) return;
    if (!Check(length >= kReplayRecordMin && length <= kReplayRecordMax, "replay record length out of range")) return;
    m_.record = in_.View(length);
  }
  void Tables() {
    // Here the length is consumed and does not count itself: 100 bytes of tables travel as the
    // number 100 and then 100 bytes, 104 in total.
    const std::uint32_t length = in_.U32();
    if (!in_.ok()) return;
    if (!Check(length <= kTablesMax, "tables longer than their limit")) return;
    if (!Check(length == in_.remaining(), "tables length differs from the message")) return;
    m_.tables = in_.View(length);
  }
  void ChatText() {
    const std::size_t remaining = in_.remaining();
    const std::uint8_t* text = in_.current();
    // The search is bounded by the bytes left and is skipped when there are none, so an
    // unterminated text is refused without reading past the message.
    const void* nul = remaining ? std::memchr(text, 0, remaining) : nullptr;
    if (!Check(nul != nullptr, "chat text without its NUL")) return;
    const auto length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - text);
    if (!Check(length <= kChatTextMax, "chat text longer than 79 characters")) return;
    // The view points into the received bytes, so the text is valid only as long as that buffer.
    // For the bytes h, i, 0 the length is 2 and three bytes are skipped; anything after the NUL is
    // then refused as trailing.
    m_.text = std::string_view(reinterpret_cast<const char*>(text), length);
    in_.Skip(length + 1);
  }
  void Event() {
    const std::span<const std::uint8_t> record = in_.View(kEventRecordSize);
    if (!in_.ok()) return;
    core::ByteReader fields(record);
    // The event type sits at byte 12 of the record. It is read through a separate reader, which
    // leaves the main one at the payload.
    fields.Seek(12);
    m_.event_type = fields.U32();
    // The type is tested before its payload size is looked up, so the lookup gets only types
    // within the catalogue's maximum.
    if (!Check(m_.event_type <= core::kEventTypeMax, "event type above 220")) return;
    const std::uint32_t payload = core::EventPayloadSize(m_.event_type);
    if (!Check(in_.remaining() == payload, "event payload differs from its type's size")) return;
    m_.event_record = record;
    m_.event_payload = in_.View(payload);
  }

  void ReadField(const Field& f, std::size_t entry) {
    // Number cases read the value first and hand it to Number, which drops it if the read came up
    // short. The fixed blocks have no test of their own; Finish reports them when bytes are
    // missing.
    switch (f.wire) {
      case Wire::kU8:
      case Wire::kCount:
        return Number(f, entry, in_.U8());
      case Wire::kI8:
        return Number(f, entry, static_cast<std::uint32_t>(in_.I8()));
      case Wire::kU16:
        return Number(f, entry, in_.U16());
      case Wire::kU32:
      case Wire::kI32:
        return Number(f, entry, in_.U32());
      case Wire::kList:
        return Entries(f);
      case Wire::kOptionalList:
        if (in_.remaining() == 0) return;  // the type byte alone
        // The count goes through the list's setter, so Entries finds it in the same member as for
        // an ordinary list.
        f.set(m_, 0, in_.U8());
        // An empty list would read as the type byte alone, which means the whole machine leaves.
        if (!Check(f.get(m_, 0) > 0, "empty leave list")) return;
        return Entries(f);
      case Wire::kOptionalU8:
        if (in_.remaining() == 0) return;  // no bound local remote
        // Tells a message that carried a remote from one that did not; the number alone can't, as
        // the member has a value either way.
        m_.has_remote = true;
        return Number(f, entry, in_.U8());
      case Wire::kName:
        return Name(entry);
      case Wire::kRules:
        in_.Bytes(m_.rules, kRulesBlockSize);
        return;
      case Wire::kFatigue:
        for (std::uint16_t& value : m_.fatigue) value = in_.U16();
        return;
      case Wire::kPhaseTail:
        // Relies on the phase field having been decoded just before. Only one of next_period and
        // exit_state is filled in, and readers have to pick it by the same test.
        if (m_.phase == kPhaseBetweenPeriods) {
          m_.next_period = in_.U16();
          // The range is tested only after a full read, so that missing bytes are reported as a
          // short message and not as a bad period.
          if (in_.ok()) Check(m_.next_period >= 1 && m_.next_period <= kLastPeriod, "next period out of range");
        } else {
          m_.exit_state = in_.U8();
          if (in_.ok()) Check(RuleOf(Range::kExitState).holds(m_.exit_state), RuleOf(Range::kExitState).reason);
        }
        return;
      case Wire::kReplayRecord:
        return ReplayRecord();
      case Wire::kTables:
        return Tables();
      case Wire::kChatText:
        return ChatText();
      case Wire::kCommentary:
        in_.Bytes(m_.commentary, kCommentarySize);
        return;
      case Wire::kEvent:
        return Event();
    }
  }

  core::ByteReader in_;
  NetMessage& m_;
  const char* reason_ = nullptr;
};

// ---- Encoding --------------------------------------------------------------------

// Writes the fields in order. False for what the decoder could not take back as the
// same message: a list over its limit, a replay record or tables out of their sizes,
// an event record that is not 68 bytes.
bool WriteFields(const NetMessage& m, std::span<const Field> fields, std::size_t entry, PacketWriter& w) {
  for (const Field& f : fields) {
    // Number ranges are tested by the decoder alone, so the caller has to supply values the other
    // side will take. Returning false may leave part of a message in the writer, which
    // EncodeNetMessage then clears.
    switch (f.wire) {
      case Wire::kU8:
      case Wire::kI8:
      case Wire::kCount:
        w.WriteU8(static_cast<std::uint8_t>(f.get(m, entry)));
        break;
      case Wire::kU16:
        w.WriteU16(static_cast<std::uint16_t>(f.get(m, entry)));
        break;
      case Wire::kU32:
      case Wire::kI32:
        w.WriteU32(f.get(m, entry));
        break;
      case Wire::kOptionalList:
        // With no entries even the count is left out, which gives the bare type byte that the
        // decoder reads as the whole machine leaving.
        if (m.count == 0) break;
        w.WriteU8(m.count);
        [[fallthrough]];
      case Wire::kList:
        if (m.count > f.limit) return false;
        for (std::size_t i = 0; i < m.count; ++i)
          if (!WriteFields(m, f.entry, i, w)) return false;
        break;
      case Wire::kOptionalU8:
        if (m.has_remote) w.WriteU8(static_cast<std::uint8_t>(f.get(m, entry)));
        break;
      case Wire::kName: {
        // The field starts zeroed so that a short name meets the decoder's padding rule: a name of
        // one letter is sent as that letter and two zeros.
        char field[kNameSize] = {};
        const char* name = m.entries[entry].name;
        for (std::size_t i = 0; i < kNameSize && name[i]; ++i) field[i] = name[i];
        w.WriteBytes(field, kNameSize);
        break;
      }
      case Wire::kRules:
        w.WriteBytes(m.rules, kRulesBlockSize);
        break;
      case Wire::kFatigue:
        for (std::uint16_t value : m.fatigue) w.WriteU16(value);
        break;
      case Wire::kPhaseTail:
        if (m.phase == kPhaseBetweenPeriods) {
          w.WriteU16(m.next_period);
        } else {
          w.WriteU8(m.exit_state);
        }
        break;
      case Wire::kReplayRecord:
        // No length is written in front, since the record already begins with its own.
        if (m.record.size() < kReplayRecordMin || m.record.size() > kReplayRecordMax) return false;
        w.WriteBytes(m.record.data(), static_cast<std::uint32_t>(m.record.size()));
        break;
      case Wire::kTables:
        if (m.tables.size() > kTablesMax) return false;
        w.WriteU32(static_cast<std::uint32_t>(m.tables.size()));
        w.WriteBytes(m.tables.data(), static_cast<std::uint32_t>(m.tables.size()));
        break;
      case Wire::kChatText: {
        // Cut at 79 characters, and at a NUL inside the text.
        std::string_view text = m.text.substr(0, std::min(m.text.size(), kChatTextMax));
        // Without a NUL, find answers npos, the largest size_t, and min falls back to the whole
        // text. For h, i, NUL, x it answers 2 and the text sent is the first two characters.
        text = text.substr(0, std::min(text.size(), text.find('\0')));
        w.WriteString(text);
        break;
      }
      case Wire::kCommentary:
        w.WriteBytes(m.commentary, kCommentarySize);
        break;
      case Wire::kEvent:
        if (m.event_record.size() != kEventRecordSize) return false;
        w.WriteBytes(m.event_record.data(), kEventRecordSize);
        w.WriteBytes(m.event_payload.data(), static_cast<std::uint32_t>(m.event_payload.size()));
        break;
    }
  }
  return true;
}

// ---- The field walk --------------------------------------------------------------

void VisitFields(const NetMessage& m, std::span<const Field> fields, std::size_t entry, const std::string& prefix,
                 NetFieldVisitor& v) {
  // Names come from the layout, with the entry's prefix in front inside a list. The optional list
  // reports its count as "n", just as an ordinary Count field does.
  for (const Field& f : fields) {
    const std::string name = prefix + f.name;
    switch (f.wire) {
      case Wire::kU8:
      case Wire::kU16:
      case Wire::kU32:
      case Wire::kCount:
        v.Number(name, f.get(m, entry));
        break;
      case Wire::kI8:
      case Wire::kI32:
        // The cast restores the sign, so that a stored -1 is not shown as 4294967295.
        v.Number(name, static_cast<std::int32_t>(f.get(m, entry)));
        break;
      case Wire::kOptionalList:
        if (m.count == 0) break;
        v.Number("n", m.count);
        [[fallthrough]];
      case Wire::kList:
        // The message may have been filled in by hand rather than decoded, so the count is also
        // bounded by kMaxListEntries to keep the index in range. The third entry's remote is
        // reported as "entry[2].remote".
        for (std::size_t i = 0; i < m.count && i < kMaxListEntries; ++i)
          VisitFields(m, f.entry, i, "entry[" + std::to_string(i) + "].", v);
        break;
      case Wire::kOptionalU8:
        if (m.has_remote) v.Number(name, f.get(m, entry));
        break;
      case Wire::kName:
        v.Text(name, m.entries[entry].name);
        break;
      case Wire::kRules:
        v.Bytes(name, m.rules);
        break;
      case Wire::kFatigue:
        for (std::size_t i = 0; i < std::size(m.fatigue); ++i)
          v.Number(name + "[" + std::to_string(i) + "]", m.fatigue[i]);
        break;
      case Wire::kPhaseTail:
        // Reports only the member that this phase puts on the wire, under its own name instead of
        // the joint name in the layout.
        if (m.phase == kPhaseBetweenPeriods) {
          v.Number("next_period", m.next_period);
        } else {
          v.Number("exit_state", m.exit_state);
        }
        break;
      case Wire::kReplayRecord:
        v.Bytes(name, m.record);
        break;
      case Wire::kTables:
        v.Bytes(name, m.tables);
        break;
      case Wire::kChatText:
        v.Text(name, m.text);
        break;
      case Wire::kCommentary:
        v.Bytes(name, m.commentary);
        break;
      case Wire::kEvent:
        v.Number("event_type", m.event_type);
        v.Bytes("record", m.event_record);
        v.Bytes("payload", m.event_payload);
        break;
    }
  }
}

}  // namespace

// The answer depends on the direction: a frame is a message on the way down but not on the way up.
bool IsNetMessage(std::uint8_t type, NetDirection direction) { return FindLayout(type, direction) != nullptr; }

const char* NetMessageName(std::uint8_t type) {
  // The position in the table is the type number, so unused numbers need a name to hold their
  // place. The assertion catches a missing or extra name, but not two that are swapped.
  static constexpr const char* kNames[] = {
      "JoinRequest", "JoinAccept", "JoinRefuse", "ChooseSide", "SideRefused", "Unused5",      "Unused6",
      "Unused7",     "StartMatch", "Ready",      "Unused10",   "Unused11",    "Unused12",     "Unused13",
      "StateLetter", "Frame",      "Buttons",    "Pause",      "Roster",      "LineProposal", "LineChange",
      "LineEnd",     "Unused22",   "Unused23",   "Unused24",   "Phase",       "StartPressed", "Unused27",
      "Tables",      "Resume",     "Chat",       "Commentary", "GameEvent",   "EndMatch",     "Leave"};
  static_assert(std::size(kNames) == kNetMessageTypeMax + 1);
  return type <= kNetMessageTypeMax ? kNames[type] : "Unknown";
}

// The writer is cleared at the start and again on failure, so a refused message leaves nothing
// that could be sent by mistake. Overflow is tested once after the last field instead of after
// each write.
bool EncodeNetMessage(const NetMessage& message, NetDirection direction, PacketWriter& writer) {
  writer.Reset();
  const auto type = static_cast<std::uint8_t>(message.type);
  const Layout* layout = FindLayout(type, direction);
  if (!layout) return false;
  writer.WriteU8(type);
  if (!WriteFields(message, layout->fields, 0, writer) || writer.Overflowed()) {
    writer.Reset();
    return false;
  }
  return true;
}

// Clears out first, so entries from an earlier message don't remain. A type that is not valid in
// this direction gets its own status, apart from malformed bytes. Use out only when the status is
// kAccepted, since a refusal can leave it partly filled, and keep the bytes alive while its chat
// text is in use.
DecodeResult DecodeNetMessage(std::span<const std::uint8_t> bytes, NetDirection direction, NetMessage& out) {
  out = NetMessage{};
  if (bytes.empty()) return {DecodeStatus::kMalformed, "empty message"};
  const Layout* layout = FindLayout(bytes[0], direction);
  if (!layout) return {DecodeStatus::kNotThisDirection, "not a message of this direction"};
  out.type = static_cast<NetMessageType>(bytes[0]);
  Decoder decoder(bytes.subspan(1), out);
  decoder.Fields(layout->fields);
  return decoder.Finish();
}

// A message whose type has no layout in this direction produces no visitor calls.
void VisitNetFields(const NetMessage& message, NetDirection direction, NetFieldVisitor& visitor) {
  const Layout* layout = FindLayout(static_cast<std::uint8_t>(message.type), direction);
  if (layout) VisitFields(message, layout->fields, 0, "", visitor);
}

}  // namespace net
