// Core library costs against the C library: compare each pair's time per item.
//   BlockHeap vs malloc (the program's pattern, and 10^4 live blocks), FixedPool vs
//   malloc, FormatString vs snprintf on 1,000 captions, fixed-point maths vs libm.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "core/block_heap.h"
#include "core/fixed_math.h"
#include "core/fixed_pool.h"
#include "core/format.h"

namespace {

// Entry k of both vectors belongs to the same step: RandomPairs frees slot order[k], then refills
// it with a block of sizes[k] bytes.
struct Pattern {
  std::vector<std::size_t> sizes;
  std::vector<std::size_t> order;  // which live slot each step frees
};

Pattern MakePattern(std::size_t live, std::size_t min, std::size_t max) {
  // The fixed seed gives both allocators the same sequence. Size and slot are drawn in turn, so
  // the sizes are also the same for either live count.
  std::mt19937 rng(42);
  Pattern p;
  for (std::size_t i = 0; i < 4096; ++i) {
    // Both ends are included: 16 and 4096 give a remainder of 0 to 4080, so 16 to 4096 bytes.
    p.sizes.push_back(min + rng() % (max - min + 1));
    p.order.push_back(rng() % live);
  }
  return p;
}

// Fills every slot, then each iteration frees one and refills it at once, so the live count holds
// steady and the time is that of one free and one allocation. live must not be 0, as MakePattern
// divides by it.
template <typename Alloc, typename Free>
void RandomPairs(benchmark::State& state, std::size_t live, Alloc alloc, Free release) {
  const Pattern p = MakePattern(live, 16, 4096);
  std::vector<void*> slots(live);
  // The pattern holds 4,096 sizes, so 10,000 slots wrap round it: slot 4,096 takes sizes[0] again.
  for (std::size_t i = 0; i < live; ++i) slots[i] = alloc(p.sizes[i % p.sizes.size()]);
  std::size_t step = 0;
  for (auto _ : state) {
    // The mask works as a modulo only because the pattern length is 4,096, a power of two; change
    // both together.
    const std::size_t k = step & 4095;
    const std::size_t slot = p.order[k];
    release(slots[slot]);
    slots[slot] = alloc(p.sizes[k]);
    benchmark::DoNotOptimize(slots[slot]);
    ++step;
  }
  // The slots must be emptied here, since BM_BlockHeapPair destroys the heap as soon as this
  // returns.
  for (void* s : slots) release(s);
  state.SetItemsProcessed(state.iterations());
}

void BM_BlockHeapPair(benchmark::State& state) {
  core::CreateCoreHeap();
  RandomPairs(state, static_cast<std::size_t>(state.range(0)), [](std::size_t n) { return core::g_CoreHeap->Alloc(n); },
              [](void* p) { core::g_CoreHeap->Free(p); });
  core::DestroyCoreHeap();
}
void BM_MallocPair(benchmark::State& state) {
  RandomPairs(state, static_cast<std::size_t>(state.range(0)), [](std::size_t n) { return std::malloc(n); },
              [](void* p) { std::free(p); });
}
BENCHMARK(BM_BlockHeapPair)->Arg(500)->Arg(10000);
BENCHMARK(BM_MallocPair)->Arg(500)->Arg(10000);

void BM_FixedPoolPair(benchmark::State& state) {
  core::CreateCoreHeap();
  core::FixedPool* pool = core::FixedPool::Create(20, 80);
  for (auto _ : state) {
    void* p = pool->Alloc();
    benchmark::DoNotOptimize(p);
    pool->Free(p);
  }
  pool->Destroy();
  core::DestroyCoreHeap();
}
void BM_MallocSmallPair(benchmark::State& state) {
  for (auto _ : state) {
    void* p = std::malloc(20);
    // Without this the compiler may drop an unused malloc and free pair altogether.
    benchmark::DoNotOptimize(p);
    std::free(p);
  }
}
BENCHMARK(BM_FixedPoolPair);
BENCHMARK(BM_MallocSmallPair);

// 1,000 mixed captions per iteration: ratio FormatString / snprintf; under 0.2 ms wanted.
// The caption reaches both through DoNotOptimize: a text the compiler can see
// would let it turn snprintf("%s") into a copy and time less than five calls.
void BM_FormatString1000(benchmark::State& state) {
  char buf[64];
  const char* caption = "Shots on goal";
  for (auto _ : state) {
    // Five captions in each of 200 rounds make the 1,000.
    for (int i = 0; i < 200; ++i) {
      benchmark::DoNotOptimize(caption);
      core::FormatString(buf, "%5.1r", i * 0.37);
      core::FormatString(buf, "%2d", i);
      core::FormatString(buf, "%s", caption);
      core::FormatString(buf, "%z", i * 4321);
      core::FormatString(buf, "%x", i * 977);
      benchmark::DoNotOptimize(buf);
    }
  }
}
void BM_Snprintf1000(benchmark::State& state) {
  char buf[64];
  const char* caption = "Shots on goal";
  for (auto _ : state) {
    for (int i = 0; i < 200; ++i) {
      benchmark::DoNotOptimize(caption);
      std::snprintf(buf, sizeof buf, "%5.1f", i * 0.37);
      std::snprintf(buf, sizeof buf, "%2d", i);
      std::snprintf(buf, sizeof buf, "%s", caption);
      // Set against %z on the same integer: divided by 65,536 and cut to four decimals, so i = 1
      // prints 0.0659.
      std::snprintf(buf, sizeof buf, "%.4f", (i * 4321) / 65536.0);
      std::snprintf(buf, sizeof buf, "%X", i * 977);
      benchmark::DoNotOptimize(buf);
    }
  }
}
BENCHMARK(BM_FormatString1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Snprintf1000)->Unit(benchmark::kMicrosecond);

// 10^6 calls each.
constexpr int kCalls = 1000000;
void BM_FixedSin(benchmark::State& state) {
  for (auto _ : state) {
    std::int32_t sum = 0;
    for (int i = 0; i < kCalls; ++i) sum += core::FixedSin(i * 37);
    // Using the sum keeps the million calls from being removed as dead code.
    benchmark::DoNotOptimize(sum);
  }
}
void BM_Sinf(benchmark::State& state) {
  for (auto _ : state) {
    float sum = 0;
    // The float argument selects the float overload of std::sin; a double factor would time the
    // double one.
    for (int i = 0; i < kCalls; ++i) sum += std::sin(static_cast<float>(i) * 0.001f);
    benchmark::DoNotOptimize(sum);
  }
}
void BM_FixedAtan2(benchmark::State& state) {
  for (auto _ : state) {
    std::int32_t sum = 0;
    for (int i = 0; i < kCalls; ++i) sum += core::FixedAtan2((i & 1023) - 512, ((i >> 3) & 1023) - 500);
    benchmark::DoNotOptimize(sum);
  }
}
void BM_Atan2f(benchmark::State& state) {
  for (auto _ : state) {
    float sum = 0;
    // The same pairs as BM_FixedAtan2 with the arguments swapped, as std::atan2 takes y first. (0,
    // 0) never comes up: y is 0 only for i mod 8192 in 4000 to 4007, where x is 416 to 423.
    for (int i = 0; i < kCalls; ++i) sum += std::atan2(static_cast<float>((i >> 3) & 1023) - 500, static_cast<float>(i & 1023) - 512);
    benchmark::DoNotOptimize(sum);
  }
}
void BM_IntSqrt(benchmark::State& state) {
  for (auto _ : state) {
    std::uint32_t sum = 0;
    // The unsigned product wraps modulo 2^32 and so scatters the inputs: i = 1 gives 2654435761, i
    // = 2 gives 1013904226.
    for (int i = 0; i < kCalls; ++i) sum += core::IntSqrt(static_cast<std::uint32_t>(i) * 2654435761u);
    benchmark::DoNotOptimize(sum);
  }
}
void BM_Length2D(benchmark::State& state) {
  for (auto _ : state) {
    std::int32_t sum = 0;
    for (int i = 0; i < kCalls; ++i) sum += core::Length2D(i * 65, (i >> 2) * 131);
    benchmark::DoNotOptimize(sum);
  }
}
void BM_Sqrtf(benchmark::State& state) {
  for (auto _ : state) {
    float sum = 0;
    for (int i = 0; i < kCalls; ++i) sum += std::sqrt(static_cast<float>(i) * 3.7f);
    benchmark::DoNotOptimize(sum);
  }
}
// An iteration makes 10^6 calls, so the milliseconds shown read directly as nanoseconds per call.
BENCHMARK(BM_FixedSin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sinf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FixedAtan2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Atan2f)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntSqrt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Length2D)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqrtf)->Unit(benchmark::kMillisecond);

}  // namespace
