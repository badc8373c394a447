// Screen preparation: every screen with steps of its own, entered and left through the
// manager, with recording hooks. One table: what each screen's preparation and entry
// show, and what leaving it (by back) puts back or passes on; the hooks run once each,
// preparation before entry before leaving.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/game_setup.h"
#include "frontend/fe_competition.h"
#include "frontend/fe_network.h"
#include "frontend/fe_options.h"
#include "frontend/fe_roster.h"
#include "frontend/fe_sides.h"
#include "frontend_fixture.h"
#include "gui/screen_engine.h"
#include "input/controller_manager.h"
#include "support/fake_joystick_service.h"

namespace frontend_test {
namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::GetText;
using gui::ScreenEngine::SetInt;
using gui::ScreenEngine::SetText;

class Prepare : public FrontEndTest {
 protected:
  void SetUp() override {
    saved_setup_ = core::g_GameSetup;
    core::g_GameSetup = &setup;
    saved_controllers_ = input::g_ControllerManager;
    input::g_ControllerManager = &controllers;
    FrontEndTest::SetUp();
    RecordHooks();
  }
  void TearDown() override {
    FrontEndTest::TearDown();
    input::g_ControllerManager = saved_controllers_;
    core::g_GameSetup = saved_setup_;
  }
  void RecordHooks() {
    frontend::FeScreenHooks& hooks = frontend::g_FrontEndMain->hooks;
    hooks.prepare = [this](std::uint16_t s) { steps.push_back("prepare " + std::to_string(s)); };
    hooks.entered = [this](std::uint16_t s) { steps.push_back("enter " + std::to_string(s)); };
    hooks.left = [this](std::uint16_t s) { steps.push_back("leave " + std::to_string(s)); };
  }

  core::GameSetup setup;
  input::testing::FakeJoystickService joysticks;
  input::ControllerManager controllers{joysticks};
  std::vector<std::string> steps;

 private:
  core::GameSetup* saved_setup_ = nullptr;
  input::ControllerManager* saved_controllers_ = nullptr;
};

TEST_F(Prepare, EveryScreensStepsOnEnteringAndLeaving) {
  struct Row {
    std::uint16_t screen;
    std::function<void(core::GameSetup&)> before;     // before the screen loads
    std::function<void(core::GameSetup&)> entered;    // checks once it is shown
    std::function<void(core::GameSetup&)> meddle;     // what the player changes there
    std::function<void(core::GameSetup&)> left;       // checks after back
    std::uint16_t back = 0;                           // where back goes when not the screen before
  };
  const auto none = [](core::GameSetup&) {};
  const Row rows[] = {
      {1, [](core::GameSetup&) { for (std::uint16_t i = 25014; i < 25020; ++i) SetInt(i, 0); },
       [](core::GameSetup&) {
         for (std::uint16_t i = 25014; i < 25020; ++i) EXPECT_EQ(GetInt(i), 1) << i;
       },
       none, none},
      {2, [](core::GameSetup& s) { s.home_jersey = 2, s.away_jersey = 3, s.game_kind = 0x200; },
       [](core::GameSetup& s) {
         EXPECT_EQ(s.home_jersey, 0);
         EXPECT_EQ(s.away_jersey, 1);
         EXPECT_EQ(GetInt(25095), 0x4000);
       },
       [](core::GameSetup&) { SetInt(25047, 9); },
       [](core::GameSetup&) { EXPECT_EQ(GetInt(27001), 9) << "the rosters start at the away team"; }},
      {4, [](core::GameSetup& s) { s.away_team = 5, s.home_team = 7; },
       [](core::GameSetup&) { EXPECT_GT(GetInt(26000), 0) << "the mode's number of teams"; },
       [](core::GameSetup&) { SetInt(25047, 1), SetInt(25061, 2); },
       [](core::GameSetup& s) {
         EXPECT_EQ(s.away_team, 5) << "back puts the teams back";
         EXPECT_EQ(s.home_team, 7);
       }},
      {frontend::kInitialsScreen,
       [](core::GameSetup& s) {
         std::strcpy(s.controller_slots[0].name, "AB");
         SetInt(26107, 1);
         SetInt(26108, 0);
       },
       [](core::GameSetup&) {
         EXPECT_EQ(GetInt(26108), 1) << "the initials are being set up";
         EXPECT_STREQ(GetText(25519), "A") << "the slot's initials in the boxes";
         EXPECT_STREQ(GetText(26116), " ");
         EXPECT_EQ(GetInt(25501), 2);
       },
       [](core::GameSetup&) { SetInt(26104, 'C'); },
       [](core::GameSetup& s) { EXPECT_STREQ(s.controller_slots[0].name, "AB") << "back stores nothing"; }},
      // Entered from the main menu, whose leaving gives the rosters the away team to start at.
      {frontend::kRosterScreen, none,
       [](core::GameSetup&) { EXPECT_EQ(GetInt(27020), GetInt(25047)) << "the rosters open at their start team"; },
       [](core::GameSetup&) { SetInt(27020, 8); },
       [](core::GameSetup&) { EXPECT_EQ(GetInt(27001), 8) << "the next visit starts at the team shown last"; }},
      // The statistics tables of the team menu: the team statistics know how many teams
      // they step through, the ranking starts unfiltered, the user records on their first
      // page.
      {29, [](core::GameSetup&) { SetInt(25505, 0); },
       [](core::GameSetup&) { EXPECT_GT(GetInt(25505), 0) << "the teams the table steps through"; }, none, none},
      {30, [](core::GameSetup&) { SetInt(28010, 2), SetInt(25502, 0); },
       [](core::GameSetup&) {
         EXPECT_EQ(GetInt(28010), 0) << "no filter";
         EXPECT_GT(GetInt(25502), 0) << "the filters offered";
       },
       none, none},
      {33, [](core::GameSetup&) { SetInt(28110, 2); },
       [](core::GameSetup&) { EXPECT_EQ(GetInt(28110), 0) << "the first page"; }, none, none},
      {frontend::kControlsScreen, none,
       [](core::GameSetup&) {
         EXPECT_EQ(GetInt(26012), 2) << "no joysticks: the two keyboards";
         EXPECT_EQ(GetInt(25501), 0);
       },
       [](core::GameSetup&) { SetInt(26201, 0), SetInt(26203, 'K'); },
       [this](core::GameSetup&) {
         EXPECT_NE(controllers.Keyboard().Player(0).KeyMap()[0], 'K') << "back hands no key over";
       }},
      {7, [](core::GameSetup& s) { s.controller_slots[0].team_side = core::kSideHome; },
       [](core::GameSetup&) {
         EXPECT_EQ(GetInt(25023), 1) << "keyboard player 1 in slot 1";
         EXPECT_EQ(GetInt(25014), 2) << "on the side it had";
       },
       none, none},
      {frontend::kRulesScreen, [](core::GameSetup& s) { s.mode_of_play = 2, s.offsides = 0; },
       [](core::GameSetup&) { EXPECT_EQ(GetInt(26604), 0); }, [](core::GameSetup&) { SetInt(26604, 1); },
       [](core::GameSetup& s) { EXPECT_EQ(s.offsides, 0) << "back stores no rule"; }},
      {frontend::kSoundScreen, [](core::GameSetup& s) { s.crowd_volume = 3 * 6553; },
       [](core::GameSetup&) { EXPECT_EQ(GetInt(26705), 3); }, none, none},
      {frontend::kDisplayScreen, [](core::GameSetup& s) { s.shadow_detail = 2; },
       [](core::GameSetup&) { EXPECT_EQ(GetInt(26812), 2); }, [](core::GameSetup&) { SetInt(26812, 0); },
       [](core::GameSetup& s) { EXPECT_EQ(s.shadow_detail, 2) << "back stores no setting"; }},
      {58, [](core::GameSetup&) { SetInt(25503, 0); },
       [](core::GameSetup&) {
         EXPECT_STRNE(GetText(25516), "") << "the result line";
         EXPECT_GT(GetInt(25503), 0) << "the menu of the kind of game";
       },
       none, none},
      {67, [](core::GameSetup& s) { s.away_jersey = 1, s.home_jersey = 0; },
       [](core::GameSetup&) {
         EXPECT_EQ(GetInt(30703), 1);
         EXPECT_EQ(GetInt(30702), 0);
       },
       [](core::GameSetup& s) { s.away_jersey = 2, s.home_jersey = 3; },
       [](core::GameSetup& s) {
         EXPECT_EQ(s.away_jersey, 1) << "back puts the jerseys back";
         EXPECT_EQ(s.home_jersey, 0);
       }},
      // After a match: its statistics start at the first team, the comparison names both
      // teams, the users' lines start at the first side.
      {36, [](core::GameSetup&) { SetInt(28310, 1); },
       [](core::GameSetup&) { EXPECT_EQ(GetInt(28310), 0) << "the first team"; }, none, none},
      {37, [](core::GameSetup&) { SetText(28406, "x"), SetText(28407, "x"); },
       [](core::GameSetup&) {
         EXPECT_STRNE(GetText(28406), "x") << "the away team named";
         EXPECT_STRNE(GetText(28407), "x") << "the home team named";
       },
       none, none},
      {38, [](core::GameSetup&) { SetInt(28510, 1); },
       [](core::GameSetup&) { EXPECT_EQ(GetInt(28510), 0) << "the first side's lines"; }, none, none},
      // The competitions' set-ups: a season's flags, a new draw named after its kind.
      {frontend::kSeasonSetupScreen, [](core::GameSetup& s) { s.game_kind = core::kGameKindExhibition; },
       [](core::GameSetup& s) { EXPECT_NE(s.game_kind & core::kGameKindSeason, 0) << "a season's game kind"; }, none,
       none},
      {frontend::kPlayoffSetupScreen, [](core::GameSetup&) { SetText(29303, ""); },
       [](core::GameSetup&) { EXPECT_STREQ(GetText(29303), "Playoff set-up"); }, none, none},
      {frontend::kTournamentSetupScreen, [](core::GameSetup&) { SetText(29303, ""); },
       [](core::GameSetup&) { EXPECT_STREQ(GetText(29303), "Tournament set-up"); }, none, none},
      {frontend::kHeadToHeadHubScreen, none, none, none, none},
      // The network screens: the connection screen chooses the local network and goes back
      // to the main menu; join and host list this machine's players (the first one in);
      // host names the session after this machine; the lobby sets the match's rules and
      // names them; the sides screen shows this machine's players' sides.
      {frontend::kNetConnectScreen, [](core::GameSetup&) { SetInt(30202, 1); },
       [](core::GameSetup&) { EXPECT_EQ(GetInt(30202), 0) << "the local network"; }, none, none, 2},
      {frontend::kNetJoinScreen,
       [](core::GameSetup&) {
         for (std::uint16_t check = 30310; check < 30315; ++check) SetInt(check, 0);  // nobody takes part yet
       },
       [](core::GameSetup&) {
         EXPECT_STREQ(GetText(30341), "KP1") << "keyboard player 1 listed";
         EXPECT_EQ(GetInt(30310), 1) << "and in";
         EXPECT_EQ(GetInt(30303), 0) << "looking on the local network";
       },
       none, none},
      {frontend::kNetHostScreen, [](core::GameSetup&) { SetText(30401, ""), SetInt(30400, 0); },
       [](core::GameSetup&) {
         EXPECT_STRNE(GetText(30401), "") << "the session named after this machine";
         EXPECT_EQ(GetInt(30400), 9) << "ten players from other machines";
         EXPECT_EQ(GetInt(30406), 0) << "not hosting yet";
       },
       none, none},
      {frontend::kNetLobbyScreen,
       [](core::GameSetup& s) { s.injuries = 1, s.fighting = 1, s.mode_of_play = 0, s.period_length = 5; },
       [](core::GameSetup& s) {
         EXPECT_EQ(s.injuries, 0) << "a network match plays without injuries";
         EXPECT_EQ(s.fighting, 0);
         EXPECT_STREQ(GetText(31103), "Simulation, 5-minute periods");
       },
       none, none},
      {frontend::kNetSidesScreen, [](core::GameSetup&) { SetInt(31154, 7); }, none, none, none},
  };
  ASSERT_TRUE(RunUntilShown(73));
  std::uint16_t shown = 73;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.screen);
    steps.clear();
    r.before(setup);
    Forward(r.screen);
    ASSERT_TRUE(RunUntilShown(r.screen));
    r.entered(setup);
    r.meddle(setup);
    // The quick match and the main menu empty the stack: back from them is the menu.
    const std::uint16_t back = r.back ? r.back : r.screen == 1 || r.screen == 2 ? 2 : shown;
    Back();
    ASSERT_TRUE(RunUntilShown(back));
    r.left(setup);
    const std::string s = std::to_string(r.screen), from = std::to_string(shown), to = std::to_string(back);
    EXPECT_EQ(steps, (std::vector<std::string>{"leave " + from, "prepare " + s, "enter " + s, "leave " + s,
                                               "prepare " + to, "enter " + to}));
    shown = back;
  }
}

}  // namespace
}  // namespace frontend_test
