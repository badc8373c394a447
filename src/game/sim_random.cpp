/*
 * Supplies the simulation's random words from an installed source or, when there is none, from a
 * built-in 250-word generator. RandomSeed must run before the built-in one is drawn from: its
 * words begin as zeros, and XOR of zeros yields only zeros.
 */
#include "game/sim_random.h"

#include "core/random.h"
#include "core/runtime_rand.h"

namespace game {

namespace {
std::uint32_t g_MatchSeed = kDefaultMatchSeed;
}  // namespace

std::uint32_t SetMatchSeed(std::uint32_t seed) {
  const std::uint32_t previous = g_MatchSeed;
  g_MatchSeed = seed;
  return previous;
}

void R250Random::Seed() {
  core::RuntimeRand lcg(g_MatchSeed);
  const auto rand15 = [&lcg]() { return lcg.Next(); };
  for (int k = kWords - 1; k >= 0; --k) {
    const std::uint32_t first = rand15();
    const std::uint32_t second = rand15();
    words_[k] = first * second;
    // Storing each successor, with 249 leading back to 0, saves a wrap test in NextWord.
    next_[k] = static_cast<std::uint8_t>(k + 1 == kWords ? 0 : k + 1);
  }
  // Make the words linearly independent: word 3 + 7k keeps bit 31 - k as its top bit.
  for (int k = 0; k < 32; ++k) {
    const std::uint32_t top = 0x80000000u >> k;
    std::uint32_t& w = words_[3 + 7 * k];
    // Higher bits are cleared and lower ones kept. For k = 1, word 10 gets bit 30 as its top; for
    // k = 31, word 220 becomes exactly 1.
    w = (w & (top - 1u)) | top;
  }
  read_ = 0;
  second_ = 103;
}

// The new word replaces the one at read_, and both indices advance together, so they stay 103
// places apart.
std::uint32_t R250Random::NextWord() {
  const std::uint32_t v = words_[read_] ^ words_[second_];
  words_[read_] = v;
  read_ = next_[read_];
  second_ = next_[second_];
  return v;
}

namespace {
R250Random g_R250;
SimRandom* g_Source = nullptr;
SimRandom& Source() { return g_Source != nullptr ? *g_Source : g_R250; }
}  // namespace

SimRandom* SetSimRandomSource(SimRandom* source) {
  SimRandom* previous = g_Source;
  g_Source = source;
  return previous;
}

void RandomSeed() { Source().Seed(); }

std::int32_t RandomNext() { return static_cast<std::int32_t>(Source().NextWord()); }

}  // namespace game
