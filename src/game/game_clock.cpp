/*
 * Steps a 16.16 fixed-point timer by rate times ticks until it reaches its limit, where it stays
 * expired until Set or SetValue gives it new values.
 */
#include "game/game_clock.h"

namespace game {

std::int32_t g_FrameTicks = 0;

GameClock::GameClock(std::int32_t value, std::int32_t limit, std::int32_t rate)
    : value_(value), rate_(rate), limit_(limit == 0 ? 6552 : limit) {}

std::int32_t GameClock::Set(std::int32_t value, std::int32_t limit, std::int32_t rate) {
  value_ = value;
  rate_ = rate;
  limit_ = limit;
  state_ = kStopped;
  return 1;
}

std::int32_t GameClock::Advance() {
  if (state_ != kRunning) return state_;
  // At the game-time rate two ticks take 4368: with limit 6552, a value of 8000 drops to 3632 and
  // is set back to 6552, expired.
  value_ = static_cast<std::int32_t>(value_ + static_cast<std::int64_t>(rate_) * g_FrameTicks);
  if ((rate_ >= 0 && value_ >= limit_) || (rate_ < 0 && value_ <= limit_)) {
    state_ = kExpired;
    value_ = limit_;
  }
  return state_;
}

std::int32_t GameClock::Start() {
  if (state_ == kExpired) return 0;
  state_ = kRunning;
  return 1;
}

std::int32_t GameClock::Stop() {
  if (state_ == kExpired) return 0;
  state_ = kStopped;
  return 1;
}

std::int32_t GameClock::SetValue(std::int32_t v) {
  state_ = v == value_ ? kStopped : kRunning;
  value_ = v;
  if (v <= limit_) {
    state_ = kExpired;
    value_ = limit_;
  }
  return limit_;
}

}  // namespace game
