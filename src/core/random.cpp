/*
 * Produces pseudo-random words, ranges and floats from one shared 32-bit state. Plain draws step
 * that state directly, while shuffled draws hand out table entries and refill them from the same
 * state, so the two kinds shift each other's sequence. The public calls take the lock and the
 * Locked helpers expect it held, since the mutex is not recursive. The scriptable draws ask an
 * installed source first.
 */
#include "core/random.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <chrono>
#include <mutex>

namespace core {
namespace {

std::mutex g_random_lock;
std::uint32_t g_random_state = 0;
std::uint32_t g_shuffle_last = 0;
constexpr std::uint32_t kShuffleStart[32] = {
    0xBD0ECAD2, 0x7FDF1324, 0xCD58D637, 0x665A9CAA, 0x9909AB8B, 0x09A3A5C8, 0x00EE8F78, 0xCE2B69D4,
    0x047CAD04, 0x6F54E007, 0x231430EC, 0x5ACAB47C, 0xEB64F3CE, 0x337B035C, 0xEAD19325, 0xF7A7EC18,
    0x945C23CA, 0x8AE78D90, 0xB5EAC33C, 0x1F556F5C, 0x1BC6EE1A, 0xC70B9D87, 0x3A34481B, 0xF8D9A0CB,
    0x426EFF8F, 0xD5462704, 0xEA3A0569, 0x34AC7570, 0x68E16B36, 0x1BD0F075, 0x6D77B08C, 0xF4A910F6,
};
std::uint32_t g_shuffle_table[32];
bool g_shuffle_ready = false;  // the table is copied in on first use

// Caller holds g_random_lock.
std::uint32_t NextLocked() {
  const std::uint32_t s = g_random_state;
  g_random_state = RandomAdvance(s);
  return s;
}

std::uint32_t ShuffledLocked() {
  if (!g_shuffle_ready) {
    std::copy(std::begin(kShuffleStart), std::end(kShuffleStart), g_shuffle_table);
    g_shuffle_ready = true;
  }
  // The top five bits of the previous result pick the slot, 0 to 31. From the start state slot 0
  // yields 0xBD0ECAD2, so the next draw reads slot 23.
  const std::uint32_t i = g_shuffle_last >> 27;
  const std::uint32_t result = g_shuffle_table[i];
  g_shuffle_last = result;
  g_shuffle_table[i] = NextLocked();
  return result;
}

// Exponent 0 with the low 23 bits as mantissa, minus 1.0: [0, 1).
float UnitFromBits(std::uint32_t bits) {
  return std::bit_cast<float>(0x3F800000u | (bits & 0x7FFFFFu)) - 1.0f;
}

}  // namespace

std::uint32_t RandomAdvance(std::uint32_t s) {
  const std::uint32_t c = s ^ 0x1D872B41u;
  const std::uint32_t t = (c >> 5) ^ c;
  return c ^ (t << 27) ^ t;
}

std::uint32_t Random() {
  std::lock_guard lock(g_random_lock);
  return NextLocked();
}

std::uint32_t SeedRandom(std::uint32_t seed) {
  std::lock_guard lock(g_random_lock);
  // The first Random() after this returns RandomAdvance(seed), not the seed. The shuffle table and
  // its last result stay as they were.
  g_random_state = RandomAdvance(seed);
  return seed;
}

std::uint32_t RandomRange(std::uint32_t n) {
  std::lock_guard lock(g_random_lock);
  return NextLocked() % n;
}

std::uint32_t ShuffledRandom() {
  std::lock_guard lock(g_random_lock);
  return ShuffledLocked();
}

// n must not be 0, as it is the divisor.
std::uint32_t ShuffledRandomRange(std::uint32_t n) { return ShuffledRandom() % n; }

float RandomFloat01() { return UnitFromBits(ShuffledRandom()); }

float RandomFloatSigned() {
  const std::uint32_t bits = ShuffledRandom();
  const float unit = UnitFromBits(bits);
  // unit is never negative, so its sign bit is clear and OR can set it. Bit 31 is not among the 23
  // mantissa bits; a zero may become -0.0.
  return std::bit_cast<float>(std::bit_cast<std::uint32_t>(unit) | (bits & 0x80000000u));
}

namespace {
ScriptedRandomSource* g_scripted_source = nullptr;
}  // namespace

ScriptedRandomSource* SetScriptedRandomSource(ScriptedRandomSource* source) {
  ScriptedRandomSource* previous = g_scripted_source;
  g_scripted_source = source;
  return previous;
}

std::uint32_t ScriptableRandom() { return g_scripted_source != nullptr ? g_scripted_source->Draw(0) : Random(); }

std::uint32_t ScriptableRandomRange(std::uint32_t n) {
  return g_scripted_source != nullptr ? g_scripted_source->Draw(n) : RandomRange(n);
}

void RestoreRandomStartState() {
  std::lock_guard lock(g_random_lock);
  g_random_state = 0;
  g_shuffle_last = 0;
  // Makes the next shuffled draw copy the start table again, dropping refilled slots.
  g_shuffle_ready = false;
}

std::uint32_t ReadPerfCounterLow() {
  return static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace core
