#include "present/replay_frame.h"

#include <algorithm>
#include <bit>

#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "game/team.h"

namespace present {
namespace {

using namespace replay_fields;

constexpr std::uint32_t kMaxEventType = 220;

std::uint32_t LoadU32(std::span<const std::uint8_t> bytes, std::size_t at) {
  const std::uint8_t* p = bytes.data() + at;
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void StoreU32(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t v) {
  std::uint8_t* p = bytes.data() + at;
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

constexpr std::uint32_t LowMask(std::uint32_t width) { return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1; }

// Packs fields upward from bit 0 of each word; a field that does not fit puts its low bits
// at the top of the current word and the rest at the bottom of the next. The bits not yet
// written wait in a 64-bit accumulator, so a field crossing a word needs no second pass.
class BitWriter {
 public:
  BitWriter(std::span<std::uint8_t> out, std::size_t at) : out_(out), at_(at) {}
  void Put(ReplayField f, std::uint32_t source) {
    const std::uint64_t bits = (source >> (f.top - f.width + 1)) & LowMask(f.width);
    pending_ |= bits << used_;
    used_ += f.width;
    if (used_ >= 32) {
      Flush();
      pending_ >>= 32;
      used_ -= 32;
    }
  }
  // Writes the last, partly filled word (all zero after a word boundary); the end offset.
  std::size_t Finish() {
    Flush();
    return at_;
  }

 private:
  void Flush() {
    StoreU32(out_, at_, static_cast<std::uint32_t>(pending_));
    at_ += 4;
  }
  std::span<std::uint8_t> out_;
  std::size_t at_;
  std::uint64_t pending_ = 0;
  std::uint32_t used_ = 0;
};

// Reads fields anywhere in a record's bit stream: the kept bits in place, the bits below
// 0, sign-extended from the field's top bit. The words are little-endian and fields run
// from bit 0 of a word upward into the next, so the stream is one little-endian run of
// bits: a field at stream bit `at` lies in the four bytes from byte at / 8 on (no field is
// wider than 25 bits). Each field is read at its slot's or event's stream bit plus its
// offset there, alone or with its neighbours in one 64-bit run, so no field waits for the
// one before it and a reader passing over a record reads only the fields it needs. Bits past the stream's end read as 0: a stream shorter
// than the fields its head calls for is read from a copy padded with zero bytes. A stream
// is followed by the record's closing size word, so the four bytes from any byte of its
// whole words on may always be loaded.
class StreamReader {
 public:
  StreamReader(std::span<const std::uint8_t> stream, std::uint32_t needed_bits) : bytes_(stream.data()) {
    const std::size_t whole = stream.size() / 4 * 4;
    if (needed_bits <= whole * 8) return;
    // A stream this short is shorter than a largest one.
    padded_.fill(0);
    std::copy_n(stream.begin(), std::min(whole, padded_.size() - 4), padded_.begin());
    bytes_ = padded_.data();
  }
  StreamReader(const StreamReader&) = delete;
  StreamReader& operator=(const StreamReader&) = delete;

  template <ReplayField F>
  std::uint32_t Get(std::uint32_t at) const {
    static_assert(F.width + 7 <= 32, "a field and its bit offset fit one 32-bit load");
    return Place<F>(Load32(at / 8) >> (at % 8));
  }
  // The 57 or more bits from stream bit `at` on, for a run of fields read at once. The
  // fields the head calls for must reach at least 32 bits past `at`: the eight bytes loaded
  // then end at most four bytes past them, within the closing size word or the padding.
  std::uint64_t Run(std::uint32_t at) const { return Load64(at / 8) >> (at % 8); }
  // The field whose bits start at bit 0 of `bits_on`, put in place (and sign-extended).
  template <ReplayField F>
  static std::uint32_t Place(std::uint64_t bits_on) {
    const std::uint32_t bits = static_cast<std::uint32_t>(bits_on) & LowMask(F.width);
    if constexpr (F.width > 1 && F.top < 31) {
      // The field's top bit to bit 31, then back down with its sign.
      return static_cast<std::uint32_t>(static_cast<std::int32_t>(bits << (32 - F.width)) >> (31 - F.top));
    } else {
      return bits << (F.top - F.width + 1);
    }
  }

 private:
  // The little-endian 32 and 64 bits from byte `at` on.
  std::uint32_t Load32(std::size_t at) const {
    const std::uint8_t* p = bytes_ + at;
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  }
  std::uint64_t Load64(std::size_t at) const { return Load32(at) | std::uint64_t{Load32(at + 4)} << 32; }
  const std::uint8_t* bytes_;  // the stream, or its padded copy
  std::array<std::uint8_t, kMaxReplayRecordBytes - 12 + 4> padded_;
};

// Where field i of a group (a pose, a player's words, an event) starts within the group.
template <std::size_t N>
constexpr std::uint32_t FieldOffset(const std::array<ReplayField, N>& fields, std::size_t i) {
  std::uint32_t bits = 0;
  for (std::size_t f = 0; f < i; ++f) bits += fields[f].width;
  return bits;
}

// Field i of a group that starts at stream bit `at`.
template <const auto& kGroup, std::size_t kIndex>
std::uint32_t GetField(const StreamReader& r, std::uint32_t at) {
  return r.Get<kGroup[kIndex]>(at + FieldOffset(kGroup, kIndex));
}

std::int32_t ReduceHeading(std::uint32_t heading) { return static_cast<std::int32_t>(heading) % 1024; }

void PutPose(BitWriter& w, const game::SnapshotEntry& e) {
  w.Put(kPose[0], static_cast<std::uint32_t>(e.x));
  w.Put(kPose[1], static_cast<std::uint32_t>(e.y));
  w.Put(kPose[2], static_cast<std::uint32_t>(e.z));
  w.Put(kPose[3], e.animation);
  w.Put(kPose[4], e.heading);
  w.Put(kPose[5], e.flags);
}

std::uint32_t GetKind(const StreamReader& r, std::uint32_t at) { return GetField<kPose, 5>(r, at) & LowMask(25); }

// Field i of a run of a group's fields read at the group's start.
template <const auto& kGroup, std::size_t kIndex>
std::uint32_t RunField(std::uint64_t run) {
  return StreamReader::Place<kGroup[kIndex]>(run >> FieldOffset(kGroup, kIndex));
}

// A pose's position, animation word and heading, in one run.
void GetPlace(const StreamReader& r, std::uint32_t at, game::SnapshotEntry& e) {
  static_assert(FieldOffset(kPose, 5) <= 57 && Bits(kPose) >= 32);
  const std::uint64_t run = r.Run(at);
  e.x = static_cast<std::int32_t>(RunField<kPose, 0>(run));
  e.y = static_cast<std::int32_t>(RunField<kPose, 1>(run));
  e.z = static_cast<std::int32_t>(RunField<kPose, 2>(run));
  e.animation = RunField<kPose, 3>(run);
  e.heading = static_cast<std::uint32_t>(ReduceHeading(RunField<kPose, 4>(run)));
}

// A player's first three words in a run that starts at his kind word; his pass marks
// (the last field) lie past the run.
template <std::size_t kIndex>
std::uint32_t PlayerWord(std::uint64_t run_from_kind) {
  constexpr std::uint32_t kRunBits = kPose[5].width + FieldOffset(kPlayer, 3);
  static_assert(kIndex < 3 && kRunBits <= 57 && kRunBits >= 32);
  return StreamReader::Place<kPlayer[kIndex]>(run_from_kind >> (kPose[5].width + FieldOffset(kPlayer, kIndex)));
}
// A player's pass marks (flag bits 25-31), his stream bits starting at `at`.
std::uint32_t GetPassMarks(const StreamReader& r, std::uint32_t at) {
  return r.Get<kPlayer[3]>(at + Bits(kPose) + FieldOffset(kPlayer, 3));
}

// An event's player and pair bytes in a run that starts at the first of them. The byte
// fields come back sign-extended from bit 7: masked, 200 stays 200 and "none" stays 255.
constexpr std::uint32_t kEventBytesAt = FieldOffset(kEvent, 6);
template <std::size_t kIndex>
std::uint32_t EventByte(std::uint64_t bytes) {
  return StreamReader::Place<kEvent[kIndex]>(bytes >> (FieldOffset(kEvent, kIndex) - kEventBytesAt)) & 0xFFu;
}

void GetEvent(const StreamReader& r, std::uint32_t at, ReplayEvent& e) {
  // Two runs: the fields before the player bytes, then the five bytes.
  static_assert(kEventBytesAt <= 57 && Bits(kEvent) - kEventBytesAt <= 57 && Bits(kEvent) >= kEventBytesAt + 32);
  const std::uint64_t run = r.Run(at);
  const std::uint64_t bytes = r.Run(at + kEventBytesAt);
  // The type byte too comes back sign-extended from bit 7.
  e.type = RunField<kEvent, 0>(run) & 0xFFu;
  e.side = RunField<kEvent, 1>(run);
  e.parameter = RunField<kEvent, 2>(run);
  e.value = RunField<kEvent, 3>(run);
  e.source_x = RunField<kEvent, 4>(run);
  e.source_y = RunField<kEvent, 5>(run);
  e.players[0] = EventByte<6>(bytes);
  e.players[1] = EventByte<7>(bytes);
  e.players[2] = EventByte<8>(bytes);
  e.pairs[0] = EventByte<9>(bytes);
  e.pairs[1] = EventByte<10>(bytes);
}

// The stamp at the stream's start.
net::ReplayStamp ReadStamp(const StreamReader& r) {
  return {GetField<kStamp, 0>(r, 0) & LowMask(24), static_cast<std::int32_t>(GetField<kStamp, 1>(r, 0))};
}

// The players a mask holds (bits 0-11), without the library call a population count
// makes on processors the build does not assume have one.
std::uint32_t PlayerCount(std::uint32_t mask) {
  std::uint32_t m = mask & ((1u << kReplayPlayerSlots) - 1);
  m -= (m >> 1) & 0x555u;
  m = (m & 0x333u) + ((m >> 2) & 0x333u);
  m = (m + (m >> 4)) & 0xF0Fu;
  return (m & 0xFu) + (m >> 8);
}

// A record's head: its size, present mask (the known slots only), event count (at most
// fifteen) and pass-arrow heading count, and the bits of the stream they call for.
struct RecordHead {
  std::size_t size = 0;
  std::uint32_t mask = 0;
  std::uint32_t count = 0;
  std::uint32_t arrows = 0;
  std::uint32_t stream_bits = 0;
};

// The head word's bits: the mask's, the heading count's and the event count's.
constexpr std::uint32_t kHeadArrowBits = 7u << kReplayHeadArrowShift;
constexpr std::uint32_t kHeadKnownBits = kReplayMaskValid | kHeadArrowBits | 0xF0000000u;
std::uint32_t HeadArrows(std::uint32_t word) { return (word & kHeadArrowBits) >> kReplayHeadArrowShift; }

// The stream bit where a record's pass-arrow headings start: past the stamp, the slots and
// the events.
std::uint32_t ArrowsAt(const RecordHead& head) {
  return ReplayStreamBits(PlayerCount(head.mask), (head.mask & kReplayMaskOfficial) != 0,
                          (head.mask & kReplayMaskPuck) != 0, head.count);
}

// False for a record too short for its head or its size word.
bool ReadHead(std::span<const std::uint8_t> record, RecordHead& head) {
  if (record.size() < kMinReplayRecordBytes) return false;
  head.size = LoadU32(record, 0);
  if (head.size < kMinReplayRecordBytes || head.size > record.size()) return false;
  const std::uint32_t word = LoadU32(record, 4);
  head.mask = word & 0x0FFFFFFFu & kReplayMaskValid;
  head.count = std::min<std::uint32_t>(word >> 28, kReplayMaxEvents);
  head.arrows = HeadArrows(word);
  head.stream_bits = ArrowsAt(head) + head.arrows * kArrowHeading.width;
  return true;
}

// A kind word must name an entity type the scene knows (bits 0-4): skater, goalie,
// official, puck, net or the replay pointer.
bool KindKnown(std::uint32_t kind) {
  const std::uint32_t type = kind & 31u;
  return type <= 4 || type == 9;
}

}  // namespace

ReplayEvent ReplayEvent::From(const core::GameEvent& e) {
  ReplayEvent r;
  r.type = e.type;
  r.side = e.flags & 1u;
  r.parameter = e.team;
  r.value = e.value;
  r.source_x = static_cast<std::uint32_t>(e.position[0]);
  r.source_y = static_cast<std::uint32_t>(e.position[1]);
  for (int i = 0; i < 3; ++i) r.players[i] = e.slots[i];
  r.pairs[0] = e.param3 & 0xFFu;
  r.pairs[1] = e.param3 >> 8;
  return r;
}

void ReplayEvent::CopyTo(core::GameEvent& e) const {
  e.flags = static_cast<std::uint8_t>((e.flags & ~1u) | (side & 1u));
  e.team = static_cast<std::uint16_t>(parameter);
  e.value = static_cast<std::uint16_t>(value);
  e.position[0] = static_cast<std::int32_t>(source_x);
  e.position[1] = static_cast<std::int32_t>(source_y);
  for (int i = 0; i < 3; ++i) e.slots[i] = static_cast<std::uint8_t>(players[i]);
  e.param3 = static_cast<std::uint16_t>((pairs[0] & 0xFFu) | ((pairs[1] & 0xFFu) << 8));
}

const char* ReplayRecordErrorName(ReplayRecordError error) {
  switch (error) {
    case ReplayRecordError::kOk:
      return "ok";
    case ReplayRecordError::kSize:
      return "bad size words";
    case ReplayRecordError::kShortStream:
      return "stream shorter than its mask and events";
    case ReplayRecordError::kMask:
      return "unknown slots in the mask";
    case ReplayRecordError::kKind:
      return "a slot of an unknown kind";
    case ReplayRecordError::kEventType:
      return "an unknown event type";
    case ReplayRecordError::kPlayerByte:
      return "a player byte outside the rosters";
    case ReplayRecordError::kPassMarks:
      return "pass arrows or a pass target the game never shows";
  }
  return "?";
}

ReplayRecordError ValidateReplayRecord(std::span<const std::uint8_t> record, std::uint32_t roster_count) {
  const std::size_t n = record.size();
  if (n < kMinReplayRecordBytes || n > kMaxReplayRecordBytes || n % 4 != 0) return ReplayRecordError::kSize;
  if (LoadU32(record, 0) != n || LoadU32(record, n - 4) != n) return ReplayRecordError::kSize;
  const std::uint32_t head = LoadU32(record, 4);
  const std::uint32_t mask = head & kReplayMaskValid;
  const std::uint32_t count = head >> 28;
  const std::uint32_t arrows = HeadArrows(head);
  if ((head & ~kHeadKnownBits) != 0) return ReplayRecordError::kMask;
  if (count > kReplayMaxEvents) return ReplayRecordError::kShortStream;
  const std::uint32_t bits = ReplayStreamBits(PlayerCount(mask), (mask & kReplayMaskOfficial) != 0,
                                              (mask & kReplayMaskPuck) != 0, count, arrows);
  if ((n - 12) * 8 < bits) return ReplayRecordError::kShortStream;

  ReplayFrame probe;
  probe.Read(record);
  for (int slot = 0; slot <= game::kPuckSnapshotSlot; ++slot) {
    if ((mask >> slot & 1u) != 0 && !KindKnown(probe.GetSlot(slot)->flags)) return ReplayRecordError::kKind;
  }
  // The pass marks the game sends: arrows over the puck carrier alone, as many as the
  // headings; a pass target in one of the marker colours.
  std::uint32_t arrow_players = 0;
  for (int slot = 0; slot < kReplayPlayerSlots; ++slot) {
    if ((mask >> slot & 1u) == 0) continue;
    const std::uint32_t flags = probe.GetSlot(slot)->flags;
    const std::uint32_t shown = (flags & kReplayArrowBits) >> kReplayArrowShift;
    if ((flags >> kReplayPassTargetShift) > kReplayLastMarkerColour) return ReplayRecordError::kPassMarks;
    if (shown == 0) continue;
    if ((flags & kReplayCarrierBit) == 0 || shown != arrows || ++arrow_players > 1)
      return ReplayRecordError::kPassMarks;
  }
  if (arrows != 0 && arrow_players == 0) return ReplayRecordError::kPassMarks;
  for (std::uint32_t i = 0; i < count; ++i) {
    const ReplayEvent& e = probe.event(i);
    if (e.type > kMaxEventType) return ReplayRecordError::kEventType;
    for (std::uint32_t b : {e.players[0], e.players[1], e.players[2], e.pairs[0], e.pairs[1]}) {
      if (b != 255 && b >= roster_count) return ReplayRecordError::kPlayerByte;
    }
  }
  return ReplayRecordError::kOk;
}

game::SnapshotEntry* ReplayFrame::GetSlot(int slot) {
  if (slot < 0 || slot >= game::kSnapshotSlotCount || slot == 14) return nullptr;
  return &slots_[static_cast<std::size_t>(slot)];
}

const game::SnapshotEntry* ReplayFrame::GetSlot(int slot) const {
  return const_cast<ReplayFrame*>(this)->GetSlot(slot);
}

void ReplayFrame::Stamp(std::uint32_t frame_number, std::int32_t game_time) {
  frame_number_ = frame_number;
  game_time_ = static_cast<std::uint32_t>(game_time);
}

void ReplayFrame::AddEvent(const core::GameEvent& event) { AddEvent(ReplayEvent::From(event)); }

void ReplayFrame::AddEvent(const ReplayEvent& event) {
  if (event_count_ >= kReplayMaxEvents) return;
  events_[event_count_++] = event;
}

void ReplayFrame::set_arrows(std::span<const std::uint16_t> headings) {
  arrow_count_ = static_cast<std::uint32_t>(std::min<std::size_t>(headings.size(), kReplayMaxArrows));
  for (std::uint32_t i = 0; i < arrow_count_; ++i) arrows_[i] = headings[i] & 1023u;
}

void ReplayFrame::CopySlots(game::SnapshotSlots& slots, std::span<const std::uint32_t> blend_weights,
                            std::span<const std::uint32_t> figure_codes,
                            std::span<const std::uint16_t> arrow_headings) {
  constexpr std::uint32_t kFigureCodeBits = 0x1FFFFu;
  constexpr std::uint32_t kTypeBits = 31u;
  mask_ = 0;
  whole_ = true;
  for (int slot = 0; slot < game::kSnapshotSlotCount; ++slot) {
    // The subject marker is the replay's own: never recorded.
    if (slot == game::kReplayMarkerSlot) continue;
    game::SnapshotEntry* entry = slots.IsPresent(slot) ? slots.GetSlot(slot) : nullptr;
    if (entry == nullptr) continue;
    mask_ |= 1u << slot;
    game::SnapshotEntry& e = slots_[static_cast<std::size_t>(slot)];
    e = *entry;
    const auto at = static_cast<std::size_t>(slot);
    if (slot < kReplayPlayerSlots) {
      const std::uint32_t code =
          at < figure_codes.size() && figure_codes[at] != 0 ? figure_codes[at] : slots.type_code(slot);
      e.flags = (code & kFigureCodeBits) | (entry->flags & ~kFigureCodeBits);
    } else if (slot == game::kOfficialSnapshotSlot) {
      e.flags = kReplayKindOfficial | (entry->flags & ~kTypeBits);
    } else if (slot == game::kPuckSnapshotSlot) {
      e.flags = kReplayKindPuck | (entry->flags & ~kTypeBits);
    }
  }
  for (std::size_t i = 0; i < blend_.size(); ++i) blend_[i] = i < blend_weights.size() ? blend_weights[i] : 0;
  // The arrows of the puck carrier who shows them, as many as there are headings for; no
  // other player's flag word counts any.
  arrow_count_ = 0;
  bool counted = false;
  for (std::uint32_t left = mask_ & ((1u << kReplayPlayerSlots) - 1); left != 0; left &= left - 1) {
    game::SnapshotEntry& e = slots_[static_cast<std::size_t>(std::countr_zero(left))];
    const std::uint32_t shown = (e.flags & kReplayArrowBits) >> kReplayArrowShift;
    if (shown == 0) continue;
    e.flags &= ~kReplayArrowBits;
    if (counted || (e.flags & kReplayCarrierBit) == 0) continue;
    counted = true;
    set_arrows(arrow_headings.first(std::min<std::size_t>(shown, arrow_headings.size())));
    e.flags |= arrow_count_ << kReplayArrowShift;
  }
}

std::size_t ReplayFrame::Write(std::span<std::uint8_t> out) {
  if (out.size() < kMaxReplayRecordBytes) return 0;
  StoreU32(out, 4, (mask_ & 0x00FFFFFFu) | (arrow_count_ << kReplayHeadArrowShift) | (event_count_ << 28));
  BitWriter w(out, 8);
  w.Put(kFrameNumber, frame_number_);
  w.Put(kGameTime, game_time_);
  for (int p = 0; p < kReplayPlayerSlots; ++p) {
    if ((mask_ >> p & 1u) == 0) continue;
    const game::SnapshotEntry& e = slots_[static_cast<std::size_t>(p)];
    PutPose(w, e);
    w.Put(kPlayer[0], e.presentation_word2);
    w.Put(kPlayer[1], e.presentation_word);
    // The field keeps bits 16-9 and reads back sign-extended from bit 16: 1.0 would come
    // back as -1.0, so the weight is held just below it.
    w.Put(kPlayer[2], std::min<std::uint32_t>(blend_[static_cast<std::size_t>(p)], 0xFFFFu));
    w.Put(kPlayer[3], e.flags);
  }
  if ((mask_ & kReplayMaskOfficial) != 0) PutPose(w, slots_[game::kOfficialSnapshotSlot]);
  if ((mask_ & kReplayMaskPuck) != 0) PutPose(w, slots_[game::kPuckSnapshotSlot]);
  for (std::uint32_t i = 0; i < event_count_; ++i) {
    const ReplayEvent& e = events_[i];
    const std::uint32_t words[11] = {e.type,       e.side,       e.parameter,  e.value,    e.source_x, e.source_y,
                                     e.players[0], e.players[1], e.players[2], e.pairs[0], e.pairs[1]};
    for (std::size_t f = 0; f < kEvent.size(); ++f) w.Put(kEvent[f], words[f]);
  }
  for (std::uint32_t i = 0; i < arrow_count_; ++i) w.Put(kArrowHeading, arrows_[i]);
  const std::size_t size = w.Finish() + 4;
  StoreU32(out, 0, static_cast<std::uint32_t>(size));
  StoreU32(out, size - 4, static_cast<std::uint32_t>(size));
  frame_number_ &= LowMask(24);
  event_count_ = 0;
  return size;
}

std::size_t ReplayFrame::Read(std::span<const std::uint8_t> record, ReplayScene* scene) {
  std::uint32_t mask = 0;
  const std::size_t size = Decode(record, mask, true);
  if (size != 0) TakeMask(mask, scene, true);
  return size;
}

std::size_t ReplayFrame::ReadEntities(std::span<const std::uint8_t> record, ReplayScene& scene) {
  std::uint32_t mask = 0;
  const std::size_t size = Decode(record, mask, true);
  if (size != 0) TakeMask(mask, &scene, false);
  return size;
}

std::size_t ReplayFrame::Decode(std::span<const std::uint8_t> record, std::uint32_t& new_mask, bool whole) {
  RecordHead head;
  if (!ReadHead(record, head)) return 0;
  const StreamReader r(record.subspan(8, head.size - 12), head.stream_bits);
  const net::ReplayStamp stamp = ReadStamp(r);
  frame_number_ = stamp.frame;
  game_time_ = static_cast<std::uint32_t>(stamp.game_time);
  // The slots lie in slot order, each a whole pose (and a player's three words).
  std::uint32_t at = Bits(kStamp);
  for (int slot = 0; slot <= game::kPuckSnapshotSlot; ++slot) {
    if ((head.mask >> slot & 1u) == 0) continue;
    const auto i = static_cast<std::size_t>(slot);
    game::SnapshotEntry& e = slots_[i];
    if (whole) GetPlace(r, at, e);
    if (slot >= kReplayPlayerSlots) {
      e.flags = GetKind(r, at);
      at += Bits(kPose);
      continue;
    }
    // A player's kind word and his three words in one run.
    const std::uint64_t run = r.Run(at + FieldOffset(kPose, 5));
    e.flags = StreamReader::Place<kPose[5]>(run) & LowMask(25);
    if (whole) {
      e.presentation_word2 = PlayerWord<0>(run);
      e.presentation_word = PlayerWord<1>(run);
      blend_[i] = PlayerWord<2>(run);
      e.flags |= GetPassMarks(r, at);
    }
    at += Bits(kPose) + Bits(kPlayer);
  }
  for (std::uint32_t i = 0; i < head.count; ++i, at += Bits(kEvent)) GetEvent(r, at, events_[i]);
  event_count_ = head.count;
  for (std::uint32_t i = 0; i < head.arrows; ++i, at += kArrowHeading.width)
    arrows_[i] = static_cast<std::uint16_t>(r.Get<kArrowHeading>(at) & 1023u);
  arrow_count_ = head.arrows;
  new_mask = head.mask;
  whole_ = whole;
  return head.size;
}

std::size_t ReplayFrame::PassOver(std::span<const std::uint8_t> record, ReplayScene& scene) {
  std::uint32_t mask = 0;
  const std::size_t size = Decode(record, mask, false);
  if (size != 0) TakeMask(mask, &scene, false);
  return size;
}

void ReplayFrame::TakeMask(std::uint32_t new_mask, ReplayScene* scene, bool actions) {
  // The nets are not in the stream: they keep their stored poses.
  if (scene != nullptr) {
    AlignEntities(new_mask, *scene);
    if (actions) {
      const std::uint32_t kept = mask_;
      mask_ = new_mask;
      ApplyActions(*scene);
      mask_ = kept;
    }
  }
  mask_ = new_mask;
}

bool ReplayFrame::Holds(std::span<const std::uint8_t> record) const {
  if (!whole_) return false;
  net::ReplayStamp stamp;
  if (!RecordStamp(record, stamp)) return false;
  const std::uint32_t head = LoadU32(record, 4);
  return (head & kReplayMaskValid) == mask_ && head >> 28 == event_count_ && HeadArrows(head) == arrow_count_ &&
         stamp.frame == frame_number_ && static_cast<std::uint32_t>(stamp.game_time) == game_time_;
}

void ReplayFrame::TakeRecord(const ReplayFrame& other, ReplayScene* scene) {
  const std::uint32_t mask = other.mask_;
  frame_number_ = other.frame_number_;
  game_time_ = other.game_time_;
  for (int slot = 0; slot <= game::kPuckSnapshotSlot; ++slot) {
    if ((mask >> slot & 1u) == 0) continue;
    const auto at = static_cast<std::size_t>(slot);
    const game::SnapshotEntry& from = other.slots_[at];
    game::SnapshotEntry& e = slots_[at];
    e.x = from.x;
    e.y = from.y;
    e.z = from.z;
    e.animation = from.animation;
    e.heading = from.heading;
    e.flags = from.flags;
    if (slot < kReplayPlayerSlots) {
      e.presentation_word = from.presentation_word;
      e.presentation_word2 = from.presentation_word2;
      blend_[at] = other.blend_[at];
    }
  }
  std::copy_n(other.events_.begin(), other.event_count_, events_.begin());
  event_count_ = other.event_count_;
  arrows_ = other.arrows_;
  arrow_count_ = other.arrow_count_;
  whole_ = other.whole_;
  TakeMask(mask, scene, false);
}

void ReplayFrame::AlignEntities(std::uint32_t new_mask, ReplayScene& scene) {
  constexpr std::uint32_t kSlots = ((1u << game::kSnapshotSlotCount) - 1) & ~(1u << game::kReplayMarkerSlot);
  // The kept slots whose entity no longer fits their kind, found first: a slot's entity
  // and its state are its own, so making and releasing others leaves them as they are.
  const std::span<const std::uint32_t> states = scene.EntityStates();
  std::uint32_t remake = 0;
  for (std::uint32_t left = mask_ & new_mask & kSlots; left != 0; left &= left - 1) {
    const int slot = std::countr_zero(left);
    const game::SnapshotEntry& e = slots_[static_cast<std::size_t>(slot)];
    const std::uint32_t matter = (e.flags & 31u) == 0 ? 15903u : 31u;
    std::uint32_t state = ~e.flags;
    if (e.figure != 0) state = e.figure <= states.size() ? states[e.figure - 1] : scene.EntityState(e.figure);
    if (((state ^ e.flags) & matter) != 0) remake |= 1u << slot;
  }
  // Then, in slot order, the slots that go, come or are made anew.
  for (std::uint32_t left = ((mask_ ^ new_mask) & kSlots) | remake; left != 0; left &= left - 1) {
    const int slot = std::countr_zero(left);
    game::SnapshotEntry& e = slots_[static_cast<std::size_t>(slot)];
    if ((mask_ >> slot & 1u) != 0 && e.figure != 0) scene.ReleaseEntity(slot, e.figure);
    e.figure = (new_mask >> slot & 1u) != 0 ? scene.CreateEntity(slot, e.flags) : 0;
  }
}

namespace {

std::int32_t Lerp(std::int32_t a, std::int32_t b, std::uint32_t t) {
  return static_cast<std::int32_t>(a + ((static_cast<std::int64_t>(b) - a) * static_cast<std::int64_t>(t) >> 16));
}

std::uint32_t LerpWord(std::uint32_t a, std::uint32_t b, std::uint32_t t) {
  const std::int64_t d = static_cast<std::int64_t>(b) - static_cast<std::int64_t>(a);
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(a) + (d * static_cast<std::int64_t>(t) >> 16));
}

// The heading change the shorter way round (1024 to a turn): the difference modulo 1024
// is its low ten bits.
std::int32_t TurnBetween(std::int32_t a, std::int32_t b) {
  const std::int32_t d = static_cast<std::int32_t>(static_cast<std::uint32_t>(b - a) & 1023u);
  return std::min(d, 1024 - d);
}

std::int32_t AngleStep(std::int32_t a, std::int32_t b, std::uint32_t t) {
  std::int32_t d = b - a;
  if (d >= 200 || d <= -200) return t < 32767 ? a : b;
  while (d <= -512) d += 1024;
  while (d >= 512) d -= 1024;
  return a + static_cast<std::int32_t>(static_cast<std::int64_t>(d) * t >> 16);
}

void SplitAnimation(std::uint32_t word, std::uint32_t& clip, std::uint32_t& time) {
  clip = word >> 24;
  time = word & 0xFFFFFFu;
}

// The pose and actions of one slot shown between frame a and frame b (null: a alone).
void Between(const game::SnapshotEntry& a, const game::SnapshotEntry* b, std::uint32_t t, game::SnapshotEntry& pose,
             ReplayActions& actions) {
  pose = a;
  SplitAnimation(a.animation, actions.clip0, actions.time0);
  actions.clip1 = 255;
  actions.time1 = 0;
  actions.weight = 0;
  if (b == nullptr) return;
  const auto ha = static_cast<std::int32_t>(a.heading);
  const auto hb = static_cast<std::int32_t>(b->heading);
  if (TurnBetween(ha, hb) >= 129) return;
  pose.x = Lerp(a.x, b->x, t);
  pose.y = Lerp(a.y, b->y, t);
  pose.z = Lerp(a.z, b->z, t);
  pose.heading = static_cast<std::uint32_t>(AngleStep(ha, hb, t));
  if ((a.animation >> 24) != (b->animation >> 24)) return;
  const std::uint32_t fa = a.animation >> 16 & 0xFFu;
  const std::uint32_t fb = b->animation >> 16 & 0xFFu;
  if ((fa > fb ? fa - fb : fb - fa) > 5) {
    SplitAnimation(b->animation, actions.clip1, actions.time1);
    actions.weight = t;
    return;
  }
  pose.animation = LerpWord(a.animation, b->animation, t);
  SplitAnimation(pose.animation, actions.clip0, actions.time0);
}

}  // namespace

std::int32_t ReplayAngleStep(std::int32_t a, std::int32_t b, std::uint32_t t) { return AngleStep(a, b, t); }

void ReplayFrame::ShownBetween(const ReplayFrame* next, int slot, std::uint32_t t, game::SnapshotEntry& pose,
                               ReplayActions& actions) const {
  const auto at = static_cast<std::size_t>(slot);
  const bool in_next = next != nullptr && (next->mask_ >> slot & 1u) != 0;
  Between(slots_[at], in_next ? &next->slots_[at] : nullptr, t, pose, actions);
}

void ReplayFrame::ApplyPlayers(const ReplayFrame* next, std::uint32_t t, ReplayScene& scene) const {
  for (int p = 0; p < kReplayPlayerSlots; ++p) {
    if ((mask_ >> p & 1u) == 0) continue;
    const game::SnapshotEntry& a = slots_[static_cast<std::size_t>(p)];
    game::SnapshotEntry pose;
    ReplayActions actions;
    ShownBetween(next, p, t, pose, actions);
    // The figure's own blend: the second animation word and the weight captured with it.
    if ((a.presentation_word >> 24) != 0xFFu) {
      SplitAnimation(a.presentation_word, actions.clip1, actions.time1);
      actions.weight = blend_[static_cast<std::size_t>(p)];
    }
    actions.figure_type = a.flags & 31u;
    actions.mirror = (a.flags & 0x10000u) == 0;
    scene.SetActions(p, a.figure, actions);
    scene.ApplyPose(p, a.figure, pose);
  }
  scene.SetPassArrows(arrows());
}

void ReplayFrame::ApplyOfficial(const ReplayFrame* next, std::uint32_t t, ReplayScene& scene) const {
  if ((mask_ & kReplayMaskOfficial) == 0) return;
  const int slot = game::kOfficialSnapshotSlot;
  const game::SnapshotEntry& a = slots_[slot];
  game::SnapshotEntry pose;
  ReplayActions actions;
  ShownBetween(next, slot, t, pose, actions);
  // The official's controller: a second animation of its own at time 0, weight 0.
  actions.clip1 = 96;
  actions.time1 = 0;
  actions.weight = 0;
  actions.figure_type = 2;
  actions.mirror = false;
  scene.SetActions(slot, a.figure, actions);
  scene.ApplyPose(slot, a.figure, pose);
}

void ReplayFrame::ApplyPuck(const ReplayFrame* next, std::uint32_t t, ReplayScene& scene) const {
  if ((mask_ & kReplayMaskPuck) == 0) return;
  const int slot = game::kPuckSnapshotSlot;
  const game::SnapshotEntry& a = slots_[slot];
  if ((a.flags & 64u) != 0) {
    scene.SetPuckShown(false);
    return;
  }
  scene.SetPuckShown(true);
  game::SnapshotEntry pose;
  ReplayActions actions;
  ShownBetween(next, slot, t, pose, actions);
  scene.ApplyPose(slot, a.figure, pose);
}

void ReplayFrame::ApplyNets(ReplayScene& scene) const {
  for (int slot : {game::kNetSnapshotSlotA, game::kNetSnapshotSlotB}) {
    if ((mask_ >> slot & 1u) != 0)
      scene.ApplyPose(slot, slots_[static_cast<std::size_t>(slot)].figure, slots_[static_cast<std::size_t>(slot)]);
  }
}

ReplayFrame::ShownStamp ReplayFrame::ApplyStamp(const ReplayFrame* next, std::uint32_t t) const {
  ShownStamp s;
  s.frame_fixed = frame_number_ << 16;
  s.frame = frame_number_;
  s.game_time = static_cast<std::int32_t>(game_time_);
  if (next == nullptr) return s;
  const std::int64_t d = static_cast<std::int64_t>(next->frame_number_) - frame_number_;
  s.frame_fixed = static_cast<std::uint32_t>((static_cast<std::int64_t>(frame_number_) << 16) + d * t);
  s.frame = s.frame_fixed >> 16;
  s.game_time = Lerp(static_cast<std::int32_t>(game_time_), static_cast<std::int32_t>(next->game_time_), t);
  return s;
}

void ReplayFrame::CopyBindings(const ReplayFrame& other) {
  mask_ = 0;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    slots_[i].flags = other.slots_[i].flags;
  }
}

void ReplayFrame::TakeEntities(const ReplayFrame& other) {
  mask_ = other.mask_;
  for (std::size_t i = 0; i < slots_.size(); ++i) slots_[i].figure = other.slots_[i].figure;
}

namespace {

void PutWord(core::GameEvent& e, std::size_t word, std::int32_t value) {
  if (e.payload == nullptr || (word + 1) * 4 > core::EventPayloadSize(e.type)) return;
  auto* bytes = static_cast<std::uint8_t*>(e.payload);
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[word * 4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

void PutU16(core::GameEvent& e, std::size_t at, std::uint32_t value) {
  if (e.payload == nullptr || at + 2 > core::EventPayloadSize(e.type)) return;
  auto* bytes = static_cast<std::uint8_t*>(e.payload);
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The roster entry a recorded player byte's slot names on a side, or none (a byte past
// the roster names nobody).
const game::TeamRosterEntry* RecordedEntry(std::uint32_t side, std::uint32_t slot) {
  const game::Team* team = side <= 1 ? game::g_Teams[side] : nullptr;
  if (team == nullptr || slot >= static_cast<std::uint32_t>(team->roster_count)) return nullptr;
  return team->RosterEntry(static_cast<std::int32_t>(slot));
}

// A goal: the scoring side's players in the order recorded (scorer, then the assists)
// get their league ids and goalie flags back.
void RebuildGoal(const ReplayEvent& r, core::GameEvent& e) {
  using W = core::GoalEvent;
  const std::uint32_t side = r.side & 1u;
  PutWord(e, W::kScorerHomeFlag, static_cast<std::int32_t>(core::HomeFlag(side)));
  static constexpr W::Word kPlaces[3][2] = {
      {W::kScorerId, W::kScorerIsGoalie}, {W::kAssist1Id, W::kAssist1IsGoalie}, {W::kAssist2Id, W::kAssist2IsGoalie}};
  std::size_t place = 0;
  for (const std::uint32_t byte : r.players) {
    if (byte == 255) continue;
    const game::TeamRosterEntry* entry = RecordedEntry(side, byte & 0x7Fu);
    if (entry == nullptr) continue;
    PutWord(e, kPlaces[place][0], entry->PlayerId() & 0xFFF);
    PutWord(e, kPlaces[place][1], entry->IsGoalie() ? 1 : 0);
    ++place;
  }
}

// A penalty call: each listed player (bit 7 his side) goes into his side's list, in the
// order recorded, with his id, goalie flag and the pair byte of his place in that list
// (the penalty's code), and the side's count follows.
void RebuildPenalties(const ReplayEvent& r, core::GameEvent& e) {
  using P = core::PenaltiesEvent;
  std::uint32_t count[2] = {0, 0};
  for (const std::uint32_t byte : r.players) {
    if (byte == 255) continue;
    const std::uint32_t side = (byte >> 7) & 1u;
    if (count[side] >= static_cast<std::uint32_t>(P::kMaxEntries)) continue;
    const game::TeamRosterEntry* entry = RecordedEntry(side, byte & 0x7Fu);
    if (entry == nullptr) continue;
    // Side 1 lists first, side 0 after it, as the call writes them.
    const std::size_t list = side == 1 ? 0 : 1;
    const std::size_t at = P::kListBytes[list] + count[side] * P::kEntryBytes;
    PutU16(e, at + P::kPlayerId, static_cast<std::uint32_t>(entry->PlayerId()) & 0xFFFu);
    PutU16(e, at + P::kIsGoalie, entry->IsGoalie() ? 1u : 0u);
    PutU16(e, at + P::kCode, r.pairs[count[side] % 2]);
    ++count[side];
  }
  for (std::uint32_t side = 0; side < 2; ++side)
    PutWord(e, P::kCountBytes[side == 1 ? 0 : 1] / 4, static_cast<std::int32_t>(count[side]));
}

// The payload words a replayed event's listeners read, rebuilt from the recorded bytes.
void RebuildPayload(const ReplayEvent& r, core::GameEvent& e) {
  switch (r.type) {
    case core::kEvtGoal:
      RebuildGoal(r, e);
      break;
    case core::kEvtPenalties:
      RebuildPenalties(r, e);
      break;
    case core::kEvtPenaltyShotAwarded:
      PutWord(e, 0, static_cast<std::int32_t>(r.pairs[0]));
      PutWord(e, 1, static_cast<std::int16_t>((r.players[1] & 0xFFu) | (r.players[2] & 0xFFu) << 8));
      break;
    default:
      break;
  }
}

}  // namespace

void ReplayFrame::ApplyActions(ReplayScene& scene) const {
  for (int p = 0; p < kReplayPlayerSlots; ++p) {
    if ((mask_ >> p & 1u) == 0) continue;
    const game::SnapshotEntry& a = slots_[static_cast<std::size_t>(p)];
    ReplayActions actions;
    SplitAnimation(a.animation, actions.clip0, actions.time0);
    SplitAnimation(a.presentation_word, actions.clip1, actions.time1);
    actions.weight = blend_[static_cast<std::size_t>(p)];
    actions.figure_type = a.flags & 31u;
    actions.mirror = (a.flags & 0x10000u) == 0;
    scene.SetActions(p, a.figure, actions);
  }
  if ((mask_ & kReplayMaskOfficial) != 0) {
    const game::SnapshotEntry& a = slots_[game::kOfficialSnapshotSlot];
    ReplayActions actions;
    SplitAnimation(a.animation, actions.clip0, actions.time0);
    actions.clip1 = 96;
    actions.figure_type = 2;
    scene.SetActions(game::kOfficialSnapshotSlot, a.figure, actions);
  }
}

void ReplayFrame::RepostEvents(core::EvtMan& bus, bool live) const {
  for (std::uint32_t i = 0; i < event_count_; ++i) {
    const ReplayEvent& r = events_[i];
    core::GameEvent* e = bus.NewEvent(r.type);
    if (e->type != r.type) continue;  // refused (out of range)
    r.CopyTo(*e);
    RebuildPayload(r, *e);
    if (!live) e->listener_mask &= kReplayRepostMask;
    bus.Post(e);
  }
}

bool ReplayFrame::RecordStamp(std::span<const std::uint8_t> record, net::ReplayStamp& out) {
  if (record.size() < kMinReplayRecordBytes) return false;
  out = ReadStamp(StreamReader(record.subspan(8, record.size() - 12), Bits(kStamp)));
  return true;
}

bool ReplayFrame::IsStale(std::span<const std::uint8_t> record, std::int32_t shown_clock, std::int32_t period_time) {
  net::ReplayStamp stamp;
  if (!RecordStamp(record, stamp)) return false;
  return stamp.game_time != 0 && stamp.game_time < period_time && stamp.game_time > shown_clock;
}

}  // namespace present
