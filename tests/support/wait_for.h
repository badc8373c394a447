#pragma once
// Polls a condition until it holds or a generous guard runs out (a hang guard, not a
// timing assertion).
#include <chrono>
#include <thread>

namespace support {

template <class Predicate>
bool WaitFor(Predicate condition, std::chrono::milliseconds guard = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + guard;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

}  // namespace support
