/*
 * Checks how an arena hands out pieces from a chain of blocks, 4096 bytes each by default, by
 * watching its counters and the distance between pieces. Allocate advances through the current
 * block and moves to another when a piece does not fit; Rewind starts over on the same chain,
 * while Reset frees it and may set a new block size.
 */
#include "core/block_arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// Signed byte distance from a to b, meaningful only when both lie in the same block.
std::ptrdiff_t Distance(const void* a, const void* b) {
  return static_cast<const char*>(b) - static_cast<const char*>(a);
}

}  // namespace

TEST(Arena, SmallPiecesAreRoundedToFourBytes) {
  tBlockArena arena;
  void* a = arena.Allocate(1);
  void* b = arena.Allocate(1);
  void* c = arena.Allocate(1);
  EXPECT_EQ(a, arena.first_block_data());
  EXPECT_EQ(Distance(a, b), 4);
  EXPECT_EQ(Distance(b, c), 4);
  EXPECT_EQ(arena.offset(), 12u);
  EXPECT_EQ(arena.left(), 4084u);
  EXPECT_EQ(arena.allocations(), 3u);
  EXPECT_EQ(arena.blocks(), 1u);
}

TEST(Arena, PieceThatDoesNotFitMovesToNewBlockAndCountsWaste) {
  tBlockArena arena;
  void* first = arena.Allocate(4);
  // 4093 rounds up to 4096, more than the 4092 bytes left, so those 4092 count as wasted and the
  // piece fills a block of its own.
  void* big = arena.Allocate(4093);
  EXPECT_EQ(arena.blocks(), 2u);
  EXPECT_EQ(arena.wasted(), 4092u);
  EXPECT_NE(Distance(first, big), 4);
  EXPECT_EQ(arena.offset(), 4096u);
  EXPECT_EQ(arena.left(), 0u);
  // A piece that would exactly fill a block also moves on.
  tBlockArena exact;
  exact.Allocate(4);
  // 4 + 4092 is exactly 4096: a piece must be smaller than the space left, not equal to it.
  exact.Allocate(4092);
  EXPECT_EQ(exact.blocks(), 2u);
}

TEST(Arena, RewindReusesBlocksAndResetFreesThem) {
  tBlockArena arena;
  arena.Allocate(3000);
  arena.Allocate(3000);  // second block
  ASSERT_EQ(arena.blocks(), 2u);
  arena.Rewind();
  EXPECT_EQ(arena.allocations(), 0u);
  EXPECT_EQ(arena.left(), 4096u);
  EXPECT_EQ(arena.Allocate(8), arena.first_block_data());
  // 8 + 3000 bytes fit in the first block; the count stays 2 because the second is still in the
  // chain.
  arena.Allocate(3000);
  EXPECT_EQ(arena.blocks(), 2u);  // the chain was reused, nothing new allocated

  arena.Reset(0);
  EXPECT_EQ(arena.first_block_data(), nullptr);
  EXPECT_EQ(arena.reserved(), 0u);
  arena.Allocate(8);
  EXPECT_EQ(arena.blocks(), 1u);
  EXPECT_EQ(arena.reserved(), 4096u);

  arena.Reset(16384);
  EXPECT_EQ(arena.left(), 16384u);
  // 5000 bytes would need a dedicated block at the default size, but is an ordinary piece in a
  // block of 16384.
  EXPECT_EQ(arena.Allocate(5000), arena.first_block_data());
}

TEST(Arena, PieceOfBlockSizeOrMoreGetsDedicatedBlock) {
  for (uint32_t n : {4096u, 4097u, 20000u}) {
    tBlockArena arena;
    arena.Allocate(16);
    auto* big = static_cast<unsigned char*>(arena.Allocate(n));
    std::memset(big, 0xAB, n);  // the whole piece is ours (ASan checks the bounds)
    auto* after = static_cast<unsigned char*>(arena.Allocate(16));
    std::memset(after, 0xCD, 16);
    EXPECT_EQ(big[n - 1], 0xAB) << n;
    // One block for the first 16 bytes, one for the big piece, one for the 16 after it.
    EXPECT_EQ(arena.blocks(), 3u) << n;

    // After a rewind the chain still serves both sizes.
    arena.Rewind();
    arena.Allocate(16);
    std::memset(arena.Allocate(n), 0x11, n);
    std::memset(arena.Allocate(16), 0x22, 16);
    EXPECT_EQ(arena.blocks(), 3u) << n;
  }
  // A big request on an arena without blocks.
  tBlockArena fresh;
  std::memset(fresh.Allocate(9000), 0, 9000);
  std::memset(fresh.Allocate(4), 0, 4);
  EXPECT_EQ(fresh.blocks(), 2u);
}

TEST(Arena, AlignedPiecesHonourTheirAlignment) {
  tBlockArena arena;
  // Moves the offset to 4, so the aligned requests below cannot simply start at the block's
  // beginning.
  arena.Allocate(4);
  for (uint32_t align : {8u, 16u}) {
    auto address = reinterpret_cast<std::uintptr_t>(arena.AllocateAligned(12, align));
    EXPECT_EQ(address % align, 0u) << align;
  }
}
