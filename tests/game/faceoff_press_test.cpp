// A person takes the draw with the pass button: pressed so that his back sweep is on
// as the draw is decided (as the referee drops the puck), he wins his share of draws
// against the computer; pressed too early, the sweep is over at the drop and he loses.
// Played through the real input path: a remote controller on the home side whose only
// press is pass, once a faceoff, a chosen number of frames before the draw.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/data_files.h"
#include "game/action_codes.h"
#include "game/game_clock.h"
#include "game/game_controller.h"
#include "game/player.h"
#include "game/situation.h"
#include "game/team.h"
#include "simrun/match_runner.h"
#include "support/scratch_dir.h"

namespace {

struct DrawTally {
  int draws = 0;       // released faceoffs ended with a home taker (penalty shots too)
  int steered = 0;     // ... whose taker the person steered
  int swept = 0;       // ... whose taker was in his back sweep as the clock ran out
  int logged = 0;      // faceoff events (kind 102) in the log
  int won = 0;         // ... of them won by the home side
};

// One short match of the stronger centre's club at home under the pressing person.
DrawTally PlayWithPress(const support::ScratchDir& scratch, int frames_before) {
  const std::string press = std::to_string(frames_before);
  const std::string events = (scratch / ("events_" + press + ".txt")).string();
  const char* args[] = {"simrun", "--period-minutes", "1", "--cues",       "--seed",     "1",          "--home",
                        "5",      "--away",           "7", "--draw-press", press.c_str(), "--events", events.c_str()};
  simrun::RunnerOptions options;
  std::string error;
  EXPECT_TRUE(simrun::ParseRunnerOptions(static_cast<int>(std::size(args)), args, options, error)) << error;
  options.data_root = GLACIER_DATA_DIR;
  DrawTally tally;
  {
    simrun::MatchRunner runner(options);
    const game::GameController& gc = *game::g_GameController;
    const game::Player* taker = nullptr;
    int taker_state = -1;
    bool steered = false;
    while (runner.frame() < 40000 && !runner.Over()) {
      // The taker on the last frame before the released faceoff's clock runs out.
      const bool released = gc.situation == game::kSituationFaceoffPreparation && gc.stoppage_clock != nullptr;
      if (released) {
        taker = game::g_Teams[0]->FaceoffTaker();
        taker_state = taker != nullptr ? taker->current_action : -1;
        steered = steered || (taker != nullptr && taker->controller != nullptr);
      } else {
        steered = false;
      }
      runner.Advance();
      if (released && gc.situation == game::kSituationLivePlay && taker != nullptr) {
        ++tally.draws;
        tally.steered += steered ? 1 : 0;
        tally.swept += taker_state == game::AC_FACEOFF_BACK_SWEEP ? 1 : 0;
      }
    }
    EXPECT_TRUE(runner.failures().empty()) << runner.failures().front();
  }
  // The draws' winners, from the faceoff events (kind 102) of the log.
  std::ifstream in(events);
  for (std::string line; std::getline(in, line);) {
    if (line.find(" type 102 ") == std::string::npos) continue;
    ++tally.logged;
    tally.won += line.find("home_won=1") != std::string::npos ? 1 : 0;
  }
  return tally;
}

TEST(FaceoffPress, TheSweepOnAtTheDropWinsItsShareAndAnEarlyOneLoses) {
  const struct {
    int frames_before;  // the press, in frames before the draw is decided
    bool swept;         // the sweep is on as the clock runs out, at every draw
    int least_percent, most_percent;
  } rows[] = {
      {3, true, 50, 100},   // late, a moment before the puck lands
      {19, true, 50, 100},  // as the referee starts to drop the puck
      {60, false, 0, 34},   // two seconds early: the sweep is over at the drop
  };
  // The players' animation table is found from the start-up folder: the built data's.
  const std::string saved_startup = core::DataFileLocator::StartupDir();
  const std::string saved_root = core::DataFileLocator::DataRoot();
  core::DataFileLocator::RecordStartup(GLACIER_DATA_DIR, "");
  support::ScratchDir scratch;
  for (const auto& r : rows) {
    SCOPED_TRACE("pressed " + std::to_string(r.frames_before) + " frames before the draw");
    const DrawTally t = PlayWithPress(scratch, r.frames_before);
    ASSERT_GE(t.logged, 8);
    EXPECT_EQ(t.steered, t.draws) << "the person steers every taker";
    EXPECT_EQ(t.swept, r.swept ? t.draws : 0);
    EXPECT_GE(t.won * 100, r.least_percent * t.logged) << t.won << " of " << t.logged;
    EXPECT_LE(t.won * 100, r.most_percent * t.logged) << t.won << " of " << t.logged;
  }
  core::DataFileLocator::RecordStartup(saved_startup, saved_root);
}

}  // namespace
