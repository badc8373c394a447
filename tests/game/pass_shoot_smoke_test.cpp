// Whole matches through the runner: both sides pass, shoot and dump the puck in, a
// run repeats byte for byte, and a person's match plays on.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/event_catalogue.h"
#include "simrun/match_runner.h"
#include "support/data_root.h"
#include "support/scratch_dir.h"

namespace {

// A whole match with cues, then one with a person: both sides pass and shoot, and a
// run repeats byte for byte.
std::string RunMatch(const std::vector<const char*>& extra, const std::string& events_file) {
  std::vector<const char*> args = {"simrun", "--cues",         "--period-minutes", "5",
                                   "--data", GLACIER_DATA_DIR, "--events",         events_file.c_str()};
  args.insert(args.end(), extra.begin(), extra.end());
  simrun::RunnerOptions options;
  std::string error;
  EXPECT_TRUE(simrun::ParseRunnerOptions(static_cast<int>(args.size()), args.data(), options, error)) << error;
  simrun::MatchRunner runner(options);
  EXPECT_EQ(runner.Run(nullptr), 0);
  std::ifstream in(events_file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int CountBySide(const std::string& log, int type, int side) {
  std::istringstream in(log);
  std::string line;
  int n = 0;
  const std::string key = " type " + std::to_string(type) + " ";
  while (std::getline(in, line)) {
    if (line.find(key) == std::string::npos) continue;
    const auto f = line.find(" flags ");
    if (f != std::string::npos && (std::stoi(line.substr(f + 7)) & 1) == side) ++n;
  }
  return n;
}

TEST(PassShootSmoke, WholeMatchesPassAndShoot) {
  support::ScratchDir scratch;
  const support::ScopedDataRoot root(GLACIER_DATA_DIR);
  const std::string a = RunMatch({}, (scratch / "a.txt").string());
  const std::string b = RunMatch({}, (scratch / "b.txt").string());
  EXPECT_EQ(a, b);
  for (int side : {0, 1}) {
    EXPECT_GT(CountBySide(a, core::kEvtPass, side), 0) << side;
    EXPECT_GT(CountBySide(a, core::kEvtSlapShot, side) + CountBySide(a, core::kEvtWristShot, side) +
                  CountBySide(a, core::kEvtBackhandShot, side) + CountBySide(a, core::kEvtOneTimerShot, side),
              0)
        << side;
    EXPECT_GT(CountBySide(a, core::kEvtDumpIn, side), 0) << side;
  }
  EXPECT_NE(a.find(" type 121 "), std::string::npos);
  const std::string m = RunMatch({"--monkey", "7", "--frames", "6000"}, (scratch / "m.txt").string());
  EXPECT_GT(CountBySide(m, core::kEvtPass, 1), 0);
}

}  // namespace
