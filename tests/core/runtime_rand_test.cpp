#include "core/runtime_rand.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// The state after n steps in 64-bit arithmetic, reduced to 32 bits: an evaluation
// of the recurrence independent of the class's unsigned wrap.
std::uint32_t Direct(std::uint64_t state) {
  return static_cast<std::uint32_t>((state * 214013 + 2531011) % (1ull << 32));
}

TEST(RuntimeRand, FollowsTheRuntimeFormula) {
  // A fresh thread's generator starts as the runtime did: 41, 18467, 6334, 26500.
  std::vector<std::uint32_t> first;
  std::thread([&first] {
    for (int i = 0; i < 4; ++i) first.push_back(core::RuntimeRand::ThisThread().Next());
  }).join();
  EXPECT_EQ(first, (std::vector<std::uint32_t>{41, 18467, 6334, 26500}));

  for (const std::uint32_t seed : {0u, 1u, 55902u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    core::RuntimeRand rand(seed);
    std::uint32_t state = seed;
    for (int i = 0; i < 100000; ++i) {
      state = Direct(state);
      const std::uint32_t got = rand.Next();
      ASSERT_EQ(got, (state >> 16) & 0x7FFF) << "seed " << seed << " step " << i;
      ASSERT_LE(got, core::RuntimeRand::kMax);
    }
  }
}

TEST(RuntimeRand, EachThreadHasItsOwnSequence) {
  core::RuntimeRand& mine = core::RuntimeRand::ThisThread();
  const core::RuntimeRand saved = mine;
  mine.Seed(7);
  const std::uint32_t a = mine.Next();
  // Another thread draws many numbers meanwhile from its own instance, seeded 1.
  std::uint32_t other_first = 0;
  std::thread([&other_first] {
    other_first = core::RuntimeRand::ThisThread().Next();
    for (int i = 0; i < 1000; ++i) core::RuntimeRand::ThisThread().Next();
  }).join();
  EXPECT_EQ(other_first, 41u);
  core::RuntimeRand expected(7);
  expected.Next();
  EXPECT_EQ(mine.Next(), expected.Next());
  EXPECT_NE(a, 0u);
  mine = saved;
}

}  // namespace
