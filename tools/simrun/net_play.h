#pragma once
// simrun on the network: the host (a match that serves) and the client (a machine that
// joins, shows the host's frames and sends its players' buttons). The runner plays
// the front end's part over the lobby's screen variables: the client looks for the
// host at the address given, joins, chooses its side and reports ready once the host
// starts; the host starts once every player has joined and chosen a side.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/net_context_binding.h"
#include "game/match_services.h"
#include "input/controller_manager.h"
#include "input/joystick_controller.h"
#include "league/path_resolver.h"
#include "net/direct_play_link.h"
#include "net/net_game.h"

namespace core {
class GameSetup;
}
namespace league {
class LeagueDatabase;
}

namespace simrun {

struct NetPlayOptions {
  enum class Mode { kNone, kHost, kJoin };
  Mode mode = Mode::kNone;
  std::string address;  // "a.b.c.d:port"
  std::uint32_t host = 0;
  std::uint16_t port = 0;
  int rplayers = 2;
  // The enabled local player slots: device 0-8 and a name of at most 3 characters.
  std::vector<std::pair<int, std::string>> locals;
  std::uint8_t side_code = 1;  // 0 away, 1 none, 2 home
  int tick_ms = 0;
  bool log = false;
  // Host: each frame waits for the clients' buttons answering the last frame sent, so
  // what the host sees does not depend on how fast either machine runs.
  bool lockstep = false;
};

// Parses one network option of simrun's command line (value: the next argument, or
// null). 0: not a network option; 1: taken without its value; 2: taken with it;
// -1: malformed (error says why).
int ParseNetOption(const std::string& arg, const char* value, NetPlayOptions& options, std::string& error);

// The lobby's screen variables as the runner keeps them: it plays the front end's part,
// so the network game reads the local players and the address here and writes the
// join's answer and the screen requests here.
class LobbyTable final : public net::NetFrontEnd {
 public:
  void SetVariable(std::uint32_t id, std::int32_t value) override { ints_[id] = value; }
  std::int32_t IntVariable(std::uint32_t id) override {
    auto found = ints_.find(id);
    return found == ints_.end() ? 0 : found->second;
  }
  std::string TextVariable(std::uint32_t id) override {
    auto found = texts_.find(id);
    return found == texts_.end() ? std::string() : found->second;
  }
  void SetText(std::uint32_t id, std::string text) { texts_[id] = std::move(text); }

 private:
  std::map<std::uint32_t, std::int32_t> ints_;
  std::map<std::uint32_t, std::string> texts_;
};

// A machine without joysticks (the runner's players are on the keyboard).
class NoJoysticks final : public input::JoystickService {
 public:
  std::uint32_t GetNumDevs() override { return 0; }
  std::uint32_t GetDevCaps(std::uint32_t, platform::JoyCaps*) override { return 1; }
  std::uint32_t GetPosEx(std::uint32_t, platform::JoyInfoEx*) override { return 1; }
};

// The network side of a hosting runner: its controllers, network game and context.
class NetHost {
 public:
  NetHost(const NetPlayOptions& options, league::LeagueDatabase& root);
  ~NetHost();
  NetHost(const NetHost&) = delete;
  NetHost& operator=(const NetHost&) = delete;

  // Hosts the session and seats the local players; false with error set on failure.
  // Prints "hosting on ADDR:PORT" first.
  bool Start(std::ostream* out, std::string& error);
  // Before each frame: in the lobby, starts the match once everyone has a side.
  void BeforeFrame();
  // The live frame's replay record (the presentation's capture).
  void CaptureFrame();
  void Stop();
  // Lockstep: waits for the clients' answer to the frame last sent.
  void AwaitAnswers();
  std::string LogLine(int frame) const;
  game::MatchNetwork& network();
  input::ControllerManager& controllers() { return manager_; }

 private:
  NetPlayOptions options_;
  NoJoysticks joysticks_;
  input::ControllerManager manager_;
  app::ProgramNetContext context_;
  LobbyTable lobby_;
  std::unique_ptr<net::NetGame> game_;
  std::unique_ptr<game::MatchNetwork> adapter_;
  bool started_ = false;
  // Lockstep: the clients' button messages counted when the host last went on.
  std::uint32_t answered_ = 0;
  std::uint32_t frames_seen_ = 0;
  // Put back when the host ends.
  input::ControllerManager* saved_manager_ = nullptr;
  league::LeagueDatabase* saved_root_ = nullptr;
  net::RoleFactory saved_roles_;
  net::LinkOptions saved_link_;
  std::vector<std::pair<std::uint16_t, std::int32_t>> saved_options_;
};

// A client machine: joins the host at the address given, sets the league's match up
// for the clubs the host names and shows the host's frames until the host leaves (or
// --frames run out). The league's database is read from data_root.
class NetClientRunner {
 public:
  NetClientRunner(const NetPlayOptions& options, int frames, const std::string& data_root);
  ~NetClientRunner();
  NetClientRunner(const NetClientRunner&) = delete;
  NetClientRunner& operator=(const NetClientRunner&) = delete;

  // 0 when the server left after a match, 1 when the join failed or was refused.
  int Run(std::ostream* out);
  // One frame of the client; false once it has ended.
  bool Step(std::ostream* out);
  // The key table of this machine's keyboard (virtual key codes).
  void HoldKey(std::uint32_t code, bool down);
  // A scripted key: down from the host's `first`-th frame after the first one shown
  // through its `last`-th.
  void AddKey(std::uint32_t code, int first, int last);
  int frames_shown() const;
  net::NetGame& game() { return *game_; }

  class Scoreboard;

 private:
  struct ScriptedKey {
    std::uint32_t code = 0;
    int first = 0;
    int last = 0;
    bool down = false;
  };
  void PressKeys();
  // Game start's league step: the match of message 1's clubs set up through the root.
  bool SetupLeagueMatch(std::ostream* out);

  NetPlayOptions options_;
  int frames_;
  int frame_ = 0;
  core::GameSetup* setup_;
  std::vector<ScriptedKey> keys_;
  std::optional<std::uint32_t> first_stamp_;  // the host's frame of the first frame shown
  league::RootPathResolver paths_;
  std::unique_ptr<league::LeagueDatabase> root_;
  bool league_match_ = false;
  NoJoysticks joysticks_;
  input::ControllerManager manager_;
  std::unique_ptr<Scoreboard> context_;
  LobbyTable lobby_;
  std::unique_ptr<net::NetGame> game_;
  bool asked_join_ = false;
  bool chose_side_ = false;
  bool started_ = false;
  bool ended_ = false;
  int result_ = 0;
  core::GameSetup* saved_setup_ = nullptr;
  input::ControllerManager* saved_manager_ = nullptr;
  league::LeagueDatabase* saved_root_ = nullptr;
  net::RoleFactory saved_roles_;
  net::LinkOptions saved_link_;
  std::vector<std::pair<std::uint16_t, std::int32_t>> saved_options_;
};

}  // namespace simrun
