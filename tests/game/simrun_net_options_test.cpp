// simrun's network options are checked before anything runs: each malformed one is
// refused with a reason, and the well-formed ones land in the options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simrun/match_runner.h"

namespace {

// Takes the arguments by value, so adding the program name leaves the caller's row as it was for
// the failure message.
bool Parse(std::vector<const char*> args, simrun::RunnerOptions& options, std::string& error) {
  // The parser gets an argv-style array, so the program name fills index 0 and the options start
  // at 1.
  args.insert(args.begin(), "simrun");
  return simrun::ParseRunnerOptions(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(SimrunNetOptions, MalformedAddressesPortsPlayersAndSidesAreRefused) {
  // Most rows sit just past a limit: octet 256, port 65536, four letters where the next test
  // passes three. Port 0 is refused for a join, though a host may use it.
  const std::vector<std::vector<const char*>> rows = {
      {"--net-host", "127.0.0.1"},
      {"--net-host", "127.0.0:5"},
      {"--net-host", "127.0.0.256:5"},
      {"--net-host", "127.0.0.1:65536"},
      {"--net-host", "127.0.0.1:-1"},
      {"--net-join", "127.0.0.1:0"},
      {"--net-join", "host.example:80"},
      {"--net-host", "1.2.3.4:5", "--net-join", "1.2.3.4:5"},
      {"--rplayers", "0"},
      {"--rplayers", "11"},
      {"--local", "9:ABC"},
      {"--local", "1:ABCD"},
      {"--local", "1:"},
      {"--local", "x:AB"},
      {"--side", "left"},
      {"--tick-ms", "-1"},
      {"--net-host"},
  };
  // Options and error are new for each row, so text left by an earlier row cannot satisfy the
  // check for a reason.
  for (const auto& row : rows) {
    simrun::RunnerOptions options;
    std::string error;
    // The last row is a lone flag without its value, hence the size check before row[1].
    EXPECT_FALSE(Parse(row, options, error)) << row[0] << ' ' << (row.size() > 1 ? row[1] : "");
    EXPECT_FALSE(error.empty());
  }
}

TEST(SimrunNetOptions, AHostAndAClientAsTheyAreStarted) {
  simrun::RunnerOptions host;
  std::string error;
  ASSERT_TRUE(Parse({"--net-host", "127.0.0.1:0", "--rplayers", "2", "--local", "2:SRV", "--side", "home",
                     "--period-minutes", "1", "--cues", "--tick-ms", "2", "--net-log"},
                    host, error))
      << error;
  EXPECT_EQ(host.net.mode, simrun::NetPlayOptions::Mode::kHost);
  EXPECT_EQ(host.net.host, 0x7F000001u);
  EXPECT_EQ(host.net.port, 0);
  EXPECT_EQ(host.net.rplayers, 2);
  // Must stop the test on failure, since locals[0] is read next.
  ASSERT_EQ(host.net.locals.size(), 1u);
  EXPECT_EQ(host.net.locals[0].first, 2);
  EXPECT_EQ(host.net.locals[0].second, "SRV");
  EXPECT_EQ(host.net.side_code, 2);
  EXPECT_EQ(host.net.tick_ms, 2);
  EXPECT_TRUE(host.net.log);
  EXPECT_EQ(host.period_minutes, 1);

  simrun::RunnerOptions client;
  ASSERT_TRUE(Parse({"--net-join", "127.0.0.1:28761", "--local", "0:CLI", "--side", "away"}, client, error)) << error;
  EXPECT_EQ(client.net.mode, simrun::NetPlayOptions::Mode::kJoin);
  EXPECT_EQ(client.net.port, 28761);
  // Away is code 0 and home, above, is 2.
  EXPECT_EQ(client.net.side_code, 0);
}

}  // namespace
