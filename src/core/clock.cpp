/*
 * Reads milliseconds through an atomic function pointer, so the start mark and the elapsed times
 * follow whichever source is installed.
 */
#include "core/clock.h"

#include <atomic>
#include <chrono>

namespace core {
namespace {

std::uint64_t SteadyMs() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

std::atomic<MsClock::Source> g_source{&SteadyMs};
std::atomic<std::uint64_t> g_start{0};

}  // namespace

std::uint64_t MsClock::Now() { return g_source.load(std::memory_order_relaxed)(); }
// Before the first call g_start is 0, and ElapsedSinceStart returns the source's raw reading.
void MsClock::MarkStart() { g_start = Now(); }
std::uint64_t MsClock::ElapsedSinceStart() { return ElapsedSince(g_start); }
void MsClock::SetSource(Source source) { g_source = source ? source : &SteadyMs; }

}  // namespace core
