/*
 * Holds the one shared scoreboard snapshot, constructed once on first call, even when threads
 * race.
 */
#include "render/scoreboard_snapshot.h"

namespace render {

ScoreboardSnapshot& GetScoreboardSnapshot() {
  static ScoreboardSnapshot snapshot;
  return snapshot;
}

}  // namespace render
