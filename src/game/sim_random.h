#pragma once
// The match's random generator. Every match reseeds it with the same seed (a fixed
// one unless a tool chooses another), so the same inputs replay the same match. Rules draw words from RandomNext; tests
// install a scripted source to decide every draw.
#include <cstdint>

#include "core/random.h"

namespace game {

// Where RandomNext takes its words from.
class SimRandom {
 public:
  virtual ~SimRandom() = default;
  // Called by RandomSeed at every match build.
  virtual void Seed() = 0;
  virtual std::uint32_t NextWord() = 0;
};

// The seed every match starts from unless SetMatchSeed chose another.
inline constexpr std::uint32_t kDefaultMatchSeed = 55902;

// R250 (Kirkpatrick and Stoll): 250 words, taps 0 and 103, filled by the classic
// runtime-library linear congruential generator seeded with the match seed.
class R250Random final : public SimRandom {
 public:
  static constexpr int kWords = 250;
  void Seed() override;
  std::uint32_t NextWord() override;

 private:
  std::uint32_t words_[kWords] = {};
  std::uint8_t next_[kWords] = {};
  int read_ = 0;
  int second_ = 103;
};

// Installs a source (null restores the built-in R250); returns the previous one
// (null when the built-in one was active).
SimRandom* SetSimRandomSource(SimRandom* source);

// The seed the built-in generator takes at the next RandomSeed; returns the previous
// one, so a caller can put it back.
std::uint32_t SetMatchSeed(std::uint32_t seed);
void RandomSeed();
// The next 32-bit word, read as signed.
std::int32_t RandomNext();

// The remainder of a random word by n (n >= 1) as the rules take it: the signed
// remainder, which has the sign of the word, so a negative word gives 0 or a negative
// remainder (-(n - 1) to n - 1). Only a rule that names a range from 0 takes the
// word as unsigned instead.
constexpr std::int32_t SignedRemainder(std::int32_t word, std::int32_t n) { return word % n; }
// The next word's signed remainder by n.
inline std::int32_t RandomRemainder(std::int32_t n) { return SignedRemainder(RandomNext(), n); }

// The few words the simulation takes from the core generator instead (the injury
// roll, the hip-check value) come through the core's scriptable draws, so tests can
// script them too (core::SetScriptedRandomSource): core::Random and
// core::RandomRange(n) (n >= 1; 0 counts as 1).
inline std::uint32_t SimCoreRandom() { return core::ScriptableRandom(); }
inline std::uint32_t SimCoreRandomRange(std::uint32_t n) { return core::ScriptableRandomRange(n == 0 ? 1 : n); }

}  // namespace game
