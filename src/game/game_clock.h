#pragma once
// The simulation's one timer type. A clock reads no time source: its owner calls
// Advance once per simulated frame, which moves the value by rate * g_FrameTicks.
#include <cstdint>

namespace game {

// Ticks to apply in the current frame: 2 in a live simulated frame, 0 outside one.
extern std::int32_t g_FrameTicks;

// Game-time clocks lose 1/30 s per tick; stoppage and skate-out waits 1/60 s.
constexpr std::int32_t kGameTimeRate = -2184;
constexpr std::int32_t kRealTimeRate = -1092;

class GameClock {
 public:
  enum State : std::int32_t { kStopped = 0, kRunning = 1, kExpired = 2 };

  // Arguments are (value, limit, rate). A limit of 0 becomes 6552 (about 0.1 s).
  GameClock(std::int32_t value, std::int32_t limit, std::int32_t rate);
  // Stores the three values as given (no zero-limit replacement), stops the clock, returns 1.
  std::int32_t Set(std::int32_t value, std::int32_t limit, std::int32_t rate);
  // Moves a running clock and expires it at its limit. Returns the state.
  std::int32_t Advance();
  // Both refuse an expired clock (return 0); otherwise return 1.
  std::int32_t Start();
  std::int32_t Stop();
  std::int32_t GetState() const { return state_; }
  std::int32_t GetValue() const { return value_; }
  std::int32_t GetRate() const { return rate_; }
  std::int32_t GetLimit() const { return limit_; }
  // Takes over a count-down value sent by a server: stopped when unchanged, running
  // when changed, expired at or below the limit. Returns the limit.
  std::int32_t SetValue(std::int32_t v);

 private:
  std::int32_t value_;
  std::int32_t rate_;
  std::int32_t limit_;
  std::int32_t state_ = kStopped;
};

}  // namespace game
