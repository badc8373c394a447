#pragma once
// The arena's clock board and the team colours game start hands to the renderer.
#include <array>
#include <cstdint>
#include <mutex>
#include <string>

#include "app/ports.h"
#include "render/scoreboard_snapshot.h"

namespace app {

// Where the colours of the teams' back names are, under the data root.
inline constexpr const char* kTeamColoursFile = "art/players/team_colours.txt";

// Fills first with 0xFFFFFFFF and second with 0 (all four jerseys), then reads the
// file: a record of the first id replaces first, else one of the second id replaces
// second; the last record of a team wins. A record is a decimal team id and four
// hexadecimal colours (cut to 32 bits) separated by white space; the rest of its line
// (at most 4096 bytes) is skipped. A malformed record is skipped with one log line
// naming the file and the line; a missing file leaves the defaults.
void ReadTeamColours(const std::string& path, int firstId, int secondId, std::array<std::uint32_t, 4>& first,
                     std::array<std::uint32_t, 4>& second);

// Milliseconds as five board digits: minute tens, minute units, second tens, second
// units and the separator flag (0 ":", 1 "."). With allowTenths and under a minute:
// second tens, second units, tenths, 11 and 1. A first digit of 0 becomes 11 (a blank).
void SplitClockTime(std::int32_t milliseconds, std::array<std::int32_t, 5>& digits, bool allowTenths);

class RenderBridge;

// ClockBoard: keeps the texts of the arena's clock board in step with the scoreboard.
// Each update compares the scoreboard's values with the ones it last sent and queues a
// SetJumbotronTextCommand per changed slot (the command copies the text):
//   0-2 the clock (minutes, ":" or ".", seconds), 3 and 4 the second and first team's
//   name (in capitals), 5 and 6 their goals, 7 and 8 their shots, 9 and 10 the period and its label,
//   11-13 / 14-16 the home penalty entries' numbers / times, 17-19 / 20-22 the away ones.
// UpdateClock runs on the window thread each frame (and once at Start); the others run
// on the game thread as the scoreboard's change callbacks. All read the scoreboard's
// snapshot, never game state.
class ClockBoard final : public ScoreboardListener {
 public:
  ClockBoard(RenderBridge& bridge, render::ScoreboardSnapshot& scoreboard) : bridge_(bridge), scoreboard_(scoreboard) {}

  // Game start: the bridge's per-match state reset, every remembered value but the
  // clock's forgotten, the scoreboard started, the names sent, every update run once,
  // the scoreboard's changes routed here and the wipes handed the bridge's board word.
  void Start(PresentationPort& presentation);
  // Game end: the penalty-box sitters go (0, 0) and the scoreboard stops.
  void Stop(PresentationPort& presentation);

  void UpdateClock();
  void UpdateGoals() override;
  void UpdateShots() override;
  void UpdatePeriod() override;
  // First the game controller's penalty-box counts (0, 0 while the game ends at the end
  // of this period), then each changed penalty entry of either team.
  void UpdatePenalties() override;

 private:
  static constexpr int32_t kForgotten = -1;
  static constexpr int32_t kNoEntry = -2;
  using Pair = std::array<int32_t, 2>;
  using Penalties = std::array<render::ScoreboardValues::Penalty, render::ScoreboardValues::kPenaltyEntries>;
  void UpdatePair(int32_t first, int32_t second, Pair& sent, int32_t secondSlot);
  void UpdateEntries(const Penalties& entries, Penalties& sent, int32_t numberSlot, int32_t timeSlot);

  RenderBridge& bridge_;
  render::ScoreboardSnapshot& scoreboard_;
  std::mutex clock_mutex_;  // the clock is updated from both threads
  std::array<int32_t, 5> clock_sent_{-1, -1, -1, -1, -1};
  int32_t period_sent_ = kForgotten;
  Pair goals_sent_{kForgotten, kForgotten};
  Pair shots_sent_{kForgotten, kForgotten};
  Pair box_counts_sent_{kForgotten, kForgotten};
  Penalties home_sent_{};
  Penalties away_sent_{};
};

}  // namespace app
