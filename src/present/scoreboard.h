#pragma once
// The arena scoreboard's data: both clubs' names, goals and shots, the period, the
// period clock and up to three running penalties a club. It listens to the match's
// events (priority 1, the scoreboard's bit), works out which clock digits changed, and
// tells the clock board through change callbacks.
//
// Team A is the club of the game header's word 0 (simulation team 1), team B the club
// of word 1 (team 0).
//
// Threads: the update runs on the game thread, in the task "Scoreboard" (Render list,
// after the clocks), and publishes every value into the render side's scoreboard
// snapshot under its lock; the clock board and the renderer read only the snapshot.
#include <array>
#include <cstdint>

#include "render/scoreboard_snapshot.h"

namespace core {
class EvtMan;
class Task;
class GameEvent;
}  // namespace core

namespace present {

// What the scoreboard reads besides the game's globals: whether a manual replay runs and
// the replayed moment's period clock (16.16 seconds); the replay manager's when null.
struct ScoreboardHooks {
  bool (*manual_replay)() = nullptr;
  std::int32_t (*replay_clock)() = nullptr;
};

class Scoreboard {
 public:
  static constexpr std::int32_t kBlank = 11;
  static constexpr int kNameSize = 11;  // at most 10 characters and the terminator
  struct PenaltyLine {
    std::int32_t number = -1;  // the player's number; -1 an empty line
    std::int32_t time = 0;     // time left, 16.16 seconds
    bool operator==(const PenaltyLine&) const = default;
  };
  // The change callbacks, run on the game thread (queuing render commands is allowed).
  using Callback = void (*)(void* context);
  struct Callbacks {
    Callback shots = nullptr, goals = nullptr, period = nullptr, penalties = nullptr;
    Callback penalty_event = nullptr, goal_event = nullptr;
    void* context = nullptr;
  };
  using Hooks = ScoreboardHooks;

  explicit Scoreboard(render::ScoreboardSnapshot& snapshot, const ScoreboardHooks& hooks = {});
  ~Scoreboard();
  Scoreboard(const Scoreboard&) = delete;
  Scoreboard& operator=(const Scoreboard&) = delete;

  // Game start: shown, the listener, every value filled, all five change words 1 (so
  // that everything is drawn once), the task "Scoreboard", published.
  void Init(core::EvtMan* bus);
  // Game end: the task and the listener go, the change words and callbacks are cleared.
  void Shutdown();
  // Each frame: the clock, and the penalty lines while they may change; published.
  void Update();
  void OnGameEvent(const core::GameEvent& event);
  void SetCallbacks(const Callbacks& callbacks) { callbacks_ = callbacks; }

  void RefreshGoals();
  void RefreshShots();
  void RefreshPeriod();
  void RefreshClock();
  void RefreshPenalties();
  // Writes the values into the snapshot.
  void Publish();

  static void RunTask(void* scoreboard, std::uint32_t argument, std::uint32_t frame);

  const std::array<std::uint32_t, 5>& change_words() const { return changes_; }
  // Digits 1 to 4 (11 a blank) and the under-a-minute flag.
  const std::array<std::int32_t, 4>& digits() const { return digits_; }
  bool under_a_minute() const { return under_minute_ != 0; }
  // The clock board's five values: digit 1, digit 2, the under-a-minute flag, digit 3,
  // digit 4.
  std::array<std::int32_t, 5> ClockBoardValues() const {
    return {digits_[0], digits_[1], static_cast<std::int32_t>(under_minute_), digits_[2], digits_[3]};
  }
  const char* name(int team) const { return names_[team & 1]; }
  std::int32_t goals(int team) const { return goals_[team & 1]; }
  std::int32_t shots(int team) const { return shots_[team & 1]; }
  std::int32_t period() const { return period_; }
  const PenaltyLine& line(int i) const { return lines_[i]; }
  bool penalties_changed() const { return penalties_changed_ != 0; }

 private:
  static int Listener(void* scoreboard, core::GameEvent* event);
  void Call(Callback callback) const {
    if (callback) callback(callbacks_.context);
  }
  void FillLines(int team, int first_line);

  render::ScoreboardSnapshot& snapshot_;
  Hooks hooks_;
  core::EvtMan* bus_ = nullptr;
  core::Task* task_ = nullptr;
  Callbacks callbacks_;
  std::array<std::uint32_t, 5> changes_{};
  std::uint32_t penalties_changed_ = 0;
  char names_[2][kNameSize] = {};
  std::int32_t goals_[2] = {};
  std::int32_t period_ = 1;
  std::array<std::int32_t, 4> digits_{kBlank, kBlank, kBlank, kBlank};
  std::uint32_t under_minute_ = 0;
  std::int32_t shots_[2] = {};
  std::array<PenaltyLine, 6> lines_{};
};

}  // namespace present
