#pragma once
// Whether a match played to its end still moves on.
#include <string>

#include "simrun/match_runner.h"

namespace simrun {

// A match played to its end fails once it stops moving on, not because it is long: a
// match tied after regulation plays one sudden-death overtime after another until
// somebody scores. It has stopped moving on when a period, with the skate-out or the
// intermission before it and the game's end after it, runs longer than its play three
// times over and 30,000 frames more (a 20-minute period of the computer against itself
// takes some 30,000 frames, a 1-minute one 2,000 to 10,000), or when the period number
// passes regulation and as many overtime periods as make ten hours of play (a 20-minute
// overtime ends goalless now and then, one match of the hundred of the statistics
// plays four in a row; nine in ten 1-minute ones do, and a match of them may play
// forty).
constexpr int MostPeriodFrames(int period_minutes) { return 3 * PeriodFrames(period_minutes) + 30000; }
constexpr int MostPeriods(int period_minutes) { return 3 + 600 / period_minutes; }

// Watches a match played to its end frame by frame for the two signs above.
class ProgressGuard {
 public:
  explicit ProgressGuard(int period_minutes)
      : most_frames_(MostPeriodFrames(period_minutes)), most_periods_(MostPeriods(period_minutes)) {}

  // Notes one frame played and the period number after it. False once the match has
  // stopped moving on, and on every frame after.
  bool Frame(int period) {
    if (!why_.empty()) return false;
    if (period != period_) {
      period_ = period;
      frames_ = 0;
    }
    if (period_ > most_periods_) {
      why_ = "period " + std::to_string(period_) + " started, past " + std::to_string(most_periods_);
    } else if (++frames_ > most_frames_) {
      why_ = "period " + std::to_string(period_) + " has run " + std::to_string(most_frames_) + " frames";
    }
    return why_.empty();
  }
  // Why the match stopped moving on; empty while it moves.
  const std::string& why() const { return why_; }

 private:
  int most_frames_;
  int most_periods_;
  int period_ = -1;
  int frames_ = 0;
  std::string why_;
};

}  // namespace simrun
