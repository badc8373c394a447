#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "core/block_heap.h"

namespace {

using core::BlockHeap;
constexpr std::size_t kHeader = BlockHeap::kBlockHeader;
constexpr std::size_t kMin = BlockHeap::kMinBlock;
constexpr std::size_t kAlign = BlockHeap::kBlockAlign;

// A heap built in its own malloc block; it grows from g_CoreHeap.
class HeapFixture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(core::CreateCoreHeap(), nullptr); }
  void TearDown() override {
    for (void* m : blocks_) std::free(m);
    core::DestroyCoreHeap();
  }
  BlockHeap* MakeHeap(std::size_t body, std::size_t grow) {
    std::size_t size = BlockHeap::HeaderSize() + BlockHeap::kChunkHeader + body;
    void* m = std::malloc(size);
    blocks_.push_back(m);
    return BlockHeap::Init(m, size, grow);
  }
  static std::size_t FirstFree(const BlockHeap* h) {
    const BlockHeap::Chunk* c = h->FirstChunk();
    return c->free.next == &c->free ? 0 : c->free.next->size;
  }
  std::vector<void*> blocks_;
};

using Heap = HeapFixture;

TEST_F(Heap, LayoutConstantsHoldAFreeRecordInEveryBlock) {
  EXPECT_EQ(kAlign % alignof(std::max_align_t), 0u);
  EXPECT_GE(kMin, sizeof(BlockHeap::FreeBlock));
  EXPECT_EQ(BlockHeap::Need(0), kMin);
  EXPECT_EQ(BlockHeap::Need(1), kMin);
  EXPECT_EQ(BlockHeap::Need(kMin - kHeader + 1), kMin + kAlign);
}

TEST_F(Heap, EdgeCases) {
  // A request of 0 bytes occupies a minimum block and returns distinct, aligned pointers.
  {
    BlockHeap* h = MakeHeap(4 * kMin, 0);
    void* a = h->Alloc(0);
    void* b = h->Alloc(0);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), static_cast<std::ptrdiff_t>(kMin));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % kAlign, 0u);
    EXPECT_EQ(h->Check(), "");
  }
  // A block larger than the need by less than a free record is passed over:
  // the non-growing heap refuses; an exact need fits.
  {
    const std::size_t body = 8 * kAlign;
    BlockHeap* h = MakeHeap(body, 0);
    EXPECT_EQ(h->Alloc(body - kAlign - kHeader), nullptr);
    EXPECT_EQ(h->Check(), "");
    EXPECT_NE(h->Alloc(body - kHeader), nullptr);
    EXPECT_EQ(FirstFree(h), 0u);
  }
  // ... and a growing heap takes a fresh chunk for it.
  {
    const std::size_t body = 8 * kAlign;
    BlockHeap* h = MakeHeap(body, 4096);
    EXPECT_NE(h->Alloc(body - kAlign - kHeader), nullptr);
    EXPECT_EQ(h->ChunkCount(), 2);
    EXPECT_EQ(FirstFree(h), 4096u - body + kAlign);  // new chunk is first in the ring
  }
  // High flag: descending addresses; without it ascending.
  {
    BlockHeap* h = MakeHeap(1024, 0);
    char* a = static_cast<char*>(h->Alloc(10, BlockHeap::kHigh));
    char* b = static_cast<char*>(h->Alloc(10, BlockHeap::kHigh));
    EXPECT_LT(b, a);
    char* c = static_cast<char*>(h->Alloc(10));
    char* d = static_cast<char*>(h->Alloc(10));
    EXPECT_GT(d, c);
    EXPECT_LT(d, b);
    EXPECT_EQ(h->Check(), "");
  }
  // Freeing three adjacent blocks first, third, second leaves one free block.
  {
    BlockHeap* h = MakeHeap(1024, 0);
    void* a = h->Alloc(20);
    void* b = h->Alloc(20);
    void* c = h->Alloc(20);
    h->Free(a);
    h->Free(c);
    h->Free(b);
    EXPECT_EQ(FirstFree(h), 1024u);
    EXPECT_EQ(h->FirstChunk()->free.next->next, &h->FirstChunk()->free);
    EXPECT_EQ(h->Check(), "");
  }
  // A large request gets a chunk whose body is exactly its need; it is given
  // back as soon as it is freed, while the first chunk stays.
  {
    BlockHeap* h = MakeHeap(256, 4096);
    const std::size_t large = 4096 - kMin - kHeader + 1;
    void* p = h->Alloc(large);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(h->ChunkCount(), 2);
    EXPECT_EQ(h->FirstChunk()->size, BlockHeap::kChunkHeader + BlockHeap::Need(large));
    EXPECT_EQ(FirstFree(h), 0u);
    h->Free(p);
    EXPECT_EQ(h->ChunkCount(), 1);
    EXPECT_EQ(h->Check(), "");
    // The largest request that still leaves room for a record gets a grow-size body.
    p = h->Alloc(large - 1);
    EXPECT_EQ(h->FirstChunk()->size, BlockHeap::kChunkHeader + 4096);
    h->Free(p);
    EXPECT_EQ(h->ChunkCount(), 1);
  }
  // Freeing null or a foreign pointer is ignored.
  {
    BlockHeap* h = MakeHeap(256, 0);
    static char foreign[64];
    h->Free(nullptr);
    h->Free(foreign + 32);
    EXPECT_EQ(h->Check(), "");
  }
}

TEST_F(Heap, BestFitTakesTheSmallestQualifyingBlock) {
  BlockHeap* h = MakeHeap(2048, 0);
  void* big_gap = h->Alloc(200);
  void* keep1 = h->Alloc(8);
  void* small_gap = h->Alloc(100);
  void* keep2 = h->Alloc(8);
  h->Free(big_gap);
  h->Free(small_gap);
  EXPECT_EQ(h->Alloc(100, BlockHeap::kBestFit), small_gap);
  EXPECT_EQ(h->Alloc(100), big_gap);  // first fit takes the lowest
  (void)keep1;
  (void)keep2;
  EXPECT_EQ(h->Check(), "");
}

TEST_F(Heap, RefusedChunkLinksNothing) {
  core::DestroyCoreHeap();  // a heap other than the core heap grows from it; none exists now
  BlockHeap* h = MakeHeap(128, 4096);
  EXPECT_EQ(h->Alloc(1000), nullptr);
  EXPECT_EQ(h->ChunkCount(), 1);
  EXPECT_EQ(h->Check(), "");
  ASSERT_NE(core::CreateCoreHeap(), nullptr);
}

TEST_F(Heap, RandomStressKeepsEveryInvariant) {
  for (BlockHeap* h : {MakeHeap(4096, 4096), core::g_CoreHeap}) {
    std::mt19937 rng(1234);
    std::vector<std::pair<unsigned char*, std::size_t>> live;
    for (int step = 0; step < 3000; ++step) {
      if (live.empty() || (rng() % 100 < 55 && live.size() < 400)) {
        const std::size_t size = rng() % 8193;
        auto* p = static_cast<unsigned char*>(h->Alloc(size, rng() & 1));
        ASSERT_NE(p, nullptr);
        for (std::size_t i = 0; i < size; ++i) p[i] = static_cast<unsigned char>(size + i);
        live.emplace_back(p, size);
      } else {
        const std::size_t i = rng() % live.size();
        auto [p, size] = live[i];
        for (std::size_t k = 0; k < size; k += 97) ASSERT_EQ(p[k], static_cast<unsigned char>(size + k));
        h->Free(p);
        live[i] = live.back();
        live.pop_back();
      }
      ASSERT_EQ(h->Check(), "") << "step " << step;
      ASSERT_EQ(core::g_CoreHeap->Check(), "") << "step " << step;
    }
    for (auto [p, size] : live) h->Free(p);
    EXPECT_EQ(h->ChunkCount(), 1);
    EXPECT_EQ(h->Check(), "");
  }
}

// The block a first-fit search over the ring must choose: chunks newest first,
// each free list from its low end (from its high end with kHigh). Null when no
// chunk has room, so the heap must grow.
char* ReferenceFirstFit(const BlockHeap* h, std::size_t size, bool high) {
  const std::size_t need = BlockHeap::Need(size);
  for (const BlockHeap::Chunk* c = h->FirstChunk(); c; c = h->NextChunk(c)) {
    const BlockHeap::FreeBlock* end = &c->free;
    for (const BlockHeap::FreeBlock* b = high ? end->prev : end->next; b != end; b = high ? b->prev : b->next) {
      if (b->size != need && b->size < need + kMin) continue;
      const char* at = reinterpret_cast<const char*>(b) + (high ? b->size - need : 0);
      return const_cast<char*>(at) + kHeader;
    }
  }
  return nullptr;
}

TEST_F(Heap, SearchOrderHoldsAcrossThousandsOfChunks) {
  // Blocks of up to a chunk body each, so the heap runs to well over a thousand
  // chunks (three levels of index tree); every allocation must land where the
  // plain ring walk would put it.
  BlockHeap* h = MakeHeap(4096, 4096);
  std::mt19937 rng(99);
  std::vector<void*> live;
  int most_chunks = 0;
  for (int step = 0; step < 6000; ++step) {
    if (live.size() < 2000 && (step < 2500 || rng() % 2)) {
      const std::size_t size = 16 + rng() % 4081;
      const bool high = rng() % 4 == 0;
      char* expected = ReferenceFirstFit(h, size, high);
      void* p = h->Alloc(size, high ? unsigned{BlockHeap::kHigh} : 0u);
      ASSERT_NE(p, nullptr);
      if (expected) {
        ASSERT_EQ(p, expected) << "step " << step;
      } else {
        // No room anywhere: a new chunk at the front of the ring holds it.
        const BlockHeap::Chunk* first = h->FirstChunk();
        ASSERT_GT(static_cast<char*>(p), reinterpret_cast<const char*>(first));
        ASSERT_LT(static_cast<char*>(p), reinterpret_cast<const char*>(first) + first->size) << "step " << step;
      }
      live.push_back(p);
    } else if (!live.empty()) {
      const std::size_t i = rng() % live.size();
      h->Free(live[i]);
      live[i] = live.back();
      live.pop_back();
    }
    most_chunks = std::max(most_chunks, h->ChunkCount());
    if (step % 500 == 0) {
      ASSERT_EQ(h->Check(), "") << "step " << step;
    }
  }
  EXPECT_GT(most_chunks, 1000);
  for (void* p : live) h->Free(p);
  EXPECT_EQ(h->ChunkCount(), 1);
  EXPECT_EQ(h->Check(), "");
  EXPECT_EQ(core::g_CoreHeap->Check(), "");
}

TEST_F(Heap, CoreHeapIsSafeAcrossThreads) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      std::mt19937 rng(t);
      std::vector<void*> live;
      for (int i = 0; i < 2000; ++i) {
        if (live.size() < 50 && rng() % 2) {
          live.push_back(core::g_CoreHeap->Alloc(rng() % 600));
        } else if (!live.empty()) {
          core::g_CoreHeap->Free(live.back());
          live.pop_back();
        }
      }
      for (void* p : live) core::g_CoreHeap->Free(p);
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(core::g_CoreHeap->Check(), "");
  EXPECT_EQ(core::g_CoreHeap->ChunkCount(), 1);
}

}  // namespace
