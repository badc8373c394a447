#pragma once
// MsClock: a 64-bit monotonic millisecond clock. Tests may inject a source.
#include <cstdint>

namespace core {

class MsClock {
 public:
  using Source = std::uint64_t (*)();
  static std::uint64_t Now();
  static std::uint64_t Since(std::uint64_t stamp) { return Now() - stamp; }
  static std::uint64_t ElapsedSince(std::uint64_t stamp) { return Since(stamp); }
  static void MarkStart();
  static std::uint64_t ElapsedSinceStart();
  // Replaces the time source (null restores steady_clock); for tests.
  static void SetSource(Source source);
};

}  // namespace core
