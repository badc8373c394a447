#pragma once
// RuntimeRand: the C runtime's small linear congruential generator (state ×
// 214013 + 2531011, bits 16 to 30 of the new state as a number 0 to 32767). The
// crowd cues, the crowd clips and the commentary script draw their picks from
// it. Each thread has its own instance, seeded 1 at the thread's start, as the
// runtime kept it; tests reseed the calling thread's instance.
#include <cstdint>

namespace core {

class RuntimeRand {
 public:
  static constexpr std::uint32_t kMax = 0x7FFF;

  explicit constexpr RuntimeRand(std::uint32_t seed = 1) : state_(seed) {}
  constexpr void Seed(std::uint32_t seed) { state_ = seed; }
  // The next number, 0 to 32767.
  constexpr std::uint32_t Next() {
    state_ = state_ * 214013u + 2531011u;
    return (state_ >> 16) & kMax;
  }
  constexpr std::uint32_t state() const { return state_; }

  // The calling thread's instance.
  static RuntimeRand& ThisThread();

 private:
  std::uint32_t state_;
};

}  // namespace core
