#pragma once
// ScoreboardSnapshot: the arena scoreboard's values as the game thread last published
// them. The game thread writes the whole set at once under a small lock; the window
// thread's frame update and the clock board read a whole copy, so a reader never sees
// the clock of one tick beside the goals of another. The shown word, which camera
// shots flip, is an atomic of its own.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace render {

struct ScoreboardValues {
  static constexpr int kPenaltyEntries = 3;
  static constexpr std::size_t kNameCapacity = 16;
  struct Penalty {
    int32_t number = -1;  // the player's number; -1 no entry
    int32_t time = 0;     // time left, 16.16 seconds
    bool operator==(const Penalty&) const = default;
  };

  int32_t active = 0;  // not 0 between the scoreboard's start and stop
  std::array<char, kNameCapacity> first_name{};
  std::array<char, kNameCapacity> second_name{};
  int32_t first_goals = 0, second_goals = 0;
  int32_t first_shots = 0, second_shots = 0;
  int32_t period = 0;
  // Minute tens, minute units, second tens, second units and the separator flag
  // (1 shows "."), as the board shows them (11 is a blank).
  std::array<int32_t, 5> clock{};
  // What changed on the last update: [0] 3 when the clock has just gone under a minute,
  // 2 when it has just gone back above, else 0; [1] to [4] a changed digit + 2, else 0.
  std::array<uint32_t, 5> clock_changes{};
  std::array<Penalty, kPenaltyEntries> home_penalties{};
  std::array<Penalty, kPenaltyEntries> away_penalties{};
};

class ScoreboardSnapshot {
 public:
  void Publish(const ScoreboardValues& values) {
    std::lock_guard<std::mutex> lock(mutex_);
    values_ = values;
  }
  ScoreboardValues Read() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return values_;
  }
  // 1 after the scoreboard starts; camera shots set it.
  void SetShown(uint32_t shown) { shown_.store(shown, std::memory_order_relaxed); }
  uint32_t shown() const { return shown_.load(std::memory_order_relaxed); }

 private:
  mutable std::mutex mutex_;
  ScoreboardValues values_;
  std::atomic<uint32_t> shown_{1};
};

// The program's one scoreboard snapshot.
ScoreboardSnapshot& GetScoreboardSnapshot();

}  // namespace render
