// The frame ring: records in time order, wrapping without moving a record, walks in both
// directions, and the network server's newest record taken once.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/evt_man.h"
#include "game/snapshot_table.h"
#include "present/frame_ring.h"
#include "present/replay_manager.h"

namespace present {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A record of `size` bytes whose body bytes all hold `tag`.
Bytes Record(std::uint32_t size, std::uint8_t tag) {
  Bytes b(size, tag);
  for (int i = 0; i < 4; ++i) {
    b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
    b[size - 4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
  }
  return b;
}

std::uint8_t TagAt(const FrameRing& ring, std::size_t at) { return ring.At(at)[4]; }

std::vector<std::uint8_t> WalkBack(const FrameRing& ring) {
  std::vector<std::uint8_t> tags;
  for (auto at = ring.Newest(); at; at = ring.Older(*at)) tags.push_back(TagAt(ring, *at));
  return tags;
}

std::vector<std::uint8_t> WalkForward(const FrameRing& ring) {
  std::vector<std::uint8_t> tags;
  for (auto at = ring.Oldest(); at; at = ring.Newer(*at)) tags.push_back(TagAt(ring, *at));
  return tags;
}

TEST(FrameRing, WrapsDroppingTheOldestAndWalksBothWays) {
  FrameRing ring(100, 0);  // no reserve beyond the record itself
  EXPECT_FALSE(ring.Newest());
  // 40 + 40 fill 80 bytes; the third 40 does not fit before the end, so the writer wraps
  // to the start and the first record goes.
  for (std::uint8_t tag = 1; tag <= 3; ++tag) ASSERT_TRUE(ring.Write(Record(40, tag)));
  EXPECT_EQ(ring.count(), 2u);
  EXPECT_EQ(WalkBack(ring), (std::vector<std::uint8_t>{3, 2}));
  EXPECT_EQ(WalkForward(ring), (std::vector<std::uint8_t>{2, 3}));
  // The next record drops the oldest, which empties the tail: the data runs from the
  // start again and the following records go after it.
  ASSERT_TRUE(ring.Write(Record(20, 4)));
  EXPECT_EQ(WalkBack(ring), (std::vector<std::uint8_t>{4, 3}));
  ASSERT_TRUE(ring.Write(Record(28, 5)));
  EXPECT_EQ(WalkBack(ring), (std::vector<std::uint8_t>{5, 4, 3}));
  EXPECT_EQ(WalkForward(ring), (std::vector<std::uint8_t>{3, 4, 5}));
  EXPECT_EQ(ring.count(), 3u);
  // Records never move: an offset a walk gave keeps naming the same record.
  const std::size_t four = *ring.Older(*ring.Newest());
  ASSERT_TRUE(ring.Write(Record(12, 6)));
  EXPECT_EQ(TagAt(ring, four), 4);
}

TEST(FrameRing, KeepsEveryRecordItCanHoldInOrder) {
  FrameRing ring(1000);
  std::vector<std::uint8_t> written;
  for (int i = 0; i < 200; ++i) {
    const std::uint32_t size = 12 + 4 * static_cast<std::uint32_t>((i * 7) % 40);
    const auto tag = static_cast<std::uint8_t>(i);
    ASSERT_TRUE(ring.Write(Record(size, tag)));
    written.push_back(tag);
    const std::vector<std::uint8_t> back = WalkBack(ring);
    ASSERT_EQ(back.size(), ring.count());
    // Newest first, consecutive, ending with the newest written.
    for (std::size_t k = 0; k < back.size(); ++k) ASSERT_EQ(back[k], written[written.size() - 1 - k]) << i;
  }
  // The largest record always fits, and a record larger than the ring or with a wrong size
  // word is refused.
  EXPECT_TRUE(ring.Write(Record(1000, 9)));
  EXPECT_EQ(ring.count(), 1u);
  EXPECT_FALSE(ring.Write(Record(1004, 9)));
  Bytes wrong = Record(40, 1);
  wrong[0] = 44;
  EXPECT_FALSE(ring.Write(wrong));
}

TEST(FrameRing, TheServerTakesEachNewestRecordOnce) {
  game::SnapshotTable table(false);
  table.ClaimPuckSlot(3);
  core::EvtMan* bus = nullptr;
  ReplayManager manager;
  EXPECT_TRUE(manager.TakeNewestFrame().empty()) << "before Init there is no ring";
  manager.Init(bus);
  EXPECT_TRUE(manager.TakeNewestFrame().empty());
  manager.CaptureFrame(&table, 7, 5 << 16);
  const auto first = manager.TakeNewestFrame();
  ASSERT_EQ(first.size(), 28u);
  EXPECT_TRUE(manager.TakeNewestFrame().empty());
  manager.CaptureFrame(&table, 8, 5 << 16);
  manager.CaptureFrame(&table, 9, 5 << 16);
  ReplayFrame newest;
  ASSERT_EQ(newest.Read(manager.TakeNewestFrame()), 28u);
  EXPECT_EQ(newest.frame_number(), 9u);
  EXPECT_EQ(manager.ring()->count(), 3u);
  manager.Shutdown();
  EXPECT_TRUE(manager.TakeNewestFrame().empty());
}

}  // namespace
}  // namespace present
