#pragma once
// A match for the skaters' own tests: the puck scenario's teams and puck, players put
// where a test wants them, the situation, ends and options it asks for, the match
// clock running or stopped, and a play script assembled from source so a run returns
// the behaviour a test chooses. Play-script runs are recorded. Single operations run on a player; Think() and
// SkaterFrame() run the players' share of whole frames.
#include <cstdint>
#include <string>
#include <vector>

#include "game/play_script.h"
#include "game/player.h"
#include "support/puck_scenario.h"

namespace simtest {

class SkaterScenario : public PuckScenario {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Assembles the source and makes it the match's play script.
  void UseScript(const std::string& source);
  // A script whose every run chooses behaviour `code` (0..14).
  void UseBehaviour(int code);
  // The match clock running (live play) or stopped (a stoppage).
  void ClockRunning(bool running);
  void Options(std::uint8_t offsides, std::uint8_t difficulty);

  // The registry's distances and headings for the players as they stand now.
  void Refresh();
  // A side-0 checker (line slot 1) at the centre, heading `heading` at `speed`, and a
  // side-1 target in `target_slot` `distance` away along `bearing`, facing and heading
  // `facing` at `target_speed` (whole units); the registry refreshed.
  struct CheckPair {
    game::Player* checker = nullptr;
    game::Player* target = nullptr;
  };
  CheckPair CheckerAndTarget(std::int32_t bearing, std::int32_t distance, std::int32_t heading, std::int32_t speed,
                             std::int32_t facing, std::int32_t target_speed, int target_slot = 1);
  // The think pass of both teams: start, the team think (selection and decision), and
  // each chosen action.
  void Think();
  // A frame of the skaters: think, move, keep out of the nets.
  void SkaterFrame();
  // A whole frame in the match's own order: the move pass, (the rule pass,) the think
  // pass, every clip a step on, the carried puck after its carrier, (the clocks,) the end
  // of the teams' frame; the frame's events delivered.
  void MatchFrame(bool rules_and_clocks);

  // Recorded play-script runs (in order).
  std::vector<game::PlayScriptRunReport> runs;

 private:
  std::vector<std::uint8_t> saved_image_;
  game::PlayScriptRunObserver saved_observer_ = nullptr;
  void* saved_observer_context_ = nullptr;
  std::uint8_t saved_offsides_ = 0;
  std::uint8_t saved_difficulty_ = 0;
};

}  // namespace simtest
