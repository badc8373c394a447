// The replay record codec: hand-written records, the fields that come back changed, the
// largest record, a seeded round trip, the players' pass marks and the records from
// outside that are refused.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <tuple>
#include <vector>

#include "game/snapshot_table.h"
#include "net/net_protocol.h"
#include "present/replay_frame.h"

namespace present {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes FromWords(const std::vector<std::uint32_t>& words) {
  Bytes out;
  for (std::uint32_t w : words) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
  }
  return out;
}

Bytes WriteRecord(ReplayFrame& frame) {
  Bytes out(kMaxReplayRecordBytes + 8, 0xEE);
  const std::size_t size = frame.Write(out);
  out.resize(size);
  return out;
}

void SetPose(game::SnapshotEntry& e, std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t animation,
             std::uint32_t heading, std::uint32_t kind) {
  e.x = x;
  e.y = y;
  e.z = z;
  e.animation = animation;
  e.heading = heading;
  e.flags = kind;
}

// Only the puck: the stamp and one pose make a four-word stream.
TEST(ReplayCodec, PuckOnlyFrameMatchesTheHandWrittenRecord) {
  const Bytes golden = FromWords({
      28,          // record size
      0x00002000,  // mask: the puck; no events
      0x20000005,  // frame 5 (bits 0-23); game time 0x120000 bits 12-19 (0x20) in bits 24-31
      0x3CE06401,  // game time bits 20-27 (0x01); x 800 >> 3 = 100 in bits 8-18; y -1600 >> 4 in bits 19-29
      0xA0000000,  // z 0, animation 0; heading 256 >> 2 = 64 in bits 23-30; kind 67 bit 0 in bit 31
      0x00000021,  // kind 67 bits 1-24
      28,          // record size again
  });
  ReplayFrame frame;
  frame.Stamp(5, 0x120000);
  frame.set_mask(kReplayMaskPuck);
  SetPose(*frame.GetSlot(game::kPuckSnapshotSlot), 800, -1600, 0, 0, 256, 67);
  EXPECT_EQ(WriteRecord(frame), golden);

  ReplayFrame back;
  ASSERT_EQ(ValidateReplayRecord(golden, 40), ReplayRecordError::kOk);
  EXPECT_EQ(back.Read(golden), 28u);
  EXPECT_EQ(back.mask(), kReplayMaskPuck);
  EXPECT_EQ(back.frame_number(), 5u);
  EXPECT_EQ(back.game_time(), 0x120000u);
  const game::SnapshotEntry& puck = *back.GetSlot(game::kPuckSnapshotSlot);
  EXPECT_EQ(puck.x, 800);
  EXPECT_EQ(puck.y, -1600);
  EXPECT_EQ(puck.heading, 256u);
  EXPECT_EQ(puck.flags, 67u);
}

// Two players (slots 0 and 3), the official, the puck, two events and two pass-arrow
// headings: player 0 carries the puck with two arrows, player 3 is a pass target.
TEST(ReplayCodec, FullFrameMatchesTheHandWrittenRecord) {
  const Bytes golden = FromWords({
      92,          // record size
      0x22003009,  // mask: players 0 and 3, official, puck; two headings (bits 24-26); two events (bits 28-31)
      0xC000004D,  // frame 77; game time 0x3C0000 (bits 12-27: 0x3C0) low byte 0xC0
      0x43E87D03,  // time high byte 0x03; player 0: x 1000 >> 3 = 125; y 2000 >> 4 = 125 (low bits)
      0x0C828900,  // z 16 >> 4 = 1; animation top half 0x0512; heading 100 >> 2 = 25
      0xF9034020,  // kind 0x68040 (carrier, marker 1); lean 0x8000 bits 15-17 = 1; second animation 0xFFFF...
      0x0C1207FF,  // ...; blend 0x8000 bits 9-16 = 0x40; pass marks 2 (two arrows); player 3: x -1000 >> 3
      0x0000F07E,  // ...; y -2000 >> 4; z 0; animation 0x0700 ...
      0x0403C20E,  // ...; heading 900 >> 2 = 225; kind 0x201 ...
      0xE1202000,  // ...; lean 0; second animation 0x0901; blend 0xFFFF (1.0 held below) bits 9-16 = 0x7F ...
      0x0C80030F,  // ...; pass marks 0x18 (pass target, colour 3); official: x 0; y 400 >> 4 = 25 ...
      0x03000000,  // ...; z 0; animation 0x6000; heading 512 >> 2 = 128 ...
      0x20080014,  // ...; kind 0x10002; puck: x 16 >> 3 = 2
      0x00000100,  // y 32 >> 4 = 2; z 0; animation 0 ...
      0x00180000,  // ...; heading 0; kind 3 ...
      0x00F34000,  // ...; event 52, side 1, parameter 7 ...
      0x13F00A00,  // ...; value 0; source x 0x01400000 >> 22 = 5; source y -0x02000000 >> 22 ...
      0xFC07FFFC,  // ...; players 4, 255, 255; pairs 1, 255 ...
      0x4091A323,  // ...; event 200, side 0, parameter 0x1234, value 0x100 >> 5 = 8 ...
      0xFFFF0000,  // ...; source x 0, y 0; player bytes 255, 255 ...
      0x6402FFFF,  // ...; player byte 255; pairs 255, 2; heading 100 ...
      0x00000E10,  // ...; heading 900; the rest of the last word is zero
      92,          // record size again
  });
  ReplayFrame frame;
  frame.Stamp(77, 0x3C0000);
  frame.set_mask(0x3009);
  game::SnapshotEntry& p0 = *frame.GetSlot(0);
  SetPose(p0, 1000, 2000, 16, 0x05120000, 100, 0x4068040);
  p0.presentation_word2 = 0x8000;
  p0.presentation_word = 0xFFFFFFFF;
  frame.set_blend_weight(0, 0x8000);
  game::SnapshotEntry& p3 = *frame.GetSlot(3);
  SetPose(p3, -1000, -2000, 0, 0x07008000, 900, 0x30000201);
  p3.presentation_word = 0x09010000;
  frame.set_blend_weight(3, 0x10000);
  const std::uint16_t headings[] = {100, 900};
  frame.set_arrows(headings);
  SetPose(*frame.GetSlot(game::kOfficialSnapshotSlot), 0, 400, 0, 0x60000000, 512, 0x10002);
  SetPose(*frame.GetSlot(game::kPuckSnapshotSlot), 16, 32, 0, 0, 0, 3);
  ReplayEvent goal;
  goal.type = 52;
  goal.side = 1;
  goal.parameter = 7;
  goal.source_x = 0x01400000;
  goal.source_y = static_cast<std::uint32_t>(-0x02000000);
  goal.players[0] = 4;
  goal.pairs[0] = 1;
  frame.AddEvent(goal);
  ReplayEvent other;
  other.type = 200;
  other.parameter = 0x1234;
  other.value = 0x100;
  other.pairs[1] = 2;
  frame.AddEvent(other);
  EXPECT_EQ(WriteRecord(frame), golden);
  EXPECT_EQ(frame.event_count(), 0u) << "writing clears the frame's events";

  ReplayFrame back;
  ASSERT_EQ(ValidateReplayRecord(golden, 40), ReplayRecordError::kOk);
  ASSERT_EQ(back.Read(golden), 92u);
  EXPECT_EQ(back.mask(), 0x3009u);
  EXPECT_EQ(back.GetSlot(0)->flags, 0x4068040u);
  EXPECT_EQ(back.GetSlot(3)->flags, 0x30000201u);
  EXPECT_EQ(std::vector<std::uint16_t>(back.arrows().begin(), back.arrows().end()),
            (std::vector<std::uint16_t>{100, 900}));
  ASSERT_EQ(back.event_count(), 2u);
  EXPECT_EQ(back.event(0), goal);
  // The byte fields come back as bytes: type 200 is not -56 and "none" is not -1. The
  // value keeps its bits 5-8 and comes back sign-extended from bit 8.
  other.value = 0xFFFFFF00u;
  EXPECT_EQ(back.event(1), other);
  EXPECT_EQ(back.GetSlot(0)->presentation_word, 0xFFFF0000u) << "the second animation keeps its top 16 bits";
  EXPECT_EQ(back.GetSlot(0)->presentation_word2, 0x8000u);
  EXPECT_EQ(back.blend_weight(0), 0x8000u);
  // A weight of 1.0 comes back just below 1.0, never as -1.0.
  EXPECT_EQ(back.blend_weight(3), 0xFE00u);
  EXPECT_EQ(static_cast<std::int32_t>(back.GetSlot(3)->heading), 900 - 1024) << "the same direction";
  EXPECT_EQ(back.GetSlot(game::kOfficialSnapshotSlot)->flags, 0x10002u);
}

// A player's flag bits 25-31 (arrows over a person's puck carrier, the pass-target colour)
// and the carrier's arrow headings come back as written, and validate.
TEST(ReplayCodec, PassMarksTravelWithTheirPlayers) {
  constexpr std::uint32_t kCarrier = kReplayCarrierBit | 1u << 18;  // a person's carrier, marker colour 1
  constexpr auto Arrows = [](std::uint32_t n) { return n << kReplayArrowShift; };
  constexpr auto Target = [](std::uint32_t colour) { return colour << kReplayPassTargetShift; };
  struct Row {
    const char* name;
    std::array<std::uint32_t, 3> marks;  // of players 0-2
    std::vector<std::uint16_t> headings;
  };
  const Row rows[] = {
      {"none", {0, 0, 0}, {}},
      {"a pass target in the last colour", {kCarrier, Target(13), 0}, {}},
      {"one arrow, heading 0", {kCarrier | Arrows(1), 0, 0}, {0}},
      {"five arrows round the compass", {0, kCarrier | Arrows(5), Target(2)}, {0, 511, 512, 1023, 300}},
      {"seven arrows and two targets", {Target(1), Target(12), kCarrier | Arrows(7)}, {1, 2, 3, 4, 5, 6, 1000}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ReplayFrame frame;
    frame.set_mask(0x7u | kReplayMaskPuck);
    for (int p = 0; p < 3; ++p)
      SetPose(*frame.GetSlot(p), 100 * p, 0, 0, 0, 0, static_cast<std::uint32_t>(p) << 9 | row.marks[p]);
    SetPose(*frame.GetSlot(game::kPuckSnapshotSlot), 0, 0, 0, 0, 0, 3);
    frame.set_arrows(row.headings);
    const Bytes record = WriteRecord(frame);
    EXPECT_EQ(ValidateReplayRecord(record, 20), ReplayRecordError::kOk);
    ReplayFrame back;
    ASSERT_EQ(back.Read(record), record.size());
    for (int p = 0; p < 3; ++p) EXPECT_EQ(back.GetSlot(p)->flags, frame.GetSlot(p)->flags) << p;
    EXPECT_EQ(std::vector<std::uint16_t>(back.arrows().begin(), back.arrows().end()), row.headings);
    EXPECT_EQ(WriteRecord(back), record);
  }
}

// The capture keeps the arrows of the puck carrier alone, as many as the simulation has
// headings for.
TEST(ReplayCodec, CaptureKeepsTheCarriersArrowsAsManyAsHaveHeadings) {
  constexpr std::uint32_t kArrows3 = 3u << kReplayArrowShift;
  struct Row {
    const char* name;
    std::uint32_t carrier_flags, mate_flags;
    std::vector<std::uint16_t> table;
    std::uint32_t carrier_arrows;
    std::vector<std::uint16_t> headings;
  };
  const Row rows[] = {
      {"three of five headings", kReplayCarrierBit | kArrows3, 0, {10, 20, 30, 40, 50}, 3, {10, 20, 30}},
      {"cut to the two headings there are", kReplayCarrierBit | kArrows3, 0, {10, 20}, 2, {10, 20}},
      {"none on a player without the puck", 0, kArrows3, {10, 20, 30}, 0, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    game::SnapshotTable table;
    const int carrier = table.ClaimPlayerSlot(0x40);
    const int mate = table.ClaimPlayerSlot(0x240);
    table.GetSlot(carrier)->flags = row.carrier_flags;
    table.GetSlot(mate)->flags = row.mate_flags;
    ReplayFrame frame;
    frame.CopySlots(table, {}, {}, row.table);
    EXPECT_EQ((frame.GetSlot(carrier)->flags & kReplayArrowBits) >> kReplayArrowShift, row.carrier_arrows);
    EXPECT_EQ(frame.GetSlot(mate)->flags & kReplayArrowBits, 0u);
    EXPECT_EQ(std::vector<std::uint16_t>(frame.arrows().begin(), frame.arrows().end()), row.headings);
    EXPECT_EQ(ValidateReplayRecord(WriteRecord(frame), 20), ReplayRecordError::kOk);
  }
}

TEST(ReplayCodec, HeadingsReduceKeepingTheirSign) {
  struct Row {
    std::uint32_t written;
    std::int32_t read;
  };
  for (const Row& row : {Row{1020, -4}, Row{0, 0}, Row{508, 508}, Row{512, -512}, Row{1023, -4}}) {
    ReplayFrame frame;
    frame.set_mask(kReplayMaskPuck);
    SetPose(*frame.GetSlot(game::kPuckSnapshotSlot), 0, 0, 0, 0, row.written, 3);
    const Bytes record = WriteRecord(frame);
    ReplayFrame back;
    back.Read(record);
    EXPECT_EQ(static_cast<std::int32_t>(back.GetSlot(game::kPuckSnapshotSlot)->heading), row.read) << row.written;
  }
}

ReplayFrame LargestFrame(std::uint32_t events) {
  ReplayFrame frame;
  frame.set_mask(0x1FFFF & ~0x4000u);
  for (int slot = 0; slot < game::kSnapshotSlotCount; ++slot) {
    if (game::SnapshotEntry* e = frame.GetSlot(slot)) {
      SetPose(*e, -8000 + slot * 100, 9000 - slot * 300, 48, 0xFFFFFFFF, 1023, slot < 12 ? 1u : (slot == 12 ? 2u : 3u));
      e->presentation_word = 0xFFFFFFFF;
      e->presentation_word2 = 0x38000;
    }
  }
  // Player 0 carries the puck with the most arrows; the others are marked as pass targets.
  frame.GetSlot(0)->flags |= kReplayCarrierBit | kReplayMaxArrows << kReplayArrowShift;
  for (int slot = 1; slot < kReplayPlayerSlots; ++slot) frame.GetSlot(slot)->flags |= 13u << kReplayPassTargetShift;
  const std::array<std::uint16_t, kReplayMaxArrows> headings{1023, 0, 512, 511, 7, 700, 300};
  frame.set_arrows(headings);
  for (std::uint32_t i = 0; i < events; ++i) {
    ReplayEvent e;
    e.type = 220;
    e.side = 1;
    e.parameter = 0xFFFF;
    e.value = 0xFFFF;
    e.players[0] = i;
    frame.AddEvent(e);
  }
  return frame;
}

TEST(ReplayCodec, TheLargestRecordFitsTheNetworkAndTheFixedBuffer) {
  EXPECT_EQ(kMaxReplayRecordBytes, 380u);
  EXPECT_EQ(net::kReplayRecordMax, kMaxReplayRecordBytes);
  ReplayFrame frame = LargestFrame(16);  // the sixteenth event of a frame is dropped
  std::array<std::uint8_t, kMaxReplayRecordBytes> buffer{};
  ASSERT_EQ(frame.Write(buffer), 380u);
  ReplayFrame back;
  EXPECT_EQ(ValidateReplayRecord(buffer, 15), ReplayRecordError::kOk);
  ASSERT_EQ(back.Read(buffer), 380u);
  EXPECT_EQ(back.event_count(), 15u);
  EXPECT_EQ(back.event(14).players[0], 14u);
  EXPECT_EQ(back.GetSlot(11)->y, 9000 - 11 * 300 - (9000 - 11 * 300) % 16);
  EXPECT_EQ(back.GetSlot(11)->flags >> kReplayPassTargetShift, 13u);
  ASSERT_EQ(back.arrows().size(), kReplayMaxArrows);
  EXPECT_EQ(back.arrows()[6], 300u) << "the last heading, at the stream's end";
}

// A record cut short in the middle of its slots (both size words saying so) reads the
// fields it still holds as a whole record gives them and every field past its end as 0,
// reading nothing outside its bytes (the vector is exactly the record).
TEST(ReplayCodec, AStreamShorterThanItsHeadReadsZeroPastItsEnd) {
  ReplayFrame frame = LargestFrame(3);
  const Bytes whole = WriteRecord(frame);
  ReplayFrame full;
  ASSERT_EQ(full.Read(whole), whole.size());
  // 104 bytes keep 92 of the stream (736 bits): the stamp (40 bits) and players 0-5 (114
  // bits each) end at bit 724 and player 6's x at 735; of his y only the lowest kept bit
  // (0) is left, and his z and all after it are gone.
  Bytes cut(whole.begin(), whole.begin() + 104);
  for (std::size_t at : {std::size_t{0}, std::size_t{100}}) {
    for (int i = 0; i < 4; ++i) cut[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(104u >> (8 * i));
  }
  ReplayFrame back;
  ASSERT_EQ(back.Read(cut), 104u);
  EXPECT_EQ(back.frame_number(), full.frame_number());
  for (int slot = 0; slot < 6; ++slot) {
    const game::SnapshotEntry& a = *full.GetSlot(slot);
    const game::SnapshotEntry& b = *back.GetSlot(slot);
    EXPECT_EQ(std::tie(b.x, b.y, b.z, b.animation, b.heading, b.flags, b.presentation_word, b.presentation_word2),
              std::tie(a.x, a.y, a.z, a.animation, a.heading, a.flags, a.presentation_word, a.presentation_word2))
        << slot;
    EXPECT_EQ(back.blend_weight(slot), full.blend_weight(slot)) << slot;
  }
  EXPECT_EQ(back.GetSlot(6)->x, full.GetSlot(6)->x);
  EXPECT_EQ(back.GetSlot(6)->y, 0);
  EXPECT_EQ(back.GetSlot(6)->z, 0);
  for (int slot : {7, 11, game::kOfficialSnapshotSlot, game::kPuckSnapshotSlot}) {
    const game::SnapshotEntry& b = *back.GetSlot(slot);
    EXPECT_TRUE(b.x == 0 && b.y == 0 && b.z == 0 && b.animation == 0 && b.heading == 0 && b.flags == 0) << slot;
  }
  EXPECT_EQ(std::vector<std::uint16_t>(back.arrows().begin(), back.arrows().end()),
            std::vector<std::uint16_t>(kReplayMaxArrows, 0))
      << "the headings past the end read as 0";
  ASSERT_EQ(back.event_count(), 3u);
  EXPECT_EQ(back.event(2).type, 0u);
  EXPECT_EQ(back.event(2).players[0], 0u);
}

TEST(ReplayCodec, SeededRoundTripKeepsTheQuantisedFrame) {
  std::mt19937 rng(73);
  auto in = [&](std::int32_t lo, std::int32_t hi) { return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng); };
  for (int round = 0; round < 200; ++round) {
    ReplayFrame frame;
    std::uint32_t mask = static_cast<std::uint32_t>(in(0, 0x3FFF)) & ~0u;
    frame.set_mask(mask);
    frame.Stamp(static_cast<std::uint32_t>(in(0, 0xFFFFFF)), in(0, 0xFFF) << 16);
    for (int slot = 0; slot <= game::kPuckSnapshotSlot; ++slot) {
      const std::uint32_t type = slot < 12 ? static_cast<std::uint32_t>(in(0, 1)) : (slot == 12 ? 2u : 3u);
      SetPose(*frame.GetSlot(slot), in(-8192, 8191), in(-16384, 16383), in(-4096, 4095),
              static_cast<std::uint32_t>(in(INT32_MIN, INT32_MAX)), static_cast<std::uint32_t>(in(0, 1023)),
              (static_cast<std::uint32_t>(in(0, 0xFFFFF)) << 5) | type |
                  (slot < 12 ? static_cast<std::uint32_t>(in(0, 13)) << kReplayPassTargetShift : 0u));
      if (slot < 12) frame.set_blend_weight(slot, static_cast<std::uint32_t>(in(0, 0x10000)));
    }
    const int events = in(0, 15);
    for (int i = 0; i < events; ++i) {
      ReplayEvent e;
      e.type = static_cast<std::uint32_t>(in(0, 220));
      e.players[0] = static_cast<std::uint32_t>(in(0, 255));
      e.pairs[1] = static_cast<std::uint32_t>(in(0, 255));
      frame.AddEvent(e);
    }
    const ReplayFrame original = frame;
    const Bytes first = WriteRecord(frame);
    ASSERT_EQ(ValidateReplayRecord(first, 256), ReplayRecordError::kOk);
    ReplayFrame back;
    ASSERT_EQ(back.Read(first), first.size());
    ASSERT_EQ(back.event_count(), static_cast<std::uint32_t>(events));
    for (int i = 0; i < events; ++i) {
      EXPECT_EQ(back.event(static_cast<std::uint32_t>(i)).type, original.event(static_cast<std::uint32_t>(i)).type);
      EXPECT_EQ(back.event(static_cast<std::uint32_t>(i)).players[0],
                original.event(static_cast<std::uint32_t>(i)).players[0]);
    }
    for (int slot = 0; slot <= game::kPuckSnapshotSlot; ++slot) {
      if ((mask >> slot & 1u) == 0) continue;
      const game::SnapshotEntry& a = *original.GetSlot(slot);
      const game::SnapshotEntry& b = *back.GetSlot(slot);
      EXPECT_EQ(b.x, a.x & ~7) << slot;
      EXPECT_EQ(b.y, a.y & ~15) << slot;
      EXPECT_EQ(b.z, a.z & ~15) << slot;
      EXPECT_EQ(b.animation, a.animation & 0xFFFF0000u) << slot;
      EXPECT_EQ(b.flags, slot < 12 ? a.flags : a.flags & 0x1FFFFFFu) << slot;
    }
    // A record read back writes the same bytes again.
    EXPECT_EQ(WriteRecord(back), first) << "round " << round;
  }
}

TEST(ReplayCodec, RecordsFromOutsideAreRefusedBeforeUse) {
  ReplayFrame good_frame = LargestFrame(2);
  const Bytes good = WriteRecord(good_frame);
  auto with = [&](auto change) {
    Bytes b = good;
    change(b);
    return b;
  };
  auto put = [](Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  ReplayFrame short_frame;
  short_frame.set_mask(kReplayMaskPuck);
  SetPose(*short_frame.GetSlot(game::kPuckSnapshotSlot), 0, 0, 0, 0, 0, 3);
  const Bytes puck_only = WriteRecord(short_frame);
  ReplayFrame bad_kind = LargestFrame(0);
  bad_kind.GetSlot(game::kPuckSnapshotSlot)->flags = 5;  // no entity type of the scene
  ReplayFrame bad_type = LargestFrame(1);
  struct Row {
    const char* name;
    Bytes record;
    ReplayRecordError error;
  };
  const Row rows[] = {
      {"size words differ", with([&](Bytes& b) { put(b, b.size() - 4, static_cast<std::uint32_t>(b.size() - 4)); }),
       ReplayRecordError::kSize},
      {"384 bytes",
       [&] {
         Bytes b = good;
         b.resize(384, 0);
         put(b, 0, 384);
         put(b, 380, 384);
         return b;
       }(),
       ReplayRecordError::kSize},
      {"size not a multiple of 4", with([&](Bytes& b) { b.resize(b.size() - 1); }), ReplayRecordError::kSize},
      {"shorter than its size word", Bytes(good.begin(), good.begin() + 12), ReplayRecordError::kSize},
      {"mask bit 14", with([&](Bytes& b) { b[5] |= 0x40; }), ReplayRecordError::kMask},
      {"head bit 27", with([&](Bytes& b) { b[7] |= 0x08; }), ReplayRecordError::kMask},
      {"unknown kind", WriteRecord(bad_kind), ReplayRecordError::kKind},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ValidateReplayRecord(row.record, 20), row.error);
  }

  // Pass marks the game never sends: the largest frame (player 0 carries the puck with
  // seven arrows, the others are pass targets) changed.
  auto marked = [&](auto change) {
    ReplayFrame f = LargestFrame(0);
    change(f);
    return WriteRecord(f);
  };
  const std::array<std::uint16_t, 6> six{};
  const Row marks[] = {
      {"as written", marked([](ReplayFrame&) {}), ReplayRecordError::kOk},
      {"arrows on a player without the puck", marked([](ReplayFrame& f) { f.GetSlot(0)->flags &= ~kReplayCarrierBit; }),
       ReplayRecordError::kPassMarks},
      {"fewer headings than arrows", marked([&](ReplayFrame& f) { f.set_arrows(six); }), ReplayRecordError::kPassMarks},
      {"arrows on two players",
       marked([](ReplayFrame& f) { f.GetSlot(5)->flags |= kReplayCarrierBit | kReplayMaxArrows << kReplayArrowShift; }),
       ReplayRecordError::kPassMarks},
      {"headings and no arrows", marked([](ReplayFrame& f) { f.GetSlot(0)->flags &= ~kReplayArrowBits; }),
       ReplayRecordError::kPassMarks},
      {"pass-target colour 14", marked([](ReplayFrame& f) {
         f.GetSlot(4)->flags = (f.GetSlot(4)->flags & ~(15u << kReplayPassTargetShift)) | 14u << kReplayPassTargetShift;
       }),
       ReplayRecordError::kPassMarks},
  };
  for (const Row& row : marks) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ValidateReplayRecord(row.record, 20), row.error);
  }
  Bytes counted = puck_only;
  counted[7] = 0xF0;  // fifteen events announced, none in the stream
  EXPECT_EQ(ValidateReplayRecord(counted, 20), ReplayRecordError::kShortStream);

  // An event type past the table, and a player byte past the roster.
  std::array<std::uint8_t, kMaxReplayRecordBytes> buffer{};
  ReplayEvent e;
  e.type = 221;
  bad_type.AddEvent(e);
  Bytes type_record(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(bad_type.Write(buffer)));
  EXPECT_EQ(ValidateReplayRecord(type_record, 20), ReplayRecordError::kEventType);
  ReplayFrame bad_player = LargestFrame(0);
  ReplayEvent p;
  p.type = 52;
  p.players[1] = 20;
  bad_player.AddEvent(p);
  const Bytes player_record = WriteRecord(bad_player);
  EXPECT_EQ(ValidateReplayRecord(player_record, 20), ReplayRecordError::kPlayerByte);
  EXPECT_EQ(ValidateReplayRecord(player_record, 21), ReplayRecordError::kOk);
}

TEST(ReplayCodec, StaleRecordsAreOlderThanTheClockShown) {
  ReplayFrame frame;
  frame.Stamp(10, 500 << 16);
  const Bytes record = WriteRecord(frame);
  net::ReplayStamp stamp;
  ASSERT_TRUE(ReplayFrame::RecordStamp(record, stamp));
  EXPECT_EQ(stamp.frame, 10u);
  EXPECT_EQ(stamp.game_time, 500 << 16);
  // The period clock counts up: a stamp above the clock shown is an older frame.
  EXPECT_TRUE(ReplayFrame::IsStale(record, 400 << 16, 1200 << 16));
  EXPECT_FALSE(ReplayFrame::IsStale(record, 600 << 16, 1200 << 16));
  EXPECT_FALSE(ReplayFrame::IsStale(record, 400 << 16, 500 << 16)) << "not below the full period time";
  ReplayFrame zero;
  EXPECT_FALSE(ReplayFrame::IsStale(WriteRecord(zero), 0, 1200 << 16));
}

}  // namespace
}  // namespace present
