/*
 * Sets up and drives either end of a network match from command-line options. ParseNetOption fills
 * a NetPlayOptions; NetHost then wraps a match played by its caller, while NetClientRunner steps
 * through a client's session by itself and keeps what the host's frames show on a Scoreboard. Both
 * ends build a NetGame with a lobby table as its front end, and send numbered commands to it.
 * Their constructors replace process-wide state (league database, controller manager, role
 * factory, link defaults, startup options) and their destructors put it back, so overlapping
 * objects would have to be destroyed in reverse order.
 */
#include "simrun/net_play.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <thread>

#include "app/network_port.h"
#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "core/game_setup.h"
#include "core/startup_options.h"
#include "core/task_man.h"
#include "game/sim_events.h"
#include "game/snapshot.h"
#include "league/league_database.h"
#include "league/league_manager.h"
#include "league/match_start.h"
#include "net/net_client.h"
#include "net/net_server.h"
#include "platform/net_link.h"
#include "present/replay_manager.h"

namespace simrun {
namespace {

// The whole text must be a decimal number: for "12x" the parse stops at the x, ptr is not at the
// end and the result is false, though out already holds 12. Empty text, a leading space or plus
// sign, and a value too large for int fail as well. Callers check the range themselves.
bool ParseNumber(std::string_view text, int& out) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && ptr == text.data() + text.size();
}

// "a.b.c.d:port": a numeric IPv4 address and a port 0-65535.
bool ParseAddress(const std::string& text, NetPlayOptions& options) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  int port = 0;
  if (!ParseNumber(std::string_view(text).substr(colon + 1), port) || port < 0 || port > 65535) return false;
  std::uint32_t host = 0;
  int parts = 0;
  // These views point into text, which outlives them; rest shrinks from the front as each part is
  // read.
  std::string_view rest = std::string_view(text).substr(0, colon);
  while (parts < 4) {
    const auto dot = rest.find('.');
    int part = 0;
    if (!ParseNumber(rest.substr(0, dot), part) || part < 0 || part > 255) return false;
    // The first part ends up in the highest byte: parts 1, 2, 3 and 4 give 0x01020304.
    host = (host << 8) | static_cast<std::uint32_t>(part);
    ++parts;
    // With no dot left this was the last part. Stopping here with fewer than four makes the check
    // below fail.
    if (dot == std::string_view::npos) break;
    rest = rest.substr(dot + 1);
  }
  if (parts != 4) return false;
  options.address = text;
  options.host = host;
  options.port = static_cast<std::uint16_t>(port);
  return true;
}

// The startup options a network run sets, put back afterwards.
std::vector<std::pair<std::uint16_t, std::int32_t>> SetOptions(
    std::initializer_list<std::pair<std::uint16_t, std::int32_t>> values) {
  // The old value is read before the new one is written. Rows in one call must be distinct: the
  // restore runs forward, so a repeated row would end at the first new value instead of the
  // original.
  std::vector<std::pair<std::uint16_t, std::int32_t>> saved;
  for (auto [row, value] : values) {
    saved.emplace_back(row, core::GetStartupOption(0, row));
    core::SetStartupOption(0, row, value);
  }
  return saved;
}

void RestoreOptions(const std::vector<std::pair<std::uint16_t, std::int32_t>>& saved) {
  for (auto [row, value] : saved) core::SetStartupOption(0, row, value);
}

// A host binds the address it was given and puts its port on the finder. A joining machine binds
// any address and leaves both ports at 0; the address it was given belongs to the host and reaches
// the lobby as text instead.
net::LinkOptions LinkOptionsFor(const NetPlayOptions& options) {
  net::LinkOptions link;
  link.bind_host = options.mode == NetPlayOptions::Mode::kHost ? options.host : platform::kAnyHost;
  link.game_port = 0;
  link.finder_port = options.mode == NetPlayOptions::Mode::kHost ? options.port : 0;
  return link;
}

// Each local player fills three lobby entries, found by adding the slot number to a base: the
// enabled flag, the device and the name. Slots follow the order of the --local options, and the
// parser's limit of five keeps them at 0 to 4.
void SeatLocalPlayers(const NetPlayOptions& options, LobbyTable& lobby) {
  for (std::size_t i = 0; i < options.locals.size(); ++i) {
    const auto slot = static_cast<std::uint32_t>(i);
    lobby.SetVariable(net::NetContext::kLocalSlotEnabled + slot, 1);
    lobby.SetVariable(net::NetContext::kLocalSlotDevice + slot, options.locals[i].first);
    lobby.SetText(net::NetContext::kLocalSlotName + slot, options.locals[i].second);
  }
}

// The side each local player chose, as the lobby asks for it (command 3).
void ChooseSides(net::NetGame& game, input::ControllerManager& manager, core::GameSetup& setup, std::uint8_t code) {
  for (std::uint32_t n = net::kFirstRemote; n <= net::kLastRemote; ++n) {
    const input::RemoteController* remote = manager.Remote(n - net::kFirstRemote);
    if (!remote->IsBound() || !remote->local) continue;
    setup.controller_slots[n - net::kFirstRemote].team_side = net::TeamSideOfCode(code);
    // The remote's number goes in the upper half and the side code in the lower: number 3 with
    // code 2 is sent as 0x30002.
    game.Command(3, net::NetCommandArg::Value((n << 16) | code));
  }
}

std::string HeldWords(input::ControllerManager& manager) {
  std::ostringstream line;
  line << " held";
  for (std::uint32_t i = 0; i < input::ControllerManager::kRemotes; ++i) {
    input::RemoteController* remote = manager.Remote(i);
    if (!remote->IsBound()) continue;
    // The buttons are printed in hex; the stream must go back to decimal or the next remote's
    // number would come out in hex too.
    line << ' ' << remote->remote_number << ':' << std::hex << remote->PackButtons() << std::dec;
  }
  return line.str();
}

// The role's state letter, or its number before it has one ('-' without a role).
std::string Letter(const net::NetRole* role) {
  if (!role) return "-";
  if (role->state_letter >= 'A' && role->state_letter <= 'Z')
    return std::string(1, static_cast<char>(role->state_letter));
  return std::to_string(role->state_letter);
}

void PostEvent(std::uint32_t type) {
  // Without an event manager the event is dropped silently.
  if (core::g_EvtMan) core::g_EvtMan->Post(core::g_EvtMan->NewEvent(type));
}

void Pace(int tick_ms) {
  // The sleep is added to whatever the frame itself takes, so tick_ms is a pause between frames
  // and not a fixed frame length.
  if (tick_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(tick_ms));
}

}  // namespace

// The result tells the caller how many arguments were used: 0 when the option is not a network
// one, 1 for a bare flag, 2 for an option with its value, and -1 on failure with the reason in
// error.
int ParseNetOption(const std::string& arg, const char* value, NetPlayOptions& options, std::string& error) {
  using Mode = NetPlayOptions::Mode;
  const auto fail = [&](const std::string& why) {
    error = why;
    return -1;
  };
  if (arg == "--net-log") {
    options.log = true;
    return 1;
  }
  if (arg == "--lockstep") {
    options.lockstep = true;
    return 1;
  }
  // Unknown options leave here before value is looked at, so a null value is an error just for the
  // options listed.
  if (arg != "--net-host" && arg != "--net-join" && arg != "--rplayers" && arg != "--local" && arg != "--side" &&
      arg != "--tick-ms") {
    return 0;
  }
  if (!value) return fail(arg + " needs a value");
  const std::string text = value;
  if (arg == "--net-host" || arg == "--net-join") {
    // A mode already set means an earlier --net-host or --net-join, so repeating the same option
    // is refused too.
    if (options.mode != Mode::kNone) return fail("only one of --net-host and --net-join");
    options.mode = arg == "--net-host" ? Mode::kHost : Mode::kJoin;
    if (!ParseAddress(text, options)) return fail("bad " + arg + " " + text + " (a.b.c.d:port)");
    // A host may give port 0, but a joining machine has to know which port to reach.
    if (options.mode == Mode::kJoin && options.port == 0)
      return fail("bad --net-join " + text + " (the port is needed)");
  } else if (arg == "--rplayers") {
    if (!ParseNumber(text, options.rplayers) || options.rplayers < 1 || options.rplayers > 10)
      return fail("bad --rplayers " + text + " (1 to 10)");
  } else if (arg == "--local") {
    // The first colon splits device from name, so a name may itself contain one. For "3:BOB" the
    // colon is at 1 and the size is 5, giving a name of 5 - 1 - 1 = 3 characters, the longest
    // allowed.
    const auto colon = text.find(':');
    int device = 0;
    if (colon == std::string::npos || !ParseNumber(text.substr(0, colon), device) || device < 0 || device > 8 ||
        colon + 1 == text.size() || text.size() - colon - 1 > 3 || options.locals.size() >= 5) {
      return fail("bad --local " + text + " (DEVICE:NAME, device 0 to 8, a name of 1 to 3 characters, at most 5)");
    }
    options.locals.emplace_back(device, text.substr(colon + 1));
  } else if (arg == "--side") {
    if (text == "home") {
      // These codes are what ChooseSides sends with command 3 and turns into a team side for the
      // setup.
      options.side_code = 2;
    } else if (text == "away") {
      options.side_code = 0;
    } else if (text == "none") {
      options.side_code = 1;
    } else {
      return fail("bad --side " + text + " (home, away or none)");
    }
  } else if (arg == "--tick-ms") {
    if (!ParseNumber(text, options.tick_ms) || options.tick_ms < 0 || options.tick_ms > 1000)
      return fail("bad --tick-ms " + text + " (0 to 1000)");
  }
  return 2;
}

// The globals, link defaults and startup options are in place before the NetGame is created, and
// the lobby is filled before it becomes the front end. The root database is borrowed: it must
// outlive this object, which holds the global pointer to it until destruction.
NetHost::NetHost(const NetPlayOptions& options, league::LeagueDatabase& root)
    : options_(options), manager_(joysticks_) {
  saved_manager_ = input::g_ControllerManager;
  input::g_ControllerManager = &manager_;
  saved_root_ = league::g_LeagueDatabase;
  league::g_LeagueDatabase = &root;
  saved_roles_ = net::SetRoleFactory(&net::MakeNetRole);
  saved_link_ = net::SetDefaultLinkOptions(LinkOptionsFor(options));
  saved_options_ =
      SetOptions({{core::kOptNetType, 1}, {core::kOptProtocol, 1}, {core::kOptRemotePlayers, options.rplayers}});
  SeatLocalPlayers(options, lobby_);
  game_ = std::make_unique<net::NetGame>(&context_);
  game_->SetFrontEnd(&lobby_);
  net::SetNetGame(game_.get());
  adapter_ = std::make_unique<app::MatchNetworkAdapter>();
}

// The game is stopped while the state it ran with is still installed, and is unregistered before
// it is freed so the global never points at a dead object. Only then are the saved values put
// back.
NetHost::~NetHost() {
  Stop();
  net::SetNetGame(nullptr);
  game_.reset();
  RestoreOptions(saved_options_);
  net::SetDefaultLinkOptions(saved_link_);
  net::SetRoleFactory(std::move(saved_roles_));
  league::g_LeagueDatabase = saved_root_;
  input::g_ControllerManager = saved_manager_;
}

game::MatchNetwork& NetHost::network() { return *adapter_; }

// core::g_GameSetup must be set by now, as the side choice is written into it. A nonzero result
// from the game's Start is a failure, reported through error.
bool NetHost::Start(std::ostream* out, std::string& error) {
  if (game_->Start() != 0) {
    error = "cannot host on " + options_.address;
    return false;
  }
  // The address is asked of the link instead of being taken from the options, since the port given
  // may have been 0.
  const platform::NetAddress address = game_->role_object()->link().FinderAddress();
  if (out) {
    *out << "hosting on " << platform::FormatNetAddress(address) << std::endl;
  }
  ChooseSides(*game_, manager_, *core::g_GameSetup, options_.side_code);
  return true;
}

// Runs once ahead of each frame of the host's match. After pacing and any lockstep wait, it checks
// whether the match can start; started_ makes the start sequence happen a single time.
void NetHost::BeforeFrame() {
  Pace(options_.tick_ms);
  if (options_.lockstep) AwaitAnswers();
  if (started_ || game_->role() != 1) return;
  core::GameSetup& setup = *core::g_GameSetup;
  // The match waits until as many remotes are bound as the manager has room for, and until no
  // bound remote is still without a side. Either test failing just leaves the check for the next
  // frame.
  if (manager_.bound_remote_count() < manager_.remote_capacity()) return;
  for (std::uint32_t i = 0; i < manager_.remote_capacity(); ++i) {
    if (manager_.Remote(i)->IsBound() && setup.controller_slots[i].team_side == core::kSideNone) return;
  }
  // Everyone is seated: the start message, the loading and this machine's players ready.
  started_ = true;
  game_->Command(8, net::NetCommandArg::None());
  PostEvent(core::kEvtMatchLoading);
  game_->Command(9, net::NetCommandArg::None());
}

// Once the client answers frames at all, each frame sent is answered before the host
// plays the next: its buttons then reach the frame after the one they answer, however
// busy the machine. The network task runs meanwhile, as it would in the frame. A frame
// lost on the way is never answered: the wait gives up after a generous guard.
void NetHost::AwaitAnswers() {
  // The cast gives null when the role is absent or is not a server, and then there is nothing to
  // wait for.
  auto* server = dynamic_cast<net::NetServer*>(game_->role_object());
  if (!server) return;
  // Both counters are compared with their values from the previous call: a changed sent count
  // means a frame is waiting for its answer. Until a first state has arrived answered_ is 0 and
  // the host runs on, so it does not stall before a client begins to answer.
  const bool sent = server->frames_sent() != frames_seen_;
  frames_seen_ = server->frames_sent();
  if (sent && answered_ > 0) {
    // 20000 polls of at least 250 microseconds each come to at least 5 seconds. With answered_ at
    // 40, the wait ends earlier as soon as states_received reaches 41.
    constexpr int kGuardPolls = 20000;
    for (int poll = 0; poll < kGuardPolls && server->states_received() <= answered_; ++poll) {
      std::this_thread::sleep_for(std::chrono::microseconds(250));
      game_->NetworkTask();
      // The role is looked up again because the network task may have ended or replaced it, which
      // would leave the old pointer dangling.
      server = dynamic_cast<net::NetServer*>(game_->role_object());
      if (!server) return;
    }
  }
  // Answers that came in beyond the one awaited are counted here too, so the next wait needs a
  // newer one.
  answered_ = server->states_received();
}

// Hands the replay manager the current snapshot slots, stamped with the task manager's frame
// counter and the game time. Nothing is captured unless the role is 1, the same role BeforeFrame
// requires.
void NetHost::CaptureFrame() {
  if (game_->role() == 1)
    present::GetReplayManager().CaptureFrame(game::GetSnapshotSlots(), core::TaskMan::frame_counter(),
                                             game::GetGameTime());
}

// Does nothing without a game or with role 0, so the destructor can call it whatever state the
// session is in.
void NetHost::Stop() {
  if (game_ && game_->role() != 0) game_->Stop();
}

std::string NetHost::LogLine(int frame) const {
  std::ostringstream line;
  const net::NetRole* role = game_->role_object();
  auto* server = dynamic_cast<const net::NetServer*>(role);
  // The context's getters are not const, hence the cast in this const method; here they are used
  // just for reading.
  auto& context = const_cast<app::ProgramNetContext&>(context_);
  // The clock mask clears the low twelve bits, so the value moves in steps of 4096, and the goals
  // keep their low seven bits. Without a server role the sent count prints as 0.
  line << "net frame " << frame << " letter " << Letter(role) << " mode 0x" << std::hex << core::TaskMan::current_mode()
       << std::dec << " clock " << (context.PeriodClock() & 0x0FFFF000) << " goals " << (context.Goals(0) & 0x7F) << ' '
       << (context.Goals(1) & 0x7F) << " sent " << (server ? server->frames_sent() : 0)
       << HeldWords(const_cast<input::ControllerManager&>(manager_));
  return line.str();
}

// The client's scoreboard: what the frames show (clock, manpower, phase) kept here,
// since a client plays no match of its own; the goals are the league's game tables'.
class NetClientRunner::Scoreboard final : public app::ProgramNetContext {
 public:
  bool HasMatch() override { return true; }
  // No game controller here: the pause is held as the host's messages say, and ends
  // when the host resumes (there is no pause menu to close, only the mode to leave).
  std::uint8_t PauseController() override { return pause_controller; }
  void SetPauseController(std::uint8_t controller) override { pause_controller = controller; }
  bool ClosePauseMenuNow() override { return CurrentMode() == kPauseMode; }
  std::uint8_t Phase() override { return phase; }
  void SetPhase(std::uint8_t p) override { phase = p; }
  std::int8_t Manpower() override { return manpower; }
  void SetManpower(std::int8_t m) override { manpower = m; }
  std::int32_t PowerPlayTimeLeft() override { return power_play; }
  void SetPowerPlayTimeLeft(std::int32_t left) override { power_play = left; }
  std::int32_t PeriodClock() override { return clock; }
  void SetPeriodClock(std::int32_t value) override { clock = value; }
  // The period length in units of 1/65536 second: 20 minutes give 20 * 60 * 65536 = 78643200. The
  // product fits 32 bits up to 546 minutes.
  std::int32_t PeriodTime() override { return setup_minutes * 60 * 65536; }
  std::int16_t PeriodNumber() override { return period; }
  void SetPeriodNumber(std::int16_t p) override { period = p; }

  static constexpr std::uint32_t kPauseMode = 0x08;
  std::uint8_t pause_controller = 255;
  // Step ends the run when this becomes 5.
  std::uint8_t phase = 1;
  std::int8_t manpower = 0;
  std::int32_t power_play = 0;
  std::int32_t clock = 0;
  std::int16_t period = 1;
  // Stands until SetupLeagueMatch puts the match's own period length here.
  std::int32_t setup_minutes = 20;
};

// The order matters: the new setup becomes the global one before the database is created from it,
// the task and event managers exist before the game, and the scoreboard is made before the NetGame
// that holds a pointer to it. The result of the game's Start is not looked at; if there is no
// client role, the first Step ends the run with result 1.
NetClientRunner::NetClientRunner(const NetPlayOptions& options, int frames, const std::string& data_root)
    : options_(options),
      frames_(frames),
      setup_(new core::GameSetup()),
      paths_(data_root),
      root_(std::make_unique<league::LeagueDatabase>(paths_, nullptr, league::PerfCounterSeed())),
      manager_(joysticks_) {
  saved_setup_ = core::g_GameSetup;
  core::g_GameSetup = setup_;
  // The league as the game has it before a match: its database read, its tables the
  // ones the host's frames and table messages fill.
  root_->Create(*setup_, nullptr);
  saved_root_ = league::g_LeagueDatabase;
  league::g_LeagueDatabase = root_.get();
  saved_manager_ = input::g_ControllerManager;
  input::g_ControllerManager = &manager_;
  saved_roles_ = net::SetRoleFactory(&net::MakeNetRole);
  saved_link_ = net::SetDefaultLinkOptions(LinkOptionsFor(options));
  saved_options_ = SetOptions({{core::kOptNetType, 2}, {core::kOptProtocol, 1}});
  core::TaskMan::Init();
  core::g_EvtMan = new core::EvtMan();
  core::g_EvtMan->SubscribeNoContext(&core::TaskMan::OnGameEvent, 1, 0x4000);
  core::TaskMan::SetMode(0x80);
  core::TaskMan::Tick();
  context_ = std::make_unique<Scoreboard>();
  SeatLocalPlayers(options, lobby_);
  lobby_.SetText(net::NetFrontEnd::kAddress, options.address);
  game_ = std::make_unique<net::NetGame>(context_.get());
  game_->SetFrontEnd(&lobby_);
  net::SetNetGame(game_.get());
  game_->Start();
}

// The game goes first, while the event and task managers it ran with still exist. The database is
// read back while setup_ is alive and root_ is still the global league, and setup_ is deleted last
// because the database was created with it.
NetClientRunner::~NetClientRunner() {
  game_->Stop();
  net::SetNetGame(nullptr);
  game_.reset();
  delete core::g_EvtMan;
  core::g_EvtMan = nullptr;
  core::TaskMan::Exit();
  RestoreOptions(saved_options_);
  net::SetDefaultLinkOptions(saved_link_);
  net::SetRoleFactory(std::move(saved_roles_));
  input::g_ControllerManager = saved_manager_;
  if (league_match_) {
    // The client's match never counts: the database is read back, the match's copies dropped.
    root_->Create(*setup_, nullptr);
    // The manager was released for the match, and GetManager may give null, so it is checked
    // before use.
    if (league::LeagueManager* manager = root_->GetManager()) manager->AfterGame(1);
  }
  league::g_LeagueDatabase = saved_root_;
  root_.reset();
  core::g_GameSetup = saved_setup_;
  delete setup_;
}

void NetClientRunner::HoldKey(std::uint32_t code, bool down) {
  if (down) {
    manager_.Keyboard().OnKeyDown(code, 0);
  } else {
    manager_.Keyboard().OnKeyUp(code, 0);
  }
}

// The range counts shown frames from 0 and includes both ends: 10 to 12 holds the key for three
// frames and releases it at 13.
void NetClientRunner::AddKey(std::uint32_t code, int first, int last) { keys_.push_back({code, first, last, false}); }

// A scripted key is held while the frame shown is within its range, counted by the
// host's frame stamps from the first frame shown: a frame lost on the way does not
// stretch the range, so the host sees the key for as many of its own frames.
void NetClientRunner::PressKeys() {
  // Before a frame has been shown there is no stamp to count from.
  if (frames_shown() == 0) return;
  const std::uint32_t stamp = context_->Replay()->GetStamp().frame;
  if (!first_stamp_) first_stamp_ = stamp;
  // With a first stamp of 100, stamp 112 gives 12. If 113 is lost, the next is 114 and gives 14,
  // so a range ending at 12 is released then. A jump right over a short range means that key is
  // never pressed.
  const int shown = static_cast<int>(stamp - *first_stamp_);
  for (ScriptedKey& key : keys_) {
    const bool down = shown >= key.first && shown <= key.last;
    // The keyboard is told about changes only; a key that stays held is not pressed again each
    // step.
    if (down != key.down) HoldKey(key.code, down);
    key.down = down;
  }
}

// Uses the teams, period length and line change setting that setup_ holds at the moment of the
// call. On failure league_match_ stays false, so the destructor skips reading the database back.
bool NetClientRunner::SetupLeagueMatch(std::ostream* out) {
  std::string error;
  if (!league::SetupPlayedMatch(*root_, setup_->away_team, setup_->home_team, setup_->period_length,
                                setup_->line_change != 0, error)) {
    if (out) *out << "net frame " << frame_ << " cannot set the match up: " << error << std::endl;
    return false;
  }
  // As in the game: the manager goes for the match and comes back after it.
  root_->ReleaseManager();
  league_match_ = true;
  context_->setup_minutes = setup_->period_length;
  if (out) {
    *out << "net frame " << frame_ << " match team " << int{setup_->away_team} << " at team " << int{setup_->home_team}
         << ", " << int{setup_->period_length} << "-minute periods" << std::endl;
  }
  return true;
}

int NetClientRunner::frames_shown() const {
  auto* client = dynamic_cast<const net::NetClient*>(const_cast<net::NetGame&>(*game_).role_object());
  // Gives 0 when there is no client role, which also keeps PressKeys from acting after the session
  // has gone.
  return client ? static_cast<int>(client->frames_shown()) : 0;
}

// Plays one client frame and returns whether there is another to play. Each call takes at most one
// lobby stage, then presses keys, polls the controllers and ticks the tasks. Once ended_ is set,
// further calls return false without doing anything.
bool NetClientRunner::Step(std::ostream* out) {
  if (ended_) return false;
  Pace(options_.tick_ms);
  auto* client = dynamic_cast<net::NetClient*>(game_->role_object());
  if (!client) {
    // The role ends when the join fails, when the host refuses it, and when the host
    // sends this machine away or drops it after the join.
    if (out) {
      *out << "net frame " << frame_
           << (chose_side_ ? " the host ended the session for this machine" : " the join failed or was refused")
           << std::endl;
    }
    ended_ = true;
    result_ = 1;
    return false;
  }
  // The lobby's part: find the host, join, choose the side, report ready when it starts.
  if (!asked_join_) {
    // The search command is repeated each step until a session turns up; then the first one listed
    // is joined, and asked_join_ keeps the request from being sent again.
    game_->Command(13, net::NetCommandArg::Value(1));
    if (game_->SessionCount(nullptr) > 0) {
      asked_join_ = true;
      game_->Command(0, net::NetCommandArg::Session(static_cast<net::SessionEntry*>(game_->sessions().First())));
    }
  } else if (!chose_side_ && lobby_.IntVariable(net::NetContext::kJoinAccepted) == 1) {
    chose_side_ = true;
    ChooseSides(*game_, manager_, *setup_, options_.side_code);
  } else if (!started_ && client->state_letter == 'J') {
    // Set before the match is prepared, so the preparation is tried once. Ready (command 9) is
    // reported only after it has succeeded.
    started_ = true;
    if (!SetupLeagueMatch(out)) {
      // No match to show: this machine leaves the host before reporting ready.
      game_->Stop();
      ended_ = true;
      result_ = 1;
      return false;
    }
    PostEvent(core::kEvtMatchLoading);
    game_->Command(9, net::NetCommandArg::None());
  }
  // Key changes come before the controller poll, and the poll before the tick, so a scripted key
  // can count in the same step.
  PressKeys();
  input::ControllerManager::PollTask(&manager_);
  core::TaskMan::Tick();
  if (out && options_.log) {
    // The tick may have ended the role, so the pointer from the top of the step cannot be reused.
    // A null one prints as '-' with 0 frames received.
    client = dynamic_cast<net::NetClient*>(game_->role_object());
    *out << "net frame " << frame_ << " letter " << Letter(client) << " mode 0x" << std::hex
         << core::TaskMan::current_mode() << std::dec << " clock " << context_->clock << " goals "
         << (context_->Goals(0) & 0x7F) << ' ' << (context_->Goals(1) & 0x7F) << " received "
         << (client ? client->frames_received() : 0) << " shown " << frames_shown() << HeldWords(manager_) << '\n';
  }
  ++frame_;
  // The host leaving ends the run but keeps result_ as it was, unlike a failed join or a lost
  // role, which set it to 1. As frame_ has just gone up, this line shows one more than the log
  // line of the same step.
  if (context_->phase == 5) {
    if (out) *out << "net frame " << frame_ << " the server left" << std::endl;
    ended_ = true;
    return false;
  }
  // A negative frames_ means no limit. With 3, the third step brings frame_ to 3 and returns
  // false; with 0, one step is still played.
  if (frames_ >= 0 && frame_ >= frames_) ended_ = true;
  return !ended_;
}

int NetClientRunner::Run(std::ostream* out) {
  // This cap ends even a run without a frame limit, and result_ is then returned unchanged.
  constexpr int kMostFrames = 400000;
  while (frame_ < kMostFrames && Step(out)) {
  }
  // The per-frame log lines end in a plain newline, so the tail of the log may still be buffered
  // here.
  if (out) out->flush();
  return result_;
}

}  // namespace simrun
