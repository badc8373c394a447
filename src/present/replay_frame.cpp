#include "present/replay_frame.h"

#include <algorithm>

#include "core/evt_man.h"

namespace present {
namespace {

using namespace replay_fields;

constexpr std::uint32_t kMaxEventType = 220;

std::uint32_t LoadU32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[at + 2]) << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

void StoreU32(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

constexpr std::uint32_t LowMask(std::uint32_t width) { return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1; }

// Packs fields upward from bit 0 of each word; a field that does not fit puts its low bits
// at the top of the current word and the rest at the bottom of the next.
class BitWriter {
 public:
  BitWriter(std::span<std::uint8_t> out, std::size_t at) : out_(out), at_(at) {}
  void Put(ReplayField f, std::uint32_t source) {
    const std::uint32_t bits = (source >> (f.top - f.width + 1)) & LowMask(f.width);
    word_ |= bits << used_;
    if (used_ + f.width >= 32) {
      Flush();
      const std::uint32_t taken = 32 - used_;
      word_ = taken >= 32 ? 0 : bits >> taken;
      used_ = used_ + f.width - 32;
    } else {
      used_ += f.width;
    }
  }
  // Writes the last, partly filled word (all zero after a word boundary); the end offset.
  std::size_t Finish() {
    Flush();
    return at_;
  }

 private:
  void Flush() {
    StoreU32(out_, at_, word_);
    at_ += 4;
  }
  std::span<std::uint8_t> out_;
  std::size_t at_;
  std::uint32_t word_ = 0;
  std::uint32_t used_ = 0;
};

// Reads fields back: the kept bits in place, the bits below 0, sign-extended from the
// field's top bit. Reading past the stream's end gives zero bits and marks the reader.
class BitReader {
 public:
  BitReader(std::span<const std::uint8_t> stream) : stream_(stream) {}
  std::uint32_t Get(ReplayField f) {
    std::uint32_t bits = Word(index_) >> used_;
    if (used_ + f.width > 32) bits |= Word(index_ + 1) << (32 - used_);
    if (used_ + f.width >= 32) {
      ++index_;
      used_ = used_ + f.width - 32;
    } else {
      used_ += f.width;
    }
    bits &= LowMask(f.width);
    const std::uint32_t shift = f.top - f.width + 1u;
    std::uint32_t value = bits << shift;
    if (f.width > 1 && f.top < 31) {
      const std::uint32_t sign = 1u << f.top;
      value = ((value & ((sign << 1) - 1)) ^ sign) - sign;
    }
    return value;
  }
  bool overran() const { return overran_; }

 private:
  std::uint32_t Word(std::size_t i) {
    if ((i + 1) * 4 > stream_.size()) {
      overran_ = true;
      return 0;
    }
    return LoadU32(stream_, i * 4);
  }
  std::span<const std::uint8_t> stream_;
  std::size_t index_ = 0;
  std::uint32_t used_ = 0;
  bool overran_ = false;
};

std::int32_t ReduceHeading(std::uint32_t heading) { return static_cast<std::int32_t>(heading) % 1024; }

void PutPose(BitWriter& w, const game::SnapshotEntry& e) {
  const std::uint32_t words[6] = {static_cast<std::uint32_t>(e.x),
                                  static_cast<std::uint32_t>(e.y),
                                  static_cast<std::uint32_t>(e.z),
                                  e.animation,
                                  e.heading,
                                  e.flags};
  for (std::size_t i = 0; i < kPose.size(); ++i) w.Put(kPose[i], words[i]);
}

void GetPose(BitReader& r, game::SnapshotEntry& e) {
  e.x = static_cast<std::int32_t>(r.Get(kPose[0]));
  e.y = static_cast<std::int32_t>(r.Get(kPose[1]));
  e.z = static_cast<std::int32_t>(r.Get(kPose[2]));
  e.animation = r.Get(kPose[3]);
  e.heading = static_cast<std::uint32_t>(ReduceHeading(r.Get(kPose[4])));
  e.flags = r.Get(kPose[5]) & LowMask(25);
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
  }
  return "?";
}

ReplayRecordError ValidateReplayRecord(std::span<const std::uint8_t> record, std::uint32_t roster_count) {
  const std::size_t n = record.size();
  if (n < kMinReplayRecordBytes || n > kMaxReplayRecordBytes || n % 4 != 0) return ReplayRecordError::kSize;
  if (LoadU32(record, 0) != n || LoadU32(record, n - 4) != n) return ReplayRecordError::kSize;
  const std::uint32_t head = LoadU32(record, 4);
  const std::uint32_t mask = head & 0x0FFFFFFFu;
  const std::uint32_t count = head >> 28;
  if ((mask & ~kReplayMaskValid) != 0) return ReplayRecordError::kMask;
  if (count > kReplayMaxEvents) return ReplayRecordError::kShortStream;
  std::uint32_t players = 0;
  for (int i = 0; i < kReplayPlayerSlots; ++i) players += (mask >> i) & 1u;
  const std::uint32_t bits =
      ReplayStreamBits(players, (mask & kReplayMaskOfficial) != 0, (mask & kReplayMaskPuck) != 0, count);
  if ((n - 12) * 8 < bits) return ReplayRecordError::kShortStream;

  ReplayFrame probe;
  probe.Read(record);
  for (int slot = 0; slot <= game::kPuckSnapshotSlot; ++slot) {
    if ((mask >> slot & 1u) != 0 && !KindKnown(probe.GetSlot(slot)->flags)) return ReplayRecordError::kKind;
  }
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

void ReplayFrame::CopySlots(game::SnapshotSlots& slots, std::span<const std::uint32_t> blend_weights) {
  mask_ = 0;
  for (int slot = 0; slot < game::kSnapshotSlotCount; ++slot) {
    game::SnapshotEntry* entry = slots.IsPresent(slot) ? slots.GetSlot(slot) : nullptr;
    if (entry == nullptr) continue;
    mask_ |= 1u << slot;
    slots_[static_cast<std::size_t>(slot)] = *entry;
  }
  for (std::size_t i = 0; i < blend_.size(); ++i) blend_[i] = i < blend_weights.size() ? blend_weights[i] : 0;
}

std::size_t ReplayFrame::Write(std::span<std::uint8_t> out) {
  if (out.size() < kMaxReplayRecordBytes) return 0;
  StoreU32(out, 4, (mask_ & 0x0FFFFFFFu) | (event_count_ << 28));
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
  }
  if ((mask_ & kReplayMaskOfficial) != 0) PutPose(w, slots_[game::kOfficialSnapshotSlot]);
  if ((mask_ & kReplayMaskPuck) != 0) PutPose(w, slots_[game::kPuckSnapshotSlot]);
  for (std::uint32_t i = 0; i < event_count_; ++i) {
    const ReplayEvent& e = events_[i];
    const std::uint32_t words[11] = {e.type,       e.side,       e.parameter,  e.value,    e.source_x, e.source_y,
                                     e.players[0], e.players[1], e.players[2], e.pairs[0], e.pairs[1]};
    for (std::size_t f = 0; f < kEvent.size(); ++f) w.Put(kEvent[f], words[f]);
  }
  const std::size_t size = w.Finish() + 4;
  StoreU32(out, 0, static_cast<std::uint32_t>(size));
  StoreU32(out, size - 4, static_cast<std::uint32_t>(size));
  frame_number_ &= LowMask(24);
  event_count_ = 0;
  return size;
}

std::size_t ReplayFrame::Read(std::span<const std::uint8_t> record, ReplayScene* scene) {
  if (record.size() < kMinReplayRecordBytes) return 0;
  const std::size_t size = LoadU32(record, 0);
  if (size < kMinReplayRecordBytes || size > record.size()) return 0;
  const std::uint32_t head = LoadU32(record, 4);
  const std::uint32_t mask = head & 0x0FFFFFFFu & kReplayMaskValid;
  const std::uint32_t count = std::min<std::uint32_t>(head >> 28, kReplayMaxEvents);
  BitReader r(record.subspan(8, size - 12));
  frame_number_ = r.Get(kFrameNumber) & LowMask(24);
  game_time_ = r.Get(kGameTime);
  for (int p = 0; p < kReplayPlayerSlots; ++p) {
    if ((mask >> p & 1u) == 0) continue;
    game::SnapshotEntry& e = slots_[static_cast<std::size_t>(p)];
    GetPose(r, e);
    e.presentation_word2 = r.Get(kPlayer[0]);
    e.presentation_word = r.Get(kPlayer[1]);
    blend_[static_cast<std::size_t>(p)] = r.Get(kPlayer[2]);
  }
  if ((mask & kReplayMaskOfficial) != 0) GetPose(r, slots_[game::kOfficialSnapshotSlot]);
  if ((mask & kReplayMaskPuck) != 0) GetPose(r, slots_[game::kPuckSnapshotSlot]);
  for (std::uint32_t i = 0; i < count; ++i) {
    ReplayEvent& e = events_[i];
    // The byte fields come back sign-extended from bit 7: masked, 200 stays 200 and
    // "none" stays 255.
    e.type = r.Get(kEvent[0]) & 0xFFu;
    e.side = r.Get(kEvent[1]);
    e.parameter = r.Get(kEvent[2]);
    e.value = r.Get(kEvent[3]);
    e.source_x = r.Get(kEvent[4]);
    e.source_y = r.Get(kEvent[5]);
    for (auto& b : e.players) b = r.Get(kEvent[6]) & 0xFFu;
    for (auto& b : e.pairs) b = r.Get(kEvent[9]) & 0xFFu;
  }
  event_count_ = count;
  // The nets are not in the stream: they keep their stored poses.
  if (scene != nullptr) AlignEntities(mask, *scene);
  mask_ = mask;
  return size;
}

void ReplayFrame::AlignEntities(std::uint32_t new_mask, ReplayScene& scene) {
  for (int slot = 0; slot < game::kSnapshotSlotCount; ++slot) {
    game::SnapshotEntry* e = GetSlot(slot);
    if (e == nullptr) continue;
    const bool was = (mask_ >> slot & 1u) != 0;
    const bool is = (new_mask >> slot & 1u) != 0;
    if (was && !is) {
      if (e->figure != 0) scene.ReleaseEntity(e->figure);
      e->figure = 0;
    } else if (!was && is) {
      e->figure = scene.CreateEntity(e->flags);
    } else if (was && is) {
      const std::uint32_t matter = (e->flags & 31u) == 0 ? 15903u : 31u;
      const std::uint32_t state = e->figure != 0 ? scene.EntityState(e->figure) : ~e->flags;
      if (((state ^ e->flags) & matter) != 0) {
        if (e->figure != 0) scene.ReleaseEntity(e->figure);
        e->figure = scene.CreateEntity(e->flags);
      }
    }
  }
}

bool ReplayFrame::RecordStamp(std::span<const std::uint8_t> record, net::ReplayStamp& out) {
  if (record.size() < kMinReplayRecordBytes) return false;
  BitReader r(record.subspan(8, record.size() - 12));
  out.frame = r.Get(kFrameNumber) & LowMask(24);
  out.game_time = static_cast<std::int32_t>(r.Get(kGameTime));
  return true;
}

bool ReplayFrame::IsStale(std::span<const std::uint8_t> record, std::int32_t shown_clock, std::int32_t period_time) {
  net::ReplayStamp stamp;
  if (!RecordStamp(record, stamp)) return false;
  return stamp.game_time != 0 && stamp.game_time < period_time && stamp.game_time > shown_clock;
}

}  // namespace present
