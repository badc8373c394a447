// A real network match between two headless simrun processes on 127.0.0.1: one hosts
// and plays the match (ties allowed, so idle players still reach the end), the other
// joins with the arrow keys' player and holds the up arrow for a hundred of the host's frames.
// The host binds a port of the system's choosing and says which on its first line, so
// runs in parallel never share a port; it plays in lockstep with the client, so how busy
// the machine is changes nothing that is checked.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "input/controller.h"
#include "platform/child_process.h"
#include "support/read_text.h"
#include "support/scratch_dir.h"
#include "support/wait_for.h"

namespace net {
namespace {

// A hang guard, not a timing assertion: under the sanitizers on a busy machine a match
// between two processes takes minutes.
constexpr int kHangGuardMs = 600000;
constexpr std::uint32_t kUpBit = 1u << input::kButtonUp;
constexpr std::uint32_t kClientRemote = 10;

// One "net frame" line of either machine's --net-log.
struct LogLine {
  int frame = -1;
  std::int64_t clock = 0;
  int goals[2] = {};
  std::int64_t sent = -1;      // host
  std::int64_t received = -1;  // client
  std::map<std::uint32_t, std::uint32_t> held;
  bool operator==(const LogLine&) const = default;
};

std::optional<LogLine> ParseLine(const std::string& text) {
  std::istringstream in(text);
  std::string word;
  LogLine line;
  if (!(in >> word) || word != "net" || !(in >> word) || word != "frame" || !(in >> line.frame)) return std::nullopt;
  bool any = false;
  while (in >> word) {
    if (word == "clock") {
      in >> line.clock;
      any = true;
    } else if (word == "goals") {
      in >> line.goals[0] >> line.goals[1];
    } else if (word == "sent") {
      in >> line.sent;
    } else if (word == "received") {
      in >> line.received;
    } else if (word == "held") {
      while (in >> word) {
        const auto colon = word.find(':');
        if (colon == std::string::npos) return std::nullopt;
        line.held[std::stoul(word.substr(0, colon))] = std::stoul(word.substr(colon + 1), nullptr, 16);
      }
    }
  }
  if (!any) return std::nullopt;  // an event line, not a frame's
  return line;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<LogLine> FrameLines(const std::vector<std::string>& lines) {
  std::vector<LogLine> frames;
  for (const std::string& text : lines) {
    if (auto line = ParseLine(text)) frames.push_back(*line);
  }
  return frames;
}

// The lengths of the runs of host frames in which the client's remote held "up".
std::vector<int> UpRuns(const std::vector<LogLine>& host) {
  std::vector<int> runs;
  int run = 0;
  for (const LogLine& line : host) {
    const auto held = line.held.find(kClientRemote);
    if (held != line.held.end() && (held->second & kUpBit) != 0) {
      ++run;
    } else if (run > 0) {
      runs.push_back(run);
      run = 0;
    }
  }
  if (run > 0) runs.push_back(run);
  return runs;
}

// The port of the host's first output line, "hosting on 127.0.0.1:PORT", once it is
// written (the log's lines on the error stream share the file).
std::optional<int> HostedPort(const std::string& log) {
  const std::string prefix = "hosting on 127.0.0.1:";
  const auto at = log.find(prefix);
  if (at == std::string::npos || (at > 0 && log[at - 1] != '\n')) return std::nullopt;
  const auto end = log.find('\n', at);
  if (end == std::string::npos) return std::nullopt;
  return std::stoi(log.substr(at + prefix.size(), end - at - prefix.size()));
}

TEST(TwoProcessMatch, HostAndClientPlayAMatchAndAgreeOnIt) {
  support::ScratchDir scratch;
  const std::string host_log = (scratch / "host.log").string();
  const std::string client_log = (scratch / "client.log").string();

  platform::ChildProcess host;
  ASSERT_TRUE(host.Start(GLACIER_SIMRUN,
                         {"--net-host", "127.0.0.1:0", "--rplayers", "2", "--local", "2:SRV", "--side", "home",
                          "--period-minutes", "1", "--cues", "--ties-allowed", "--tick-ms", "2", "--net-log",
                          "--lockstep"},
                         {}, scratch.str(), host_log));
  std::optional<int> port;
  ASSERT_TRUE(support::WaitFor([&] { return (port = HostedPort(support::ReadText(host_log))).has_value(); },
                               std::chrono::milliseconds(kHangGuardMs)))
      << support::ReadText(host_log);

  platform::ChildProcess client;
  ASSERT_TRUE(client.Start(GLACIER_SIMRUN,
                           {"--net-join", "127.0.0.1:" + std::to_string(*port), "--local", "2:CLI", "--side", "away",
                            "--tick-ms", "1", "--key", "38@300-400", "--net-log"},
                           {}, scratch.str(), client_log));
  const std::optional<int> host_status = host.WaitExit(kHangGuardMs);
  const std::optional<int> client_status = client.WaitExit(kHangGuardMs);
  // A host without --frames exits 0 only once its match is over.
  ASSERT_EQ(host_status, 0) << support::ReadText(host_log).substr(0, 4000);
  ASSERT_EQ(client_status, 0) << support::ReadText(client_log).substr(0, 4000);

  const std::vector<std::string> host_text = Lines(support::ReadText(host_log));
  const std::vector<std::string> client_text = Lines(support::ReadText(client_log));
  const std::vector<LogLine> host_frames = FrameLines(host_text);
  const std::vector<LogLine> client_frames = FrameLines(client_text);
  ASSERT_FALSE(host_frames.empty());
  ASSERT_FALSE(client_frames.empty());

  // The client set up the match of the host's clubs (simrun's defaults: 5 at 7).
  bool set_up = false;
  for (const std::string& text : client_text) set_up |= text.find("match team 5 at team 7,") != std::string::npos;
  EXPECT_TRUE(set_up);

  // The client saw nearly every frame the host sent.
  const std::int64_t sent = host_frames.back().sent;
  const std::int64_t received = client_frames.back().received;
  ASSERT_GT(sent, 0);
  EXPECT_GE(received * 100, sent * 95) << received << " of " << sent;

  // The client's last clock and score are the host's at some frame.
  const LogLine& last = client_frames.back();
  bool matched = false;
  for (const LogLine& line : host_frames) {
    matched |= line.clock == last.clock && line.goals[0] == last.goals[0] && line.goals[1] == last.goals[1];
  }
  EXPECT_TRUE(matched) << "client clock " << last.clock << " goals " << last.goals[0] << ' ' << last.goals[1];

  // The client's up arrow reached the host's remote 10 once, for as long as it was held.
  const std::vector<int> runs = UpRuns(host_frames);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NEAR(runs[0], 100, 5);

  EXPECT_NE(client_text.back().find("the server left"), std::string::npos) << client_text.back();
}

}  // namespace
}  // namespace net
