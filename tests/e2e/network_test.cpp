// Two machines play over the network, each glacier on its own X server: one hosts a
// session from the front end, the other joins it by address, the host starts the match,
// a goal forced on the host (the developer console's goal_home) shows in both score
// boxes; the client pauses the match and leaves while its pause holds it: the host's
// match goes on, and its score box says who left.
//
// The host listens on free ports (GLACIER_NET_PORTS=0:0) and logs where it answers, so
// runs side by side never meet.
#include <string>
#include <vector>

#include "session.h"

namespace e2e {
namespace {

using Network = Session;

// From a start to the main menu on `x`: the movies skipped, the start-up screen passed.
size_t ToMainMenu(const XServer& x, Game& game, const std::function<bool(const XServer&, const std::string&)>& screen) {
  if (!game.WaitLog("Game thread: first tick", 0, kStartGuard)) return 0;
  game.Key("space");
  if (!screen(x, "start_screen")) return 0;
  game.Press("space");
  return game.WaitLog("Front end: screen 2 loaded").value_or(0);
}

// The home side's goals in the score box, upper left (the away side's are above them):
// the digit's light strokes, as the box's dark ground dims the arena behind it.
constexpr Region kHomeGoals{80, 56, 16, 15};
std::vector<bool> Strokes(const RgbImage& picture, int left, int top) {
  std::vector<bool> strokes;
  for (int y = top; y < top + kHomeGoals.h; ++y)
    for (int x = left; x < left + kHomeGoals.w; ++x) {
      const uint8_t* p = picture.At(x, y);
      strokes.push_back(p[0] + p[1] + p[2] > 3 * 140);
    }
  return strokes;
}

// Whether the screen's home goals are the reference's digit: the strokes differ in a few
// pixels at most (their edges over another ground).
bool SameDigit(const RgbImage& screen, const RgbImage& digit) {
  const std::vector<bool> a = Strokes(screen, kHomeGoals.x, kHomeGoals.y), b = Strokes(digit, 0, 0);
  int apart = 0;
  for (size_t i = 0; i < a.size(); ++i) apart += a[i] != b[i];
  return apart <= 6;
}

// The join screen's Session row, beside its name: the session chosen, empty until one
// is found. Text is light on the dark ground.
constexpr Region kChosenSession{240, 149, 380, 19};
bool HasText(const RgbImage& picture, Region r) {
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      const uint8_t* p = picture.At(x, y);
      if (p[0] > 150 && p[1] > 150 && p[2] > 150) return true;
    }
  return false;
}

TEST_F(Network, AHostedMatchShowsAGoalOnBothMachinesAndOutlivesTheClient) {
  const XServer& second = SecondServer();
  auto host = MakeGame("host");
  auto client = MakeGame("client", second);
  auto screen = [&](const XServer& x, const std::string& reference) {
    return WaitForScreen(x, reference, {}, kStartGuard);
  };
  const platform::ChildProcess::Environment free_ports = {{"GLACIER_NET_PORTS", "0:0"}};
  // One after the other: a start-up screen left alone goes on by itself.
  ASSERT_TRUE(host->Start("game.log", free_ports));
  size_t host_at = ToMainMenu(x(), *host, screen);
  ASSERT_GT(host_at, 0u) << host->Log();
  ASSERT_TRUE(client->Start("game.log", free_ports));
  size_t client_at = ToMainMenu(second, *client, screen);
  ASSERT_GT(client_at, 0u) << client->Log();

  // The host: Network, Host, and Host on the session's screen: the lobby.
  host->Presses({"Down", "Down", "Down", "Down", "Down", "Down", "Return"});
  host_at = host->WaitLog("Front end: screen 61 loaded", host_at).value_or(0);
  ASSERT_GT(host_at, 0u) << host->Log();
  host->Presses({"Down", "Down", "Return"});
  host_at = host->WaitLog("Front end: screen 63 loaded", host_at).value_or(0);
  ASSERT_GT(host_at, 0u) << host->Log();
  host->Presses({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"});
  host_at = host->WaitLog("Front end: screen 64 loaded", host_at).value_or(0);
  ASSERT_GT(host_at, 0u) << host->Log();
  const std::string answered = "searches answered on port ";
  const std::optional<size_t> port_at = host->WaitLog(answered, 0);
  ASSERT_TRUE(port_at) << host->Log();
  const std::string port = host->Log().substr(*port_at, host->Log().find('\n', *port_at) - *port_at);
  ASSERT_NE(port, "0");
  SCOPED_TRACE("the host answers searches on port " + port);
  Step(x(), "host_lobby");

  // The client: Network, and Join by direct address.
  client->Presses({"Down", "Down", "Down", "Down", "Down", "Down", "Return"});
  client_at = client->WaitLog("Front end: screen 61 loaded", client_at).value_or(0);
  ASSERT_GT(client_at, 0u) << client->Log();
  client->Presses({"Right", "Down", "Return"});
  client_at = client->WaitLog("Front end: screen 62 loaded", client_at).value_or(0);
  ASSERT_GT(client_at, 0u) << client->Log();

  // The address typed on the on-screen keyboard, opened from the address row (the second;
  // the join screen comes back from the keyboard with its first row lit). Key by key,
  // each held as a person would (xdotool's type can leave a shift behind). The join
  // screen looks where the address says as it comes back, and the log says what it
  // looked for: a slip shows there before any Join, and the address is typed again.
  const std::string address = "127.0.0.1:" + port;
  std::vector<std::string> keys(24, "BackSpace");
  for (char c : address) keys.push_back(c == '.' ? "period" : c == ':' ? "colon" : std::string(1, c));
  const std::string looking = "Network: looking for sessions at \"";
  std::string looked;
  for (int round = 0; round < 3 && looked != address; ++round) {
    client->Presses({"Down", "Return"});
    client_at = client->WaitLog("Front end: screen 70 loaded", client_at).value_or(0);
    ASSERT_GT(client_at, 0u) << client->Log();
    client->Keys(keys);
    Step(second, "address");
    client->Key("Return");
    client_at = client->WaitLog("Front end: screen 62 loaded", client_at).value_or(0);
    ASSERT_GT(client_at, 0u) << client->Log();
    const std::optional<size_t> said = client->WaitLog(looking, client_at);
    ASSERT_TRUE(said) << client->Log();
    const std::string log = client->Log();
    looked = log.substr(*said, log.find('"', *said) - *said);
    client_at = *said;
  }
  ASSERT_EQ(looked, address) << client->Log();

  // Join (the last row) once the host's session shows on the Session row, as it is
  // found a moment after the address is given.
  EXPECT_TRUE(WaitForPicture(second, "session_found", [](const RgbImage& s) { return HasText(s, kChosenSession); }))
      << client->Log();
  client->Presses({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"});
  const std::optional<size_t> lobby = client->WaitLog("Front end: screen 64 loaded", client_at);
  Step(second, "join");
  ASSERT_TRUE(lobby) << client->Log();
  client_at = *lobby;
  Step(x(), "host_lobby_joined");
  Step(second, "client_lobby");

  // The host starts the match (Start, two rows below Send); the arena's board names the
  // clubs as it begins.
  host->Presses({"Down", "Down"});
  host->Key("Return");
  ASSERT_TRUE(host->WaitLog("Scene: SetJumbotronText", host_at, kStartGuard)) << host->Log();
  ASSERT_TRUE(client->WaitLog("Scene: SetJumbotronText", client_at, kStartGuard)) << client->Log();
  Step(x(), "host_match");
  Step(second, "client_match");

  // A home goal from the host's console (the key left of 1 opens and closes it); given
  // again when it came outside live play (a faceoff).
  std::vector<std::string> command = {"grave"};
  for (char c : std::string("goal_home")) command.push_back(c == '_' ? "underscore" : std::string(1, c));
  command.insert(command.end(), {"Return", "grave"});
  std::optional<size_t> goal;
  for (int tries = 0; tries < 6 && !goal; ++tries) {
    host->Keys(command);
    goal = host->WaitLog("Console: a goal for the home side", host_at, std::chrono::seconds(5));
  }
  ASSERT_TRUE(goal) << host->Log();
  host_at = *goal;
  // Both score boxes show the home side's goal.
  RgbImage one;
  ASSERT_TRUE(ReadPng(fs::path(GLACIER_TEST_SOURCE_DIR) / "reference" / "network_home_goal.png", &one));
  EXPECT_TRUE(WaitForPicture(x(), "host_goal", [&](const RgbImage& s) { return SameDigit(s, one); })) << host->Log();
  EXPECT_TRUE(WaitForPicture(second, "client_goal", [&](const RgbImage& s) { return SameDigit(s, one); }))
      << client->Log();

  // The client pauses the match (Escape): the host's pause menu holds it. Right after the
  // goal an Escape can go by without a pause (seen now and then on a busy machine), so it
  // is pressed again, ten seconds apart, until the host says the match is paused.
  std::optional<size_t> paused;
  for (int tries = 0; tries < 4 && !paused; ++tries) {
    client->Key("Escape");
    paused = host->WaitLog("paused the match", host_at, std::chrono::seconds(10));
  }
  ASSERT_TRUE(paused) << host->Log();
  host_at = *paused;
  Step(x(), "host_paused_by_client");

  // The client closes (SDL turns the signal into the window's quit) while its pause holds
  // the match: the pause ends, the host plays on, and its screen names who left.
  client.reset();
  EXPECT_TRUE(host->WaitLog("left the session", host_at)) << host->Log();
  EXPECT_TRUE(host->WaitLog("the match goes on", host_at)) << host->Log();
  const std::optional<size_t> shown = host->WaitLog("Network: shown in the match: ", host_at);
  ASSERT_TRUE(shown) << host->Log();
  const std::string notice = host->Log().substr(*shown, host->Log().find('\n', *shown) - *shown);
  EXPECT_NE(notice.find(" LEFT"), std::string::npos) << notice;
  EXPECT_TRUE(host->Running());
  Step(x(), "host_after_client_left");
}

}  // namespace
}  // namespace e2e
