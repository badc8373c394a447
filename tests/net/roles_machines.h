#pragma once
// Machines of a network match in one process: each has its own options record,
// controller manager, fake match (a NetContext over plain fields) and network game,
// and plays over one transport (MemoryNet or ENet on 127.0.0.1). MachineTable plays the
// lobby screens' part: it finds the server, joins, chooses sides and starts. No test
// framework here, so benchmarks drive the same machines.
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/event_catalogue.h"
#include "input/controller_manager.h"
#include "net/direct_play_link.h"
#include "net/net_client.h"
#include "net/net_game.h"
#include "net/net_server.h"
#include "platform/net_link.h"
#include "present/replay_manager.h"
#include "support/fake_joystick_service.h"
#include "support/wait_for.h"

namespace net::testing {

struct PostedEvent {
  std::uint32_t type = 0;
  std::uint8_t flags = 0;
  std::uint16_t team = 0;
  std::vector<std::uint8_t> payload;
};

// The match as the roles see it: plain fields, and a record of what they changed.
class FakeMatch : public NetContext {
 public:
  static constexpr std::int32_t kPeriodTime = 20 * 60 * 65536;

  void SetVariable(std::uint32_t id, std::int32_t value) override { ints[id] = value; }
  std::string TextVariable(std::uint32_t id) override { return texts.count(id) ? texts[id] : std::string(); }
  std::int32_t IntVariable(std::uint32_t id) override { return ints.count(id) ? ints[id] : 0; }
  std::int32_t StartupOption(std::uint16_t row) override { return options.count(row) ? options[row] : 0; }
  input::ControllerManager* Controllers() override { return manager; }
  core::GameSetup* Setup() override { return setup; }
  std::uint32_t CurrentMode() override { return mode; }
  std::uint32_t RequestedMode() override { return requested; }
  void SetMode(std::uint32_t m) override { mode = requested = m; }
  void PostEvent(const NetPostedEvent& e) override {
    events.push_back({e.type, e.flags, e.team, {e.payload.begin(), e.payload.end()}});
    // The scheduler's listener: the start of the match switches to the live game.
    if (e.type == core::kEvtLocalMatchStarts) SetMode(0x01);
  }
  std::uint32_t Goals(int which) override { return goals[which]; }
  void SetGoalsLow7(int which, std::uint8_t value) override { goals[which] = (goals[which] & ~0x7Fu) | (value & 0x7F); }
  std::size_t PackGameTables(std::span<std::uint8_t> out) override {
    if (tables.size() > out.size()) return 0;
    std::copy(tables.begin(), tables.end(), out.begin());
    return tables.size();
  }
  std::size_t UnpackGameTables(std::span<const std::uint8_t> blob) override {
    // The league refuses a blob that is not whole records of 4 bytes.
    if (blob.empty() || blob.size() % 4 != 0) return 0;
    tables.assign(blob.begin(), blob.end());
    return blob.size();
  }
  ReplayPort* Replay() override { return &replay; }
  bool HasMatch() override { return true; }
  std::uint8_t Phase() override { return phase; }
  void SetPhase(std::uint8_t p) override { phase = p; }
  std::uint8_t PauseController() override { return pause_controller; }
  void SetPauseController(std::uint8_t c) override { pause_controller = c; }
  std::int8_t Manpower() override { return manpower; }
  void SetManpower(std::int8_t m) override { manpower = m; }
  std::int16_t PeriodNumber() override { return period; }
  void SetPeriodNumber(std::int16_t p) override { period = p; }
  std::int32_t PowerPlayTimeLeft() override { return power_play; }
  void SetPowerPlayTimeLeft(std::int32_t left) override { power_play = left; }
  std::int32_t PeriodClock() override { return clock; }
  void SetPeriodClock(std::int32_t value) override { clock = value; }
  std::int32_t PeriodTime() override { return kPeriodTime; }
  std::int32_t OnIceCount(int side) override { return on_ice[side]; }
  bool AttachController(int side, std::uint32_t controller, std::uint32_t slot, std::uint8_t tag) override {
    team_calls.push_back("attach " + std::to_string(side) + " " + std::to_string(controller) + " " +
                         std::to_string(slot) + " " + std::to_string(tag));
    return true;
  }
  void PruneControllers(int side) override { team_calls.push_back("prune " + std::to_string(side)); }
  bool ApplyLineCommand(std::uint32_t, const NetLineCommand& command) override {
    lines.push_back(command);
    return true;
  }
  void LineChangeFatigueBlock(int side, std::array<std::uint16_t, 12>& out) override {
    for (int i = 0; i < 12; ++i) out[i] = static_cast<std::uint16_t>(100 * side + i + 1);
  }
  bool ClosePauseMenuNow() override {
    const bool was_open = mode == 0x08;
    if (was_open) SetMode(0x01);
    return was_open;
  }
  void ClearOverlays() override { ++overlays_cleared; }
  void ShowNotice(NetNotice notice, const std::string& names) override { notices.push_back({notice, names}); }

  bool Posted(std::uint32_t type) const {
    for (const PostedEvent& e : events) {
      if (e.type == type) return true;
    }
    return false;
  }

  std::map<std::uint32_t, std::int32_t> ints;
  std::map<std::uint32_t, std::string> texts;
  std::map<std::uint16_t, std::int32_t> options;
  core::GameSetup* setup = nullptr;
  input::ControllerManager* manager = nullptr;
  std::uint32_t mode = 0x80;
  std::uint32_t requested = 0x80;
  std::vector<PostedEvent> events;
  std::uint8_t phase = 1;
  std::uint8_t pause_controller = 255;
  std::int8_t manpower = 0;
  std::int16_t period = 1;
  std::int32_t power_play = 0;
  std::int32_t clock = kPeriodTime;
  std::uint32_t goals[2] = {};
  std::vector<std::uint8_t> tables;
  present::ReplayManager replay;  // Init()ed by the machine: its ring holds the frames
  std::int32_t on_ice[2] = {6, 6};
  std::vector<std::string> team_calls;
  std::vector<NetLineCommand> lines;
  int overlays_cleared = 0;
  std::vector<std::pair<NetNotice, std::string>> notices;
};

struct Machine {
  explicit Machine(int nettype) : manager(joysticks) {
    manager.SetGameSetup(&setup);
    match.setup = &setup;
    match.manager = &manager;
    match.options[core::kOptNetType] = nettype;
    match.options[core::kOptProtocol] = 1;
    match.replay.Init(nullptr);
    game = std::make_unique<NetGame>(&match);
  }
  ~Machine() { game.reset(); }
  // Enables local player slot (0-4) on a device with a name.
  void Local(std::uint32_t slot, std::int32_t device, const std::string& name) {
    match.ints[NetContext::kLocalSlotEnabled + slot] = 1;
    match.ints[NetContext::kLocalSlotDevice + slot] = device;
    match.texts[NetContext::kLocalSlotName + slot] = name;
  }
  NetServer* server() { return dynamic_cast<NetServer*>(game->role_object()); }
  NetClient* client() { return dynamic_cast<NetClient*>(game->role_object()); }
  input::RemoteController& remote(std::uint32_t number) { return *manager.Remote(number - kFirstRemote); }
  std::uint8_t side_of(std::uint32_t number) { return setup.controller_slots[number - kFirstRemote].team_side; }
  void Tick() { game->NetworkTask(); }

  core::GameSetup setup;
  input::testing::FakeJoystickService joysticks;
  input::ControllerManager manager;
  FakeMatch match;
  std::unique_ptr<NetGame> game;
};

// The transports the roles are tested over.
struct MemoryTransport {
  static constexpr bool kMemory = true;
  platform::MemoryNet net;
  TransportFactory Factory() {
    return [this] { return net.CreateLink(); };
  }
};
struct EnetTransport {
  static constexpr bool kMemory = false;
  TransportFactory Factory() {
    return [] { return platform::CreateEnetLink(); };
  }
};

// Installs a transport, loopback options with ports of the system's choosing and the
// two roles for its life, then puts back what it found.
class ScopedRoles {
 public:
  explicit ScopedRoles(TransportFactory factory) {
    previous_factory_ = SetTransportFactory(std::move(factory));
    LinkOptions options;
    options.bind_host = platform::kLoopbackHost;
    options.game_port = 0;
    options.finder_port = 0;
    previous_options_ = SetDefaultLinkOptions(options);
    previous_roles_ = SetRoleFactory(&MakeNetRole);
  }
  ~ScopedRoles() {
    SetRoleFactory(std::move(previous_roles_));
    SetDefaultLinkOptions(previous_options_);
    SetTransportFactory(std::move(previous_factory_));
  }
  ScopedRoles(const ScopedRoles&) = delete;
  ScopedRoles& operator=(const ScopedRoles&) = delete;

 private:
  TransportFactory previous_factory_;
  LinkOptions previous_options_;
  RoleFactory previous_roles_;
};

// The machines of one match, ticked together.
class MachineTable {
 public:
  Machine& Server(std::int32_t capacity) {
    machines_.push_back(std::make_unique<Machine>(1));
    Machine& m = *machines_.back();
    m.match.options[core::kOptRemotePlayers] = capacity;
    return m;
  }
  Machine& Client() {
    machines_.push_back(std::make_unique<Machine>(2));
    return *machines_.back();
  }
  void TickAll() {
    for (auto& m : machines_) m->Tick();
  }
  // Ticks every machine until done holds; false when the hang guard ran out.
  template <class Done>
  bool RunUntil(Done done) {
    return support::WaitFor([&] {
      TickAll();
      return done();
    });
  }
  // The lobby's join: the client looks for the server at its finder address, joins
  // the session found, and waits for the answer (accepted or refused).
  bool Join(Machine& server, Machine& client) {
    client.match.texts[NetFrontEnd::kAddress] =
        "127.0.0.1:" + std::to_string(server.server()->link().FinderAddress().port);
    if (client.game->role() != 2) client.game->Start();
    bool found = RunUntil([&] {
      client.game->Command(13, NetCommandArg::Value(1));
      return client.game->SessionCount(nullptr) > 0;
    });
    if (!found) return false;
    auto* session = static_cast<SessionEntry*>(client.game->sessions().First());
    client.game->Command(0, NetCommandArg::Session(session));
    return RunUntil(
        [&] { return client.match.IntVariable(NetContext::kJoinAccepted) == 1 || client.game->role() != 2; });
  }

  // Clients first, then the server: each network game puts back the role source it found.
  void ClearMachines() {
    while (!machines_.empty()) machines_.pop_back();
  }

 protected:
  std::vector<std::unique_ptr<Machine>> machines_;
};

}  // namespace net::testing
