// The network screens' handlers over the network game with recording roles: what each
// item sends to the network, what it shows, and what from the network it refuses to
// obey.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/game_setup.h"
#include "core/startup_options.h"
#include "frontend/fe_network.h"
#include "frontend_fixture.h"
#include "input/controller.h"
#include "input/controller_manager.h"
#include "input/remote_controller.h"
#include "net/net_game.h"
#include "net/net_lists.h"
#include "net/net_role.h"
#include "support/fake_joystick_service.h"
#include "support/scoped_game_setup.h"

namespace frontend_test {
namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::GetText;
using gui::ScreenEngine::SetInt;
using gui::ScreenEngine::SetText;

std::string TestHostName() { return "rinkside"; }

// Records what the network game asks of its role.
class RecordingRole : public net::NetRole {
 public:
  RecordingRole(std::vector<std::string>* calls, std::int32_t host_result) : calls_(calls), host_(host_result) {}
  void Disconnect() override {}
  void Tick() override {}
  std::int32_t SendMessage(std::int32_t code) override {
    calls_->push_back("message " + std::to_string(code));
    return 0;
  }
  std::int32_t ChooseSide(std::uint32_t value) override {
    calls_->push_back("side " + std::to_string(value));
    return 0;
  }
  std::int32_t OnSystemMessage(const void*, std::uint32_t) override { return 0; }
  std::int32_t Host(std::uint8_t protocol, std::string_view name) override {
    calls_->push_back("host " + std::to_string(protocol) + " " + std::string(name));
    return host_;
  }
  std::int32_t StartGame() override {
    calls_->push_back("start");
    return 0;
  }
  std::int32_t Join(net::SessionEntry* session, std::int32_t local_players) override {
    calls_->push_back("join " + session->name + " " + std::to_string(local_players));
    return 0;
  }
  // Looking for sessions also runs on the join screen's timer, so it is not recorded.
  std::int32_t ConnectProvider(std::uint8_t) override { return 0; }
  std::int32_t Init() override { return 0; }

 private:
  std::vector<std::string>* calls_;
  std::int32_t host_;
};

// This machine's controllers and options record, for the network game.
class TestContext : public net::NetContext {
 public:
  input::ControllerManager* Controllers() override { return manager; }
  core::GameSetup* Setup() override { return setup; }
  input::ControllerManager* manager = nullptr;
  core::GameSetup* setup = nullptr;
};

class Network : public FrontEndTest {
 protected:
  void SetUp() override {
    previous_manager_ = input::g_ControllerManager;
    manager_ = std::make_unique<input::ControllerManager>(joysticks_);
    input::g_ControllerManager = manager_.get();
    for (std::uint16_t row : {core::kOptNetType, core::kOptProtocol, core::kOptRemotePlayers, core::kOptLocalPlayers})
      saved_options_.push_back({row, core::GetStartupOption(0, row)});
    previous_factory_ = net::SetRoleFactory(
        [this](core::NetRole) { return std::make_unique<RecordingRole>(&calls, host_result); });
    previous_host_ = net::SetHostNameSource(TestHostName);
    context_.manager = manager_.get();
    context_.setup = &*setup_;
    game_ = std::make_unique<net::NetGame>(&context_);
    net::SetNetGame(game_.get());
    FrontEndTest::SetUp();
    AnswerBoxesFromQueue();
    ASSERT_TRUE(RunUntilShown(73));
    Forward(2);
    ASSERT_TRUE(RunUntilShown(2));
  }
  void TearDown() override {
    Unseat();  // the item table outlives the test: no seat is left taken for the next one
    FrontEndTest::TearDown();
    net::SetNetGame(nullptr);
    game_.reset();
    net::SetHostNameSource(previous_host_);
    net::SetRoleFactory(std::move(previous_factory_));
    for (auto [row, value] : saved_options_) core::SetStartupOption(0, row, value);
    input::g_ControllerManager = previous_manager_;
    manager_.reset();
  }
  // Opens a network screen from the main menu (its enter step runs).
  void Open(std::uint16_t screen) {
    Forward(screen);
    ASSERT_TRUE(RunUntilShown(screen));
  }
  // This machine as a client or a server, its calls so far forgotten.
  void StartAs(int nettype) {
    core::SetStartupOption(0, core::kOptNetType, nettype);
    game_->Start();
    calls.clear();
  }
  // A session found: its name, bound remotes and capacity.
  net::SessionEntry* AddSession(const std::string& name, std::uint32_t players, std::uint32_t capacity) {
    auto* entry = new net::SessionEntry;
    entry->name = name;
    entry->user3 = players;
    entry->user4 = capacity;
    game_->sessions().AddTail(entry);
    return entry;
  }
  // Local slot k takes part with controller `number` and name `name`.
  static void Seat(int k, std::uint32_t number, const char* name) {
    SetInt(static_cast<std::uint16_t>(30310 + k), 1);
    SetInt(static_cast<std::uint16_t>(25029 + k), number);
    SetText(static_cast<std::uint16_t>(30341 + k), name);
  }
  static void Unseat() {
    for (int k = 0; k < 5; ++k) SetInt(static_cast<std::uint16_t>(30310 + k), 0);
  }

  std::vector<std::string> calls;
  std::int32_t host_result = 0;
  support::ScopedGameSetup setup_;
  input::testing::FakeJoystickService joysticks_;
  std::unique_ptr<input::ControllerManager> manager_;
  TestContext context_;
  std::unique_ptr<net::NetGame> game_;

 private:
  input::ControllerManager* previous_manager_ = nullptr;
  std::vector<std::pair<std::uint16_t, std::int32_t>> saved_options_;
  net::RoleFactory previous_factory_;
  net::HostNameSource previous_host_ = nullptr;
};

// The network game reaches the screens through the front end: its return to the main
// menu (role 4) and the address and session name it reads are the item table's.
TEST_F(Network, TheNetworkGameReadsAndWritesTheItemTableWhileTheFrontEndRuns) {
  Open(frontend::kNetJoinScreen);
  SetText(30623, "10.0.0.7:4000");
  EXPECT_EQ(context_.TextVariable(net::NetFrontEnd::kAddress), "10.0.0.7:4000");
  SetInt(30311, 1);
  EXPECT_EQ(context_.IntVariable(net::NetContext::kLocalSlotEnabled + 1), 1);
  EXPECT_EQ(game_->role(), 2);
  game_->SetRole(4);
  game_->NetworkTask();
  EXPECT_EQ(GetInt(frontend::kItemNextScreen), 2);
  // Ids outside the table are neither read nor written.
  context_.SetVariable(0x10000 + 25084, 9);
  EXPECT_EQ(GetInt(frontend::kItemNextScreen), 2);
  EXPECT_EQ(context_.IntVariable(99), 0);
  frontend::StopFrontEnd();
  EXPECT_EQ(context_.TextVariable(net::NetFrontEnd::kAddress), "");
  ASSERT_TRUE(frontend::StartFrontEnd(shell, &canvas));
  manager = frontend::g_FrontEndManager;
}

// One edit pair of each table: a non-zero write clears the display; each zero write
// counts, and the cursor shows on even counts while the field has the focus (the chat
// input only while shorter than 30 characters).
TEST_F(Network, EditFieldsBlinkTheirCursorOnEvenCountsWhileFocused) {
  struct Case {
    std::uint16_t screen, value, focus, source, shown;
    const char* text;
    bool cursor_possible;
  };
  const std::string chat29(29, 'c'), chat30(30, 'c');
  const frontend::FeBlinkCounters& counters = frontend::NetBlinkCounters();
  const Case cases[] = {
      {frontend::kNetJoinScreen, 30317, 30316, 30623, 30318, "10.0.0.7", true},
      {frontend::kNetHostScreen, 30408, 30407, 30401, 30409, "Rink", true},
      {frontend::kNetLobbyScreen, 30603, 30602, 30600, 30601, chat29.c_str(), true},
      {frontend::kNetLobbyScreen, 30603, 30602, 30600, 30601, chat30.c_str(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    if (GetInt(frontend::kItemScreen) != c.screen) Open(c.screen);
    const frontend::FeBlinkCounters before = counters;
    SetText(c.source, c.text);
    SetInt(c.focus, 1);
    SetInt(c.value, 5);
    EXPECT_STREQ(GetText(c.shown), "");
    std::vector<std::string> shown;
    for (int i = 0; i < 4; ++i) {
      SetInt(c.value, 0);
      shown.push_back(GetText(c.shown));
    }
    const std::string plain = c.text, lit = plain + "_";
    // Every other write shows the cursor, when it may show at all (the screen's timer
    // has counted before, so either write may be the first).
    EXPECT_EQ((shown[0] == lit) + (shown[1] == lit), c.cursor_possible ? 1 : 0);
    EXPECT_EQ(shown[0], shown[2]);
    EXPECT_EQ(shown[1], shown[3]);
    for (const std::string& s : shown) EXPECT_TRUE(s == plain || s == lit) << s;
    SetInt(c.focus, 0);
    for (int i = 0; i < 2; ++i) {
      SetInt(c.value, 0);
      EXPECT_EQ(GetText(c.shown), plain);
    }
    // Only the field's own screen's counter moved, once a zero write.
    const std::uint32_t moved[3] = {counters.join - before.join, counters.host - before.host,
                                    counters.chat - before.chat};
    const int own = c.screen == frontend::kNetJoinScreen ? 0 : c.screen == frontend::kNetHostScreen ? 1 : 2;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(moved[k], k == own ? 6u : 0u) << k;
  }
}

// Connection screen: reset, the way chosen (0 or 1 only) and on to the join screen.
TEST_F(Network, TheConnectionScreenChoosesTheWayAndGoesToJoin) {
  Open(frontend::kNetConnectScreen);
  EXPECT_STREQ(GetText(30203), gui::g_LanguageText->GetText(9871864));
  SetInt(30202, 1);
  SetInt(30209, 1);
  SetInt(30204, 1);
  EXPECT_EQ(GetInt(30202), 0);
  EXPECT_EQ(GetInt(30209), 0);
  SetInt(30210, 1);
  EXPECT_EQ(GetInt(30202), 1);
  EXPECT_STREQ(GetText(30203), gui::g_LanguageText->GetText(9916080));
  SetInt(30210, 7);
  EXPECT_EQ(GetInt(30202), 1);
  SetInt(30205, 1);
  EXPECT_EQ(GetInt(frontend::kItemNextScreen), frontend::kNetJoinScreen);
  EXPECT_EQ(GetInt(frontend::kItemForward), 1);
}

// Entering join makes this machine a client looking for sessions the chosen way;
// entering host makes it a server-to-be named after the machine.
TEST_F(Network, JoinAndHostScreensSetTheMachineUp) {
  Open(frontend::kNetConnectScreen);
  SetInt(30210, 1);
  Forward(frontend::kNetJoinScreen);
  ASSERT_TRUE(RunUntilShown(frontend::kNetJoinScreen));
  EXPECT_EQ(game_->role(), 2);
  EXPECT_EQ(GetInt(30303), 1);
  EXPECT_EQ(GetInt(30316), 1);  // the address takes the typing
  EXPECT_STREQ(GetText(30304), gui::g_LanguageText->GetText(9916080));
  EXPECT_STREQ(GetText(30341), input::GetController(0)->name);
  EXPECT_STREQ(GetText(30342), input::GetController(1)->name);
  // The keyboard players are listed (no joysticks here), the first checked.
  EXPECT_EQ(GetInt(25029), 0);
  EXPECT_EQ(GetInt(25030), 1);
  EXPECT_EQ(GetInt(30310), 1);
  Forward(frontend::kNetHostScreen);
  ASSERT_TRUE(RunUntilShown(frontend::kNetHostScreen));
  EXPECT_EQ(game_->role_object(), nullptr);  // the client stopped; Host starts the server
  EXPECT_EQ(core::GetStartupOption(0, core::kOptNetType), 1);
  EXPECT_EQ(core::GetStartupOption(0, core::kOptRemotePlayers), 10);
  EXPECT_EQ(GetInt(30400), 9);
  EXPECT_STREQ(GetText(30401), "rinkside");
  for (std::uint32_t value : {0u, 9u}) {
    SetInt(30400, value);
    EXPECT_EQ(core::GetStartupOption(0, core::kOptRemotePlayers), static_cast<std::int32_t>(value) + 1);
  }
  SetInt(30400, 10);
  EXPECT_EQ(core::GetStartupOption(0, core::kOptRemotePlayers), 10);
  EXPECT_STREQ(GetText(30404), "10");
}

// Join: the messages of the Part's checks, in their order, and a good join.
TEST_F(Network, JoinChecksPlayersSessionAndRoomBeforeJoining) {
  Open(frontend::kNetJoinScreen);
  calls.clear();
  AddSession("Open Rink", 2, 10);
  AddSession("Full Rink", 9, 10);
  SetInt(30303, 0);
  calls.clear();
  core::SetStartupOption(0, core::kOptLocalPlayers, 4);
  struct Case {
    const char* what;
    std::uint32_t chosen;
    int seats;
    std::int32_t device;
    std::uint32_t message;
  };
  const Case cases[] = {
      {"no player checked", 0, 0, 0, 1032},
      // An unplugged controller, or a number outside 0-8, names nobody.
      {"joystick not present", 0, 1, 3, 1032},
      {"number out of range", 0, 1, 40, 1032},
      {"session past the list", 2, 1, 0, 1033},
      {"session full", 1, 2, 0, 1036},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unseat();
    for (int k = 0; k < c.seats; ++k) Seat(k, static_cast<std::uint32_t>(c.device + k), "ABC");
    SetInt(30309, c.chosen);
    Press(30306);
    EXPECT_EQ(boxes, (std::vector<std::string>{Message(c.message)}));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(GetInt(30306), 0);
  }
  EXPECT_EQ(core::GetStartupOption(0, core::kOptLocalPlayers), 2);  // set by the full session's try
  Unseat();
  Seat(0, 1, "JO\x01");
  Seat(1, 7, "XYZ");  // no controller 7 here: left out
  SetInt(30309, 0);
  Press(30306);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(calls, (std::vector<std::string>{"join Open Rink 1"}));
  EXPECT_STREQ(input::GetController(1)->name, "JO ");
  EXPECT_EQ(core::GetStartupOption(0, core::kOptLocalPlayers), 1);
  EXPECT_EQ(core::GetStartupOption(0, core::kOptProtocol), 0);
  EXPECT_EQ(GetInt(frontend::kItemNextScreen), frontend::kNetLobbyScreen);
}

// Host: an empty name, nobody checked, a failed opening, and a session opened.
TEST_F(Network, HostOpensTheSessionOnlyWithANameAndPlayers) {
  Open(frontend::kNetHostScreen);
  Unseat();
  SetText(30401, "");
  Seat(0, 0, "ABC");
  Press(30405);
  EXPECT_EQ(boxes, (std::vector<std::string>{Message(1034)}));
  SetText(30401, "Friday Rink");
  Unseat();
  Press(30405);
  EXPECT_EQ(boxes, (std::vector<std::string>{Message(1032)}));
  EXPECT_TRUE(calls.empty());

  Seat(0, 0, "ABC");
  Seat(1, 1, "DEF");
  SetInt(30400, 0);  // one player from other machines, fewer than the two here
  SetInt(30402, 1);
  host_result = 1;
  Press(30405);
  EXPECT_EQ(calls, (std::vector<std::string>{"host 1 Friday Rink"}));
  EXPECT_EQ(GetInt(30406), 0);
  EXPECT_EQ(core::GetStartupOption(0, core::kOptRemotePlayers), 2);
  EXPECT_EQ(core::GetStartupOption(0, core::kOptLocalPlayers), 2);

  host_result = 0;
  calls.clear();
  Press(30405);
  EXPECT_EQ(calls, (std::vector<std::string>{"host 1 Friday Rink"}));
  EXPECT_EQ(GetInt(30406), 1);
  EXPECT_EQ(game_->role(), 1);
  EXPECT_EQ(GetInt(frontend::kItemNextScreen), frontend::kNetLobbyScreen);
}

// Chat: sent through the network game, the three lines scroll, the input empties; an
// empty input sends nothing; a long input is cut to what a chat line holds.
TEST_F(Network, SendingChatScrollsTheThreeLines) {
  StartAs(1);
  Open(frontend::kNetLobbyScreen);
  for (const char* text : {"one", "two", "three", "four"}) {
    SetText(30600, text);
    SetInt(30604, 1);
    EXPECT_STREQ(GetText(30600), "");
  }
  EXPECT_STREQ(GetText(30617), "two");
  EXPECT_STREQ(GetText(30618), "three");
  EXPECT_STREQ(GetText(30619), "four");
  EXPECT_TRUE(calls.empty());
  SetInt(30604, 1);
  EXPECT_STREQ(GetText(30619), "four");
  SetText(30600, std::string(80, 'x').c_str());
  SetInt(30604, 1);
  EXPECT_EQ(std::string(GetText(30619)), std::string(59, 'x'));
  // Refresh shows the network game's own lines ("name: text").
  SetInt(30613, 1);
  EXPECT_NE(std::string(GetText(30619)).find(std::string(20, 'x')), std::string::npos);
  EXPECT_EQ(GetInt(30606), 1);
}

// The roster over a table of bindings: this machine's keyboard and gamepad players,
// another machine's, an unbound one and an inactive one; the sides give positions.
TEST_F(Network, TheRosterListsEveryNetworkPlayerBySide) {
  Open(frontend::kNetLobbyScreen);
  struct Binding {
    std::uint32_t number, device;
    std::uint8_t local;
    bool active;
    std::uint8_t side;
    const char* name;
  };
  const Binding bindings[] = {
      {9, 0, 1, true, core::kSideAway, "KEY"},   {10, 3, 1, true, core::kSideHome, "PAD"},
      {11, 255, 0, true, core::kSideHome, "OTH"}, {12, 255, 0, false, core::kSideAway, "OFF"},
      {13, 1, 1, true, core::kSideAway, "K2\x07"},
  };
  for (const Binding& b : bindings) {
    manager_->AssignRemote(b.local ? 0 : 5, b.number, b.device, b.local);
    input::RemoteController* remote = manager_->Remote(b.number - 9);
    remote->active = b.active;
    std::memcpy(remote->name, b.name, 3);
    setup_->controller_slots[b.number - 9].team_side = b.side;
  }
  manager_->Remote(5)->active = true;  // unbound, present
  SetInt(30613, 1);
  // This machine's players first, by network number.
  EXPECT_EQ(GetInt(31148), 1);
  EXPECT_EQ(GetInt(31149), 2);
  EXPECT_EQ(GetInt(31150), 5);
  EXPECT_EQ(GetInt(31151), 0);
  const std::uint32_t active[] = {1, 1, 1, 0, 1, 1, 0, 0, 0, 0};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(GetInt(static_cast<std::uint16_t>(31118 + i)), active[i]) << i;
  EXPECT_EQ(GetInt(31138), 0);   // keyboard, this machine
  EXPECT_EQ(GetInt(31139), 11);  // gamepad, this machine
  EXPECT_EQ(GetInt(31140), 22);  // another machine's
  EXPECT_EQ(GetInt(31142), 4);
  EXPECT_EQ(GetInt(31128), 0);   // away from 0
  EXPECT_EQ(GetInt(31132), 1);
  EXPECT_EQ(GetInt(31129), 7);   // home from 7
  EXPECT_EQ(GetInt(31130), 8);
  EXPECT_EQ(GetInt(31133), 6);   // no side
  EXPECT_STREQ(GetText(31108), "KEY");
  EXPECT_STREQ(GetText(31112), "K2 ");
}

// Each side choice sends command 3 with the network number over the choice; the side
// a player already has, or a player this machine lacks, sends nothing.
TEST_F(Network, SideChoicesSendTheirWordOnce) {
  StartAs(2);
  manager_->AssignRemote(0, 10, 0, 1);
  manager_->AssignRemote(0, 12, 3, 1);
  manager_->AssignRemote(4, 9, 255, 0);
  struct Case {
    std::uint16_t item;
    std::uint32_t value;
    std::uint32_t slot;
    std::uint8_t side;
    std::uint32_t position;
    const char* sent;
  };
  const Case cases[] = {
      {31154, 0, 1, core::kSideAway, 0, "side 655360"},
      {31154, 0, 1, core::kSideAway, 0, nullptr},
      {31155, 2, 3, core::kSideHome, 7, "side 786434"},
      {31155, 1, 3, core::kSideNone, 6, "side 786433"},
      {31156, 2, 0, core::kSideNone, 0, nullptr},  // a third player of this machine: none
      {31154, 3, 1, core::kSideAway, 0, nullptr},  // no such choice
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item * 10 + c.value);
    calls.clear();
    SetInt(c.item, c.value);
    EXPECT_EQ(setup_->controller_slots[c.slot].team_side, c.side);
    if (c.sent) {
      EXPECT_EQ(calls, (std::vector<std::string>{c.sent}));
      EXPECT_EQ(GetInt(static_cast<std::uint16_t>(31128 + c.slot)), c.position);
    } else {
      EXPECT_TRUE(calls.empty());
    }
  }
  EXPECT_EQ(setup_->controller_slots[0].team_side, core::kSideNone);
}

// What other machines send is shown cut to its item and clean: a long session name
// with control bytes and counts of 255, a long chat line, a remote's name.
TEST_F(Network, TextFromTheNetworkIsShownCutAndClean) {
  Open(frontend::kNetJoinScreen);
  calls.clear();
  std::string name(200, 'n');
  name[3] = '\n';
  name[4] = 0x1B;
  AddSession(name + "%s%n", 255, 255);
  SetInt(30300, 0);
  const std::string row = GetText(30301);
  EXPECT_LE(row.size(), 51u);
  EXPECT_EQ(row.substr(0, 6), "nnn  n");
  for (char c : row) EXPECT_GE(static_cast<unsigned char>(c), 0x20);
  SetInt(30300, 1);
  EXPECT_STREQ(GetText(30301), "");
  // The counts are clamped before the row and the join check: 10 of 10 is full.
  AddSession("Rink", 255, 255);
  SetInt(30300, 1);
  EXPECT_STREQ(GetText(30301), "Rink  (10/10)");
  Seat(0, 0, "ABC");
  SetInt(30303, 0);
  SetInt(30309, 1);
  calls.clear();
  Press(30306);
  EXPECT_EQ(boxes, (std::vector<std::string>{Message(1036)}));
  EXPECT_TRUE(calls.empty());

  std::string chat(80, 'z');
  chat[10] = '\t';
  chat += "%n";
  Forward(frontend::kNetLobbyScreen);
  ASSERT_TRUE(RunUntilShown(frontend::kNetLobbyScreen));
  game_->AddChatLine(chat, 7);
  SetInt(30613, 1);
  const std::string line = GetText(30619);
  EXPECT_EQ(line.size(), 59u);
  EXPECT_EQ(line[10], ' ');
}

// Entering the lobby sets the network match's rules (put back when the game stops),
// the teams, and empties the chat.
TEST_F(Network, EnteringTheLobbySetsTheMatchRulesThatStopPutsBack) {
  setup_->injuries = 1;
  setup_->air = 1;
  setup_->line_change = 2;
  setup_->fighting = 1;
  setup_->home_coaching = 0;
  setup_->period_length = 10;
  StartAs(1);
  game_->AddChatLine("hello", 3);
  Open(frontend::kNetLobbyScreen);
  EXPECT_EQ(setup_->injuries, 0);
  EXPECT_EQ(setup_->air, 0);
  EXPECT_EQ(setup_->line_change, 0);
  EXPECT_EQ(setup_->fighting, 0);
  EXPECT_EQ(setup_->home_coaching, 1);
  EXPECT_EQ(GetInt(30610), 10);
  EXPECT_EQ(GetInt(30606), 1);
  EXPECT_STREQ(GetText(30617), "");
  EXPECT_STREQ(game_->chat_line(2).text, "");
  // The host starts the match; then leaving stops the game and puts the rules back.
  SetInt(30611, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"start"}));
  EXPECT_EQ(GetInt(frontend::kItemNextScreen), frontend::FrontEndManager::kMatch);
  calls.clear();
  SetInt(30605, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"message 34"}));
  EXPECT_EQ(setup_->injuries, 1);
  EXPECT_EQ(setup_->line_change, 2);
  EXPECT_EQ(setup_->home_coaching, 0);
  EXPECT_EQ(GetInt(frontend::kItemNextScreen), frontend::kNetConnectScreen);
}


// Back from the sides screen the lobby shows the clubs and the rules line again, and
// keeps its chat.
TEST_F(Network, BackFromTheSidesTheLobbyShowsItsTextsAgainAndKeepsTheChat) {
  setup_->period_length = 5;
  StartAs(1);
  Open(frontend::kNetLobbyScreen);
  const std::string rules = GetText(31103), home = GetText(25516), away = GetText(25517);
  ASSERT_FALSE(rules.empty());
  game_->AddChatLine("hello", 3);
  SetInt(30613, 1);
  Forward(frontend::kNetSidesScreen);
  ASSERT_TRUE(RunUntilShown(frontend::kNetSidesScreen));
  Back();
  ASSERT_TRUE(RunUntilShown(frontend::kNetLobbyScreen));
  EXPECT_EQ(GetText(31103), rules);
  EXPECT_EQ(GetText(25516), home);
  EXPECT_EQ(GetText(25517), away);
  EXPECT_STREQ(GetText(30619), "hello");
}

// A refused join is explained in a box on the join screen, each reason in its own
// words; a machine that left the lobby is named among the chat lines.
TEST_F(Network, NoticesOfTheSessionReachThePlayer) {
  StartAs(2);
  Open(frontend::kNetJoinScreen);
  boxes.clear();
  context_.ShowNotice(net::NetNotice::kJoinWrongVersion, {});
  manager->Tick();
  EXPECT_EQ(boxes, (std::vector<std::string>{"The join was refused"}));
  const std::pair<net::NetNotice, const char*> reasons[] = {
      {net::NetNotice::kJoinWrongVersion, "The host runs another version of the game"},
      {net::NetNotice::kJoinWrongApplication, "The host is not a Glacier Cup Hockey session"},
      {net::NetNotice::kJoinFull, "The session has no room for your players"},
      {net::NetNotice::kJoinFailed, "The host did not answer"},
  };
  for (const auto& [notice, line] : reasons) EXPECT_EQ(frontend::NetNoticeTexts(notice, {}).line2, line);

  context_.ShowNotice(net::NetNotice::kPeerLeft, "KP2 GP1");
  EXPECT_STREQ(game_->chat_line(2).text, "KP2 GP1 left the session");
}

}  // namespace
}  // namespace frontend_test
