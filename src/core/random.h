#pragma once
// The core random-number generator: an XOR-shift sequence and a shuffled
// (Bays-Durham) variant over it. One small lock covers the generator and the
// shuffler so callers on several threads never race; each call still sees the
// defined sequence.
#include <cstdint>

namespace core {

// Returns the current state, then advances it.
std::uint32_t Random();
// Sets the state to seed, advances it once, returns seed.
std::uint32_t SeedRandom(std::uint32_t seed);
// Current state modulo n (n >= 1), then advances the state.
std::uint32_t RandomRange(std::uint32_t n);
std::uint32_t ShuffledRandom();
std::uint32_t ShuffledRandomRange(std::uint32_t n);
// [0, 1) from the low 23 bits of one ShuffledRandom value.
float RandomFloat01();
// As RandomFloat01 with the value's top bit as the sign; magnitude below 1.
float RandomFloatSigned();
// Low 32 bits of the high-resolution counter (a seed source).
std::uint32_t ReadPerfCounterLow();

// A scripted stand-in for the generator's draws, for tests. Code whose draws a test
// scripts (the simulation's few core words, the quick simulator) draws through
// ScriptableRandom and ScriptableRandomRange, which ask the installed source first.
class ScriptedRandomSource {
 public:
  virtual ~ScriptedRandomSource() = default;
  // A draw below n (n >= 1), or a whole word for n 0.
  virtual std::uint32_t Draw(std::uint32_t n) = 0;
};
// Installs a source (null: the generator again); returns the previous one, so a test
// puts it back.
ScriptedRandomSource* SetScriptedRandomSource(ScriptedRandomSource* source);
// Random() and RandomRange(n) (n >= 1), or the installed source's Draw(0) and Draw(n).
std::uint32_t ScriptableRandom();
std::uint32_t ScriptableRandomRange(std::uint32_t n);

// One step of the generator's advance, for tests.
std::uint32_t RandomAdvance(std::uint32_t state);
// Puts the generator, the shuffler and its table back to their program-start
// state, so a test can check the sequence from the beginning.
void RestoreRandomStartState();

}  // namespace core
