// The frame ring keeps a reserve free ahead of its writer: the steady state it reaches with
// records of one size, where the data ends before the buffer's end, and the reserve the
// replay's ring keeps against its largest record.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "present/frame_ring.h"
#include "present/replay_frame.h"

namespace present {
namespace {

std::vector<std::uint8_t> Record(std::uint32_t size) {
  std::vector<std::uint8_t> b(size, 0);
  for (int i = 0; i < 4; ++i) {
    b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
    b[size - 4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
  }
  return b;
}

// Where the data before the wrap stops: the end of the record written just before offset 0.
std::size_t EndOfData(const FrameRing& ring) {
  const auto before = ring.Older(0);
  return before ? *before + ring.At(*before).size() : 0;
}

TEST(FrameRingReserve, SteadyStateOfOneRecordSize) {
  struct Case {
    std::uint32_t record;
    int writes;
    std::size_t count;
    std::size_t end;
  };
  // 200-byte records: the tail of 200 bytes at 99,800 is below the reserve, so the data
  // stops there and two records go to free 400 bytes; 64-byte records: six go (384 bytes),
  // where a reserve of only 316 bytes would drop five.
  const Case cases[] = {
      {200, 2000, 498, 99800},
      {100, 2000, 994, 99700},
      {64, 1600, 1552, 99648},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    FrameRing ring(100000);
    for (int i = 0; i < c.writes; ++i) ASSERT_TRUE(ring.Write(Record(c.record)));
    EXPECT_EQ(ring.count(), c.count);
    EXPECT_EQ(EndOfData(ring), c.end);
  }
}

TEST(FrameRingReserve, TheReserveCoversTheLargestRecord) {
  FrameRing ring(5000);
  EXPECT_GE(ring.reserve(), kMaxReplayRecordBytes);
  EXPECT_GE(ring.reserve(), 316u);
  // A record larger than the reserve makes room for itself; a ring smaller than the
  // reserve keeps the whole ring free.
  FrameRing small(1000);
  ASSERT_TRUE(small.Write(Record(900)));
  ASSERT_TRUE(small.Write(Record(900)));
  EXPECT_EQ(small.count(), 1u);
  FrameRing tiny(200);
  EXPECT_EQ(tiny.reserve(), 200u);
  ASSERT_TRUE(tiny.Write(Record(40)));
  ASSERT_TRUE(tiny.Write(Record(40)));
  EXPECT_EQ(tiny.count(), 1u);
}

}  // namespace
}  // namespace present
