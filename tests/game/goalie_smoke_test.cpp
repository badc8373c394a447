// Whole matches through the match runner with the goalies playing: the runner's
// checks hold (every save event names the defending goalie in slot 5, no goal while he
// holds the puck), a person may steer a goalie, and a difficulty above 2 plays as 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "simrun/match_runner.h"
#include "support/data_root.h"

namespace {

struct MatchRun {
  int code = -1;
  std::vector<std::string> failures;
  std::string events;
};

MatchRun Play(std::vector<const char*> args, const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(GLACIER_SCRATCH_DIR) / ("GoalieSmoke_" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string events_file = (dir / "events.txt").string();
  args.insert(args.begin(), "simrun");
  for (const char* a : {"--data", GLACIER_DATA_DIR, "--events", events_file.c_str(), "--check"}) args.push_back(a);
  // The data found as simrun finds it: the built play scripts and clips, not the
  // stand-ins a match falls back to without them.
  const support::ScopedDataRoot root(GLACIER_DATA_DIR);
  simrun::RunnerOptions options;
  std::string error;
  MatchRun run;
  if (!simrun::ParseRunnerOptions(static_cast<int>(args.size()), args.data(), options, error)) {
    ADD_FAILURE() << error;
    return run;
  }
  {
    simrun::MatchRunner runner(options);
    run.code = runner.Run(nullptr);
    run.failures = runner.failures();
  }
  std::ifstream in(events_file);
  std::stringstream text;
  text << in.rdbuf();
  run.events = text.str();
  std::filesystem::remove_all(dir);
  return run;
}

TEST(GoalieSmoke, AMatchAndAPersonWhoMayTakeTheGoalie) {
  for (const bool monkey : {false, true}) {
    std::vector<const char*> args{"--cues", "--period-minutes", "5", "--frames", "12000"};
    if (monkey) {
      for (const char* a : {"--monkey", "7", "--set", "home_goalie=0"}) args.push_back(a);
    }
    const MatchRun run = Play(args, monkey ? "monkey" : "computer");
    EXPECT_EQ(run.code, 0) << monkey;
    EXPECT_TRUE(run.failures.empty()) << run.failures.front();
  }
}

TEST(GoalieSmoke, DifficultyAboveTwoPlaysAsTwo) {
  const MatchRun seven =
      Play({"--cues", "--period-minutes", "1", "--frames", "4000", "--set", "difficulty=7"}, "seven");
  const MatchRun two = Play({"--cues", "--period-minutes", "1", "--frames", "4000", "--set", "difficulty=2"}, "two");
  EXPECT_EQ(seven.code, 0);
  EXPECT_FALSE(seven.events.empty());
  EXPECT_EQ(seven.events, two.events);
}

TEST(GoalieSmoke, SetRefusesUnknownKeysAndLinesWithoutEquals) {
  for (const char* line : {"no_such_key=1", "difficulty"}) {
    const char* args[] = {"simrun", "--set", line};
    simrun::RunnerOptions options;
    std::string error;
    EXPECT_FALSE(simrun::ParseRunnerOptions(3, args, options, error)) << line;
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
