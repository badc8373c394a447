// The network game object with recording roles, and the role base over MemoryNet.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/game_setup.h"
#include "core/startup_options.h"
#include "input/controller_manager.h"
#include "net/net_game.h"
#include "platform/log.h"
#include "support/core_scheduler.h"
#include "support/fake_joystick_service.h"
#include "support/wait_for.h"

namespace net {
namespace {

// Shared by both fixtures through TestHostName, and no TearDown resets it. A test that changes it
// must put "rinkside" back itself, because the chat tests expect that prefix.
std::string g_host_name = "rinkside";
// Reads the global on each call, so a test can change the name after SetUp has installed this
// function.
std::string TestHostName() { return g_host_name; }

// Records every call the network game makes on its role.
class RecordingRole : public NetRole {
 public:
  // The log belongs to the fixture, not to the role, so it must outlive the roles that write into
  // it.
  explicit RecordingRole(std::vector<std::string>* calls) : calls_(calls) {}
  void Disconnect() override { calls_->push_back("Disconnect"); }
  void Tick() override { calls_->push_back("Tick"); }
  std::int32_t SendMessage(std::int32_t code) override {
    calls_->push_back("SendMessage " + std::to_string(code));
    return 0;
  }
  std::int32_t ChooseSide(std::uint32_t value) override {
    calls_->push_back("ChooseSide " + std::to_string(value));
    return 0;
  }
  // Returns 0 without a log entry, so a system message would not show up in calls_.
  std::int32_t OnSystemMessage(const void*, std::uint32_t) override { return 0; }
  std::int32_t Host(std::uint8_t protocol, std::string_view name) override {
    calls_->push_back("Host " + std::to_string(protocol) + " " + std::string(name));
    return host_result;
  }
  std::int32_t StartGame() override {
    calls_->push_back("StartGame");
    return 0;
  }
  std::int32_t Forward(std::int32_t code, const NetCommandArg&) override {
    calls_->push_back("Forward " + std::to_string(code));
    return 0;
  }
  // Logs the local player count but not the session entry, so a row expecting "Join 2" proves the
  // count and says nothing about which session was passed.
  std::int32_t Join(SessionEntry*, std::int32_t local_players) override {
    calls_->push_back("Join " + std::to_string(local_players));
    return 0;
  }
  std::int32_t ConnectProvider(std::uint8_t provider) override {
    calls_->push_back("ConnectProvider " + std::to_string(provider));
    return 0;
  }
  std::int32_t Init() override {
    calls_->push_back("Init");
    return 0;
  }
  // Set by the fixture's role factory when the role is made, which lets a test choose how Host
  // will end before the game calls it.
  std::int32_t host_result = 0;

 private:
  std::vector<std::string>* calls_;
};

// Stands in for the front end: it hands out the fixture's manager and setup, which it does not
// own, and keeps the variables the game sets.
class FakeFrontEnd : public NetContext {
 public:
  input::ControllerManager* Controllers() override { return manager; }
  core::GameSetup* Setup() override { return setup; }
  input::ControllerManager* manager = nullptr;
  core::GameSetup* setup = nullptr;
  // Appends rather than overwrites, so a test can check the order of the writes as well as their
  // values.
  void SetVariable(std::uint32_t id, std::int32_t value) override { set.push_back({id, value}); }
  // The name given here for kSessionName is what the server is expected to host under, as in "Host
  // 1 Friday Rink".
  std::string TextVariable(std::uint32_t id) override { return id == kSessionName ? "Friday Rink" : ""; }
  std::vector<std::pair<std::uint32_t, std::int32_t>> set;
};

// The game works on process-wide state: the scheduler, the setup and manager pointers, the startup
// options, the role factory and the host name source. SetUp replaces or saves each of these and
// TearDown puts them back, so that one test cannot change the outcome of the next.
class NetGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    support::StartCoreScheduler();
    previous_setup_ = core::g_GameSetup;
    core::g_GameSetup = &setup_;
    previous_manager_ = input::g_ControllerManager;
    manager_ = std::make_unique<input::ControllerManager>(joysticks_);
    input::g_ControllerManager = manager_.get();
    // These four options are the ones the tests below write. A test that sets another one must add
    // it here, or its value stays behind for later tests.
    for (std::uint16_t row : {core::kOptNetType, core::kOptProtocol, core::kOptRemotePlayers, core::kOptLocalPlayers}) {
      saved_options_.push_back({row, core::GetStartupOption(0, row)});
    }
    // The lambda uses this fixture, so TearDown has to take it out again before the fixture is
    // destroyed.
    previous_factory_ = SetRoleFactory([this](core::NetRole role) {
      auto made = std::make_unique<RecordingRole>(&calls_);
      // Copied at creation: changing host_result_ after Start has no effect on a role that already
      // exists.
      made->host_result = host_result_;
      calls_.push_back(role == core::NetRole::kServer ? "new server" : "new client");
      return made;
    });
    previous_host_ = SetHostNameSource(TestHostName);
    // The pointers are filled in before the game is built, so the context is complete from the
    // game's first use of it.
    front_end_.manager = manager_.get();
    front_end_.setup = &setup_;
    game_ = std::make_unique<NetGame>(&front_end_);
  }
  void TearDown() override {
    // The game goes first, while the manager, the setup, the scheduler and the call log that it
    // and its role work with are all still there.
    game_.reset();
    SetHostNameSource(previous_host_);
    SetRoleFactory(std::move(previous_factory_));
    for (auto [row, value] : saved_options_) core::SetStartupOption(0, row, value);
    // The global pointer is restored before the manager is destroyed, so it never points at a dead
    // object.
    input::g_ControllerManager = previous_manager_;
    manager_.reset();
    core::g_GameSetup = previous_setup_;
    support::StopCoreScheduler();
  }
  // Type 1 starts a server, 2 a client and 0 no network game. The result of Start is dropped here,
  // so a test that needs it sets the option and calls Start directly.
  void StartAs(int nettype) {
    core::SetStartupOption(0, core::kOptNetType, nettype);
    game_->Start();
  }

  core::GameSetup setup_;
  core::GameSetup* previous_setup_ = nullptr;
  input::testing::FakeJoystickService joysticks_;
  std::unique_ptr<input::ControllerManager> manager_;
  input::ControllerManager* previous_manager_ = nullptr;
  std::vector<std::pair<std::uint16_t, std::int32_t>> saved_options_;
  RoleFactory previous_factory_;
  HostNameSource previous_host_ = nullptr;
  std::vector<std::string> calls_;
  std::int32_t host_result_ = 0;
  FakeFrontEnd front_end_;
  // Declared last and therefore destroyed first if TearDown has not already reset it, ahead of the
  // log and the context it uses.
  std::unique_ptr<NetGame> game_;
};

TEST_F(NetGameTest, NettypeZeroCreatesNothingAndCommandsDoNothing) {
  StartAs(0);
  EXPECT_EQ(game_->role(), 0);
  EXPECT_EQ(game_->role_object(), nullptr);
  EXPECT_EQ(game_->task(), nullptr);
  EXPECT_EQ(core::CurrentNetRole(), core::NetRole::kNone);
  SessionEntry entry;
  // The range covers the lowest and highest codes of the command table further down. With three
  // argument kinds each, that makes 35 * 3 = 105 calls, and each must return 0 without a role
  // being made.
  for (std::int32_t code = 0; code <= 34; ++code) {
    EXPECT_EQ(game_->Command(code, NetCommandArg::None()), 0);
    EXPECT_EQ(game_->Command(code, NetCommandArg::Value(1)), 0);
    EXPECT_EQ(game_->Command(code, NetCommandArg::Session(&entry)), 0);
  }
  EXPECT_TRUE(calls_.empty());
}

TEST_F(NetGameTest, StartSavesTheRulesAndAirStopRestoresThemAndCapsTheCapacity) {
  // More than the game allows: the 50 asked for must come out as a remote capacity of 10.
  core::SetStartupOption(0, core::kOptRemotePlayers, 50);
  core::SetStartupOption(0, core::kOptProtocol, 1);
  std::uint8_t before[core::kRulesBlockSize];
  // Taken before Start, as the reference for what Stop has to bring back.
  core::PackRulesBlock(setup_, before);
  setup_.air = 1;
  StartAs(1);
  EXPECT_EQ(game_->role(), 1);
  EXPECT_EQ(core::CurrentNetRole(), core::NetRole::kServer);
  EXPECT_EQ(manager_->remote_capacity(), 10u);
  EXPECT_EQ(calls_, (std::vector<std::string>{"new server", "Host 1 Friday Rink"}));

  std::uint8_t changed[core::kRulesBlockSize];
  // Flipping the lowest bit makes each byte differ from its saved value (4 becomes 5, 5 becomes
  // 4), so a restore that missed one byte would fail the comparison below.
  for (std::size_t i = 0; i < sizeof changed; ++i) changed[i] = static_cast<std::uint8_t>(before[i] ^ 1);
  core::UnpackRulesBlock(changed, setup_);
  setup_.air = 0;
  game_->Stop();
  std::uint8_t after[core::kRulesBlockSize];
  core::PackRulesBlock(setup_, after);
  EXPECT_EQ(std::vector<std::uint8_t>(after, after + 17), std::vector<std::uint8_t>(before, before + 17));
  EXPECT_EQ(setup_.air, 1);
  // Stop leaves the role at 3, not 0. A second Stop keeps it there, and starting with type 0 is
  // what brings it back to 0.
  EXPECT_EQ(game_->role(), 3);
  EXPECT_EQ(game_->role_object(), nullptr);
  EXPECT_EQ(game_->task(), nullptr);
  game_->Stop();  // again: harmless
  EXPECT_EQ(game_->role(), 3);

  StartAs(0);  // back to no network game
  EXPECT_EQ(game_->role(), 0);
}

TEST_F(NetGameTest, HostingFailureIsReported) {
  // Has to come before Start, since the factory copies the value into the role it makes.
  host_result_ = -1;
  core::SetStartupOption(0, core::kOptNetType, 1);
  EXPECT_EQ(game_->Start(), 1);
  EXPECT_NE(game_->role_object(), nullptr);  // removed by Stop
  game_->Stop();
  // Drops the recording factory for the rest of this test. TearDown still restores the one saved
  // in SetUp.
  SetRoleFactory(nullptr);
  // Capturing begins after the first failed Start, so the two lines counted at the end come from
  // the two starts without a factory: the server start, which returns 1, and the client start,
  // which returns 0.
  platform::LogCapture log;
  EXPECT_EQ(game_->Start(), 1);  // no server role built in: hosting fails
  EXPECT_EQ(game_->role(), 0);
  core::SetStartupOption(0, core::kOptNetType, 2);
  EXPECT_EQ(game_->Start(), 0);
  EXPECT_EQ(game_->role(), 0);
  EXPECT_EQ(log.CountContaining("no "), 2);
}

TEST_F(NetGameTest, TheNetworkTaskRunsInRenderWithItsRolesPriority) {
  struct Row {
    int nettype;
    std::int8_t priority;
  };
  // The server's task is expected at priority 106 and the client's at 120; list, mask and name are
  // the same for both.
  for (Row row : {Row{1, 106}, Row{2, 120}}) {
    StartAs(row.nettype);
    ASSERT_NE(game_->task(), nullptr);
    EXPECT_EQ(game_->task()->list, core::kTaskRender);
    EXPECT_EQ(game_->task()->mode_mask, 0x1FFu);
    EXPECT_EQ(game_->task()->priority, row.priority);
    EXPECT_STREQ(game_->task()->name, "Network");
    game_->Stop();
  }
}

TEST_F(NetGameTest, CommandsReachTheRoleTheyBelongTo) {
  SessionEntry entry;
  // The nine bytes not given are zero. The third byte, 3, is the one looked for at the end of the
  // test.
  const std::uint8_t request[12] = {1, 2, 3};
  core::GameEvent event;
  struct Row {
    std::int32_t code;
    int nettype;
    NetCommandArg argument;
    std::vector<std::string> calls;  // besides Tick
  };
  // This is where the 2 in the expected "Join 2" comes from.
  core::SetStartupOption(0, core::kOptLocalPlayers, 2);
  // Each row names a code, the role it is sent to, the argument and the exact calls expected. An
  // empty list means the command must be dropped because of the wrong role, a wrong argument kind,
  // a null pointer or a value out of range. The side value is passed on whole: 0x0A0002 is 10 *
  // 65536 + 2 = 655362.
  const std::vector<Row> rows = {
      {0, 2, NetCommandArg::Session(&entry), {"Join 2"}},
      {0, 2, NetCommandArg::Session(nullptr), {}},
      {0, 1, NetCommandArg::Session(&entry), {}},  // not on a server
      {0, 2, NetCommandArg::Value(1), {}},         // wrong kind
      {3, 1, NetCommandArg::Value(0x0A0002), {"ChooseSide 655362"}},
      {8, 1, NetCommandArg::None(), {"StartGame"}},
      {8, 2, NetCommandArg::None(), {}},
      {9, 2, NetCommandArg::None(), {"SendMessage 9"}},
      {9, 1, NetCommandArg::None(), {}},
      {13, 2, NetCommandArg::Value(1), {"ConnectProvider 1"}},
      {13, 2, NetCommandArg::Value(2), {}},
      {13, 1, NetCommandArg::Value(0), {}},
      {14, 1, NetCommandArg::Value('K'), {"SendMessage 14"}},
      {14, 2, NetCommandArg::Value('J'), {}},
      {17, 2, NetCommandArg::None(), {"SendMessage 17"}},
      {25, 1, NetCommandArg::None(), {"SendMessage 25"}},
      {26, 2, NetCommandArg::None(), {"SendMessage 26"}},
      {28, 1, NetCommandArg::None(), {"SendMessage 28"}},
      {29, 2, NetCommandArg::None(), {"SendMessage 29"}},
      {34, 2, NetCommandArg::Value(0), {"SendMessage 34"}},
      {19, 1, NetCommandArg::Event(&event), {"Forward 19"}},
      {20, 1, NetCommandArg::Event(&event), {"Forward 20"}},
      {32, 1, NetCommandArg::Event(&event), {"Forward 32"}},
      {32, 1, NetCommandArg::Event(nullptr), {}},
      {32, 2, NetCommandArg::Event(&event), {}},
      {21, 1, NetCommandArg::Side(1), {"Forward 21"}},
      {21, 1, NetCommandArg::Value(1), {}},  // wrong kind
      {31, 1, NetCommandArg::Commentary(request), {"SendMessage 31"}},
      {31, 2, NetCommandArg::Commentary(request), {}},
      {11, 2, NetCommandArg::None(), {}},
      {12, 1, NetCommandArg::None(), {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("code " + std::to_string(row.code) + " on role " + std::to_string(row.nettype));
    StartAs(row.nettype);
    // Removes what starting logged, such as "new server" and "Host ...", so that only the calls
    // made by the command are compared.
    calls_.clear();
    game_->Command(row.code, row.argument);
    EXPECT_EQ(calls_, row.calls);
    game_->Stop();
  }
  StartAs(2);
  // The table shows that this command makes no role call on a client; its effect is the error code
  // it returns.
  EXPECT_EQ(game_->Command(11, NetCommandArg::None()), kNetUnsupportedProvider);
  StartAs(1);
  game_->Command(14, NetCommandArg::Value('K'));
  // The recording role's SendMessage merely logs, so the letter can only have been stored by the
  // game itself. The commentary bytes below are kept by the game in the same way.
  EXPECT_EQ(game_->role_object()->state_letter, 'K');
  game_->Command(31, NetCommandArg::Commentary(request));
  EXPECT_EQ(game_->commentary[2], 3);
}

TEST_F(NetGameTest, Command9MarksLocalRemotesReady) {
  StartAs(2);
  // The last argument tells a local remote (1) from one that belongs to another machine (0).
  std::uint32_t local = manager_->AllocRemote(2, 0, 1);
  std::uint32_t remote = manager_->AllocRemote(3, 0, 0);
  game_->Command(9, NetCommandArg::None());
  // Remote numbers start at 9 while Remote() takes an index from 0, hence the subtraction. Bit 4
  // is the ready mark, and the second remote must not get it.
  EXPECT_NE(manager_->Remote(local - 9)->binding_flags & 4, 0u);
  EXPECT_EQ(manager_->Remote(remote - 9)->binding_flags & 4, 0u);
}

TEST_F(NetGameTest, LeavingShowsScreenTwoAndStopsThatFrame) {
  StartAs(2);
  // SetRole only notes the change and remembers the old role. The leaving itself happens in the
  // next NetworkTask call, which sets both variables in this order and then ends up as Stop does:
  // role 3, no role object and no task.
  game_->SetRole(4);
  EXPECT_EQ(game_->previous_role(), 2);
  game_->NetworkTask();
  EXPECT_EQ(front_end_.set, (std::vector<std::pair<std::uint32_t, std::int32_t>>{{25084, 2}, {25085, 1}}));
  EXPECT_EQ(game_->role(), 3);
  EXPECT_EQ(game_->role_object(), nullptr);
  EXPECT_EQ(game_->task(), nullptr);
}

TEST_F(NetGameTest, ChatLinesRotateAndCarryTheirSender) {
  StartAs(2);
  game_->AddChatLine("one", 1);
  game_->AddChatLine("two", 2);
  game_->AddChatLine("three", 3);
  // Chat is text, never a format string: the percent signs must come out as typed. As the fourth
  // line it also pushes out "one", since three lines are kept, with the oldest at index 0.
  game_->AddChatLine("%s%n%r", 4);
  EXPECT_STREQ(game_->chat_line(0).text, "two");
  EXPECT_STREQ(game_->chat_line(1).text, "three");
  EXPECT_STREQ(game_->chat_line(2).text, "%s%n%r");
  EXPECT_EQ(game_->chat_line(0).sender, 2);
  EXPECT_EQ(game_->chat_line(2).sender, 4);

  // A shown line holds 59 characters and the rest is cut.
  game_->AddChatLine(std::string(100, 'x'), 5);
  EXPECT_EQ(std::string(game_->chat_line(2).text), std::string(59, 'x'));
  // The line shown blanks control characters and DEL; the wire keeps them.
  game_->AddChatLine("bell\a here", 5);
  // Two spaces: the first replaces the bell character, the second was typed.
  EXPECT_STREQ(game_->chat_line(2).text, "bell  here");
  game_->AddChatLine("rub\x7fout", 5);
  EXPECT_STREQ(game_->chat_line(2).text, "rub out");

  // A line typed here: the player name, or the first bound local remote's name.
  game_->AddChatLine("%s%n%r", -1);
  EXPECT_STREQ(game_->chat_line(2).text, "rinkside: %s%n%r");
  EXPECT_EQ(game_->chat_line(2).sender, -1);
  std::uint32_t number = manager_->AllocRemote(2, 0, 1);
  // Four bytes, so that the terminating NUL is copied along with the three letters.
  std::memcpy(manager_->Remote(number - 9)->name, "KP1", 4);
  game_->AddChatLine("go", -1);
  EXPECT_STREQ(game_->chat_line(2).text, "KP1: go");
}

// The role base over MemoryNet: a server and a client role joined in one process.
class NetRoleTest : public ::testing::Test {
 protected:
  // Fills in the role's pure virtual methods with stubs, so that what runs in these tests is the
  // base class's own sending, receiving and decoding.
  struct PlainRole : NetRole {
    void Disconnect() override {}
    void Tick() override {}
    std::int32_t SendMessage(std::int32_t) override { return 0; }
    std::int32_t ChooseSide(std::uint32_t) override { return 0; }
    std::int32_t OnSystemMessage(const void*, std::uint32_t) override { return 0; }
  };
  void SetUp() override {
    // Links for both roles come from the same MemoryNet, which is how server and client can find
    // each other within one process.
    previous_factory_ = SetTransportFactory([this] { return memory_.CreateLink(); });
    LinkOptions options;
    options.bind_host = platform::kLoopbackHost;
    // No fixed port is asked for; Join reads the one in use from the server's GameAddress().
    options.game_port = 0;
    options.finder_port = 0;
    previous_options_ = SetDefaultLinkOptions(options);
    previous_host_ = SetHostNameSource(TestHostName);
  }
  void TearDown() override {
    SetHostNameSource(previous_host_);
    SetDefaultLinkOptions(previous_options_);
    SetTransportFactory(std::move(previous_factory_));
  }
  // Joins a client role to a server role.
  void Join(PlainRole& server, PlainRole& client) {
    server.Init();
    client.Init();
    ASSERT_EQ(server.link().Connect(1, nullptr, nullptr), kDpOk);
    ASSERT_EQ(server.link().Host("Rink", nullptr, 4, kSessionClientServer), kDpOk);
    ASSERT_EQ(client.link().Connect(1, nullptr, nullptr), kDpOk);
    SessionEntry entry;
    entry.host = platform::kLoopbackHost;
    entry.port = server.link().GameAddress().port;
    // Starts as "still connecting", the one value that keeps the loop below going. Any other
    // result, good or bad, ends the wait and is then checked.
    std::int32_t result = kDpErrConnecting;
    ASSERT_TRUE(support::WaitFor([&] {
      // Both roles run on this thread, so the server has to be serviced between attempts for the
      // client's join to be answered.
      DrainSystem(server);
      result = client.link().Join(&entry, "Alpha", "");
      return result != kDpErrConnecting;
    }));
    ASSERT_EQ(result, kDpOk);
  }
  // Receives on the role until a game message arrives; its sender, or 0.
  std::uint32_t NextGameMessage(PlainRole& role) {
    // Sender 0 marks a system message, which is skipped. That also leaves 0 free to mean that
    // nothing arrived in time.
    std::uint32_t from = 0, to = 0;
    bool got = support::WaitFor([&] {
      role.link().Tick();
      while (role.ReceiveNext(&from, &to) == kDpOk) {
        if (from != 0) return true;
      }
      return false;
    });
    return got ? from : 0;
  }
  // Discards whatever is queued, game messages included, so it suits the joining phase and not a
  // test that is waiting for a message.
  void DrainSystem(PlainRole& role) {
    std::uint32_t from = 0, to = 0;
    role.link().Tick();
    while (role.ReceiveNext(&from, &to) == kDpOk) {
    }
  }

  platform::MemoryNet memory_;
  TransportFactory previous_factory_;
  LinkOptions previous_options_;
  HostNameSource previous_host_ = nullptr;
};

TEST_F(NetRoleTest, SendChatReachesTheOtherSideAsAPlainChatMessage) {
  PlainRole server, client;
  Join(server, client);
  // The prefix counts towards the limit: "rinkside: " takes 10 characters, which leaves 69 of the
  // 100 for the text and makes 79 in all.
  ASSERT_EQ(client.SendChat(ChatRecord{-1, std::string(100, 'z')}, 1), kDpOk);
  ASSERT_EQ(NextGameMessage(server), 2u);
  ASSERT_EQ(server.DecodeReceived(2, NetDirection::kUp).status, DecodeStatus::kAccepted);
  EXPECT_EQ(server.received().type, NetMessageType::kChat);
  EXPECT_EQ(server.received().sender, -1);
  EXPECT_EQ(server.received().text, "rinkside: " + std::string(69, 'z'));  // cut at 79

  // A line with a sender of its own is being relayed, so it gets no name prefix and its "%s" stays
  // as it is. The client sees it come from player 1, the server.
  ASSERT_EQ(server.SendChat(ChatRecord{2, "relayed %s"}, 0), kDpOk);
  ASSERT_EQ(NextGameMessage(client), 1u);
  ASSERT_EQ(client.DecodeReceived(1, NetDirection::kDown).status, DecodeStatus::kAccepted);
  EXPECT_EQ(client.received().sender, 2);
  EXPECT_EQ(client.received().text, "relayed %s");
}

TEST_F(NetRoleTest, MalformedMessagesOnTheRealPathAreRefusedAndTheNextOneIsHandled) {
  PlainRole server, client;
  Join(server, client);
  // In order: remote 8 is too low, 11 entries are too many, the text has no NUL, three remotes are
  // announced but one is present, remote 19 is too high, and device 9 does not exist.
  const std::vector<std::vector<std::uint8_t>> bad = {
      {3, 8, 0}, {16, 11}, {30, 0, 0, 0, 0, 'a'}, {9, 3, 9}, {17, 19}, {0, 1, 9, 'a', 'b', 'c'}};
  platform::LogCapture log;
  for (const auto& bytes : bad) {
    ASSERT_EQ(client.link().Send(bytes.data(), bytes.size(), 1, kSendGuaranteed), kDpOk);
  }
  std::uint8_t good[] = {29};
  client.link().Send(good, 1, 1, kSendGuaranteed);
  // Guaranteed messages arrive in the order sent, so the six refusals come first and the good
  // message must still be handled after them.
  for (std::size_t i = 0; i < bad.size(); ++i) {
    ASSERT_EQ(NextGameMessage(server), 2u);
    EXPECT_EQ(server.DecodeReceived(2, NetDirection::kUp).status, DecodeStatus::kMalformed);
  }
  ASSERT_EQ(NextGameMessage(server), 2u);
  EXPECT_EQ(server.DecodeReceived(2, NetDirection::kUp).status, DecodeStatus::kAccepted);
  EXPECT_EQ(server.received().type, NetMessageType::kResume);
  EXPECT_EQ(server.rejected_count(), bad.size());
  // Two refusals share a reason ("remote number out of range"): logged once.
  EXPECT_EQ(log.CountContaining("is refused"), int(bad.size()) - 1);
}

TEST_F(NetRoleTest, ThePlayerNameIsTheHostNameMadeSafe) {
  struct Row {
    std::string host;
    std::string name;
  };
  // An empty name stays empty, a long one is cut to 63 characters, and control characters, DEL and
  // bytes above ASCII each become a question mark.
  for (const Row& row : {Row{"", ""}, Row{std::string(100, 'h'), std::string(63, 'h')},
                         Row{"ice\x01rink\x7f\xc3", "ice?rink??"}}) {
    g_host_name = row.host;
    PlainRole role;
    EXPECT_EQ(role.player_name(), row.name);
  }
  // TearDown does not do this, and the chat tests depend on the usual name.
  g_host_name = "rinkside";
}

}  // namespace
}  // namespace net
