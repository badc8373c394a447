// The exhibition path: the main menu, the team selection (4), the sides (7) and the
// jerseys (67) up to the match request, played with the keyboard on the compiled
// screens, and the handlers and screen steps behind them, on a small fake league.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/game_setup.h"
#include "core/play_state.h"
#include "core/startup_options.h"
#include "frontend/fe_cell_text.h"
#include "frontend/fe_league.h"
#include "frontend/fe_options.h"
#include "frontend/fe_selection.h"
#include "frontend_fixture.h"
#include "input/controller_manager.h"
#include "league/league.h"
#include "league/record_table.h"
#include "net/net_game.h"
#include "support/fake_joystick_service.h"

namespace frontend_test {
namespace {

using frontend::FrontEndManager;
using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::GetText;
using gui::ScreenEngine::SetInt;

constexpr std::uint16_t kRow = 31160, kRowGo = 31161, kRowStep = 31162;
constexpr std::uint16_t kAwayTeam = 25047, kHomeTeam = 25061, kAwayJersey = 30703, kHomeJersey = 30702;
constexpr std::uint8_t kVkEnter = 13, kVkEscape = 27, kVkLeft = 37, kVkUp = 38, kVkRight = 39, kVkDown = 40;

// Every team is "Place<id>" of "Nick<id>"; 99 is a team the league lacks. The last match
// and the after-game steps asked for are the test's.
class FakeLeague : public frontend::FeLeague {
 public:
  std::string TeamPlaceName(int team) override { return team == 99 ? "" : "Place" + std::to_string(team); }
  std::string TeamNickname(int team) override { return team == 99 ? "" : "Nick" + std::to_string(team); }
  int MatchGoals(int side) override { return side == 0 ? away_goals : home_goals; }
  int MatchPeriods() override { return periods; }
  // Team 5 has two jerseys and starts at 19:30, team 7 three jerseys and starts at 19:00;
  // teams 18, 19 and 34 have fixed names.
  frontend::FeTeamCard TeamCard(int team) override {
    frontend::FeTeamCard card;
    if (team == 99) return card;
    card.present = true;
    card.id = team;
    card.place = TeamPlaceName(team);
    card.nickname = TeamNickname(team);
    card.abbreviation = "T" + std::to_string(team);
    card.fixed_name = team == 18 || team == 19 || team == 34 ? "Short" + std::to_string(team) : "";
    card.tie_break = team;
    card.value3 = team == 5 ? 0x63 : 1;
    card.value4 = team == 7 ? 0x63 : 1;
    card.arena = "Arena" + std::to_string(team);
    card.start_time = team == 5 ? 193 : 190;
    card.division = "Division";
    card.conference = "Conference";
    return card;
  }
  frontend::FeStar MatchStar(int side) override { return stars[side == 0 ? 0 : 1]; }
  void FinishAfterGame() override { ++after_game_steps; }
  bool RandomRivalry(int* team_a, int* team_b) override {
    ++rivalry_picks;
    if (rivalry[0] < 0) return false;
    *team_a = rivalry[0];
    *team_b = rivalry[1];
    return true;
  }
  void ShowSimulationProgress(bool on) override { progress_shown = on; }
  league::League* Records() override { return records; }

  frontend::FeStar stars[2];
  int away_goals = 3, home_goals = 2, periods = 3, after_game_steps = 0;
  int rivalry[2] = {-1, -1};  // none
  int rivalry_picks = 0;
  bool progress_shown = false;
  league::League* records = nullptr;
};

class Exhibition : public FrontEndTest {
 protected:
  void SetUp() override {
    saved_setup_ = core::g_GameSetup;
    core::g_GameSetup = &setup;
    saved_league_ = frontend::SetFeLeague(&league);
    FrontEndTest::SetUp();
  }
  void TearDown() override {
    FrontEndTest::TearDown();
    frontend::SetFeLeague(saved_league_);
    core::g_GameSetup = saved_setup_;
  }

  // A key pressed and released, a tick for each (the window thread's hand-over).
  void Press(std::uint8_t vk) {
    std::array<std::uint8_t, 256> keys{};
    keys[vk] = 0x80;
    manager->HandOverKeys(keys.data());
    manager->Tick();
    keys[vk] = 0;
    manager->HandOverKeys(keys.data());
    manager->Tick();
  }
  // Ticks through a navigation until `screen` runs.
  bool Reach(std::uint16_t screen) { return RunUntilShown(screen); }
  void GoToScreen(std::uint16_t screen) {
    Forward(screen);
    ASSERT_TRUE(Reach(screen));
  }

  core::GameSetup setup;
  FakeLeague league;

 private:
  core::GameSetup* saved_setup_ = nullptr;
  frontend::FeLeague* saved_league_ = nullptr;
};

// Keys only, from the start-up screen to the match request: the teams, sides and jerseys
// chosen are the game set-up's, and every screen on the way names them.
TEST_F(Exhibition, KeysTakeThePlayerFromTheTitleToTheMatch) {
  setup.away_team = 5;
  setup.home_team = 7;
  ASSERT_TRUE(Reach(FrontEndManager::kStartUp));
  Press(' ');
  ASSERT_TRUE(Reach(2));
  EXPECT_EQ(setup.game_kind, core::kGameKindExhibition);
  Press(kVkEnter);  // the first row: an exhibition game
  ASSERT_TRUE(Reach(4));
  EXPECT_STREQ(GetText(25048), "PLACE5");
  EXPECT_STREQ(GetText(25049), "Nick5");

  Press(kVkRight);  // away team: the next position
  Press(kVkRight);  // and the next but the home team's
  Press(kVkDown);
  Press(kVkLeft);  // home team: the one before
  EXPECT_EQ(setup.away_team, frontend::FeTeamAt(frontend::FeIndexOfTeam(5) + 3));
  EXPECT_EQ(setup.home_team, frontend::FeTeamAt(frontend::FeIndexOfTeam(7) - 1));
  EXPECT_STREQ(GetText(25062), frontend::FeUpper("Place" + std::to_string(setup.home_team)).c_str());
  Press(kVkDown);
  Press(kVkDown);
  Press(kVkEnter);  // Continue, below Random teams
  ASSERT_TRUE(Reach(7));

  // No joystick: keyboard players 1 and 2 take the first two slots.
  EXPECT_STREQ(GetText(31163), "Keyboard 1");
  EXPECT_STREQ(GetText(31164), "Keyboard 2");
  EXPECT_STREQ(GetText(31165), "");
  EXPECT_EQ(setup.controller_slots[0].device, 0u);
  EXPECT_EQ(setup.controller_slots[1].device, 1u);
  EXPECT_EQ(setup.controller_slots[2].device, core::kNoController);
  Press(kVkRight);  // slot 1 to the home side
  Press(kVkDown);
  Press(kVkLeft);  // slot 2 to the away side
  EXPECT_EQ(setup.controller_slots[0].team_side, core::kSideHome);
  EXPECT_EQ(setup.controller_slots[1].team_side, core::kSideAway);
  EXPECT_STREQ(GetText(31169), "Home >>");
  EXPECT_STREQ(GetText(31170), "<< Away");
  for (int i = 0; i < 5; ++i) Press(kVkDown);  // to Continue, past the empty slots
  Press(kVkEnter);
  ASSERT_TRUE(Reach(67));

  EXPECT_STREQ(GetText(31175), "Away");
  EXPECT_STREQ(GetText(31176), "Home");
  Press(kVkRight);  // away jersey: third
  Press(kVkDown);
  Press(kVkLeft);  // home jersey: round to the fourth
  Press(kVkDown);
  Press(kVkDown);   // past the rules
  Press(kVkEnter);  // Play
  for (int i = 0; i < 4 && shell.modes.empty(); ++i) manager->Tick();
  EXPECT_EQ(shell.modes, std::vector<std::int32_t>{1}) << "the match is requested";
  EXPECT_EQ(setup.away_jersey, 2);
  EXPECT_EQ(setup.home_jersey, 3);
  EXPECT_EQ(setup.controller_slots[0].team_side, core::kSideHome) << "sides survive the jersey screen";
  EXPECT_EQ(setup.game_kind, core::kGameKindExhibition);
}

// Random teams are always two different clubs: the pair a fresh set-up gets when the
// title is left, the menu's Random teams row (the choosers and name lines follow) and
// the pair item.
TEST_F(Exhibition, RandomTeamsAreTwoDifferentClubs) {
  const auto is_club = [](int team) { return frontend::FeIndexOfTeam(team) < frontend::kFeClubCount; };
  setup.away_team = setup.home_team = 0;
  ASSERT_TRUE(Reach(FrontEndManager::kStartUp));
  Press(' ');
  ASSERT_TRUE(Reach(2));
  EXPECT_NE(setup.away_team, setup.home_team) << "a fresh set-up's teams are one and the same";
  EXPECT_TRUE(is_club(setup.away_team) && is_club(setup.home_team));

  GoToScreen(4);
  for (int i = 0; i < 20; ++i) {
    SetInt(kRow, 2);
    SetInt(kRowGo, 1);
    ASSERT_NE(setup.away_team, setup.home_team);
    ASSERT_TRUE(is_club(setup.away_team) && is_club(setup.home_team));
    ASSERT_EQ(GetInt(kAwayTeam), frontend::FeIndexOfTeam(setup.away_team));
    // The second name line, upper case (team 0's is its nickname).
    ASSERT_STREQ(GetText(25062), frontend::FeUpper(frontend::FeTeamNameParts(setup.home_team, 0).second).c_str());

    SetInt(25044, 1);
    ASSERT_NE(GetInt(25042), GetInt(25043));
    ASSERT_LT(GetInt(25042), frontend::kFeClubCount);
    ASSERT_LT(GetInt(25043), frontend::kFeClubCount);
  }
  SetInt(25042, 50);
  SetInt(25044, 0);
  EXPECT_EQ(GetInt(25042), 50) << "a zero write draws nothing";

  // Teams the set-up already has are kept when the title is left.
  frontend::StopFrontEnd();
  setup.away_team = 5;
  setup.home_team = 7;
  setup.fe_entry_state = 3;  // the program's start
  ASSERT_TRUE(frontend::StartFrontEnd(shell, &canvas));
  manager = frontend::g_FrontEndManager;
  ASSERT_TRUE(Reach(FrontEndManager::kStartUp));
  Press(' ');
  ASSERT_TRUE(Reach(2));
  EXPECT_EQ(setup.away_team, 5);
  EXPECT_EQ(setup.home_team, 7);
}

// Stepping a side's team on the team selection steps over the club the other side holds
// (with Enter, Left and Right, round either end of the list), so a match never has one
// club on both sides.
TEST_F(Exhibition, SteppingASideSkipsTheOtherSidesClub) {
  ASSERT_TRUE(Reach(FrontEndManager::kStartUp));
  GoToScreen(2);
  GoToScreen(4);
  const int last = frontend::kFeTeamCount - 1;
  struct Case {
    const char* what;
    int row, away, home;  // the row stepped and the chooser positions before
    std::uint16_t item;   // FE_ROW_GO (on) or FE_ROW_STEP
    std::uint32_t value;
    int expected;  // the stepped side's position after
  };
  for (const Case& c : {Case{"away on with Enter onto the home club", 0, 4, 5, kRowGo, 1, 6},
                        Case{"away on with Right onto the home club", 0, 4, 5, kRowStep, 1, 6},
                        Case{"home back with Left onto the away club", 1, 4, 5, kRowStep, 2, 3},
                        Case{"home on round the end onto the away club", 1, 0, last, kRowStep, 1, 1},
                        Case{"away back round the start onto the home club", 0, 0, last, kRowStep, 2, last - 1},
                        Case{"away on past another club", 0, 4, 9, kRowStep, 1, 5}}) {
    SCOPED_TRACE(c.what);
    SetInt(kAwayTeam, static_cast<std::uint32_t>(c.away));
    SetInt(kHomeTeam, static_cast<std::uint32_t>(c.home));
    SetInt(kRow, static_cast<std::uint32_t>(c.row));
    SetInt(c.item, c.value);
    EXPECT_EQ(GetInt(c.row == 0 ? kAwayTeam : kHomeTeam), c.expected);
    EXPECT_NE(setup.away_team, setup.home_team);
    EXPECT_EQ(frontend::FeIndexOfTeam(c.row == 0 ? setup.away_team : setup.home_team), c.expected);
  }
}

// The team selection's name lines: the upper (large) line upper case, the other below;
// a national team's country on the upper line, the other empty.
TEST_F(Exhibition, NameLinesOfEachKindOfTeam) {
  ASSERT_TRUE(Reach(FrontEndManager::kStartUp));
  GoToScreen(2);
  GoToScreen(4);
  struct Case {
    int team;
    const char *upper, *lower;
  };
  for (const Case& c : {Case{0, "NICK0", "Place0"}, Case{12, "PLACE12", "Nick12"}, Case{40, "PLACE40", ""}}) {
    SetInt(kAwayTeam, static_cast<std::uint32_t>(frontend::FeIndexOfTeam(c.team)));
    ASSERT_EQ(setup.away_team, c.team);
    EXPECT_STREQ(GetText(25048), c.upper) << c.team;
    EXPECT_STREQ(GetText(25049), c.lower) << c.team;
  }
}

// Back from the team and jersey screens puts back what the player changed there.
TEST_F(Exhibition, BackRestoresTeamsAndJerseys) {
  setup.away_team = 5;
  setup.home_team = 7;
  ASSERT_TRUE(Reach(FrontEndManager::kStartUp));
  GoToScreen(2);
  GoToScreen(4);
  SetInt(kRow, 0);
  SetInt(kRowStep, 1);
  SetInt(kRow, 1);
  SetInt(kRowGo, 1);
  ASSERT_NE(setup.away_team, 5);
  ASSERT_NE(setup.home_team, 7);
  Press(kVkEscape);
  ASSERT_TRUE(Reach(2));
  EXPECT_EQ(setup.away_team, 5);
  EXPECT_EQ(setup.home_team, 7);

  GoToScreen(67);
  SetInt(kRow, 0);
  SetInt(kRowGo, 1);
  SetInt(kRow, 1);
  SetInt(kRowStep, 2);
  ASSERT_EQ(setup.away_jersey, 0) << "round to the first of team 5's two";
  ASSERT_EQ(setup.home_jersey, 2) << "round to the last of team 7's three";
  Back();
  ASSERT_TRUE(Reach(2));
  EXPECT_EQ(setup.away_jersey, 1);
  EXPECT_EQ(setup.home_jersey, 0);
}

// The network role: none once the main menu shows (a network game left for the menu is
// over); a game started from the jerseys or the quick match plays on this machine alone
// (NETTYPE 0), and back from the jerseys changes nothing.
TEST_F(Exhibition, GamesStartedHerePlayAlone) {
  struct Restore {
    std::int32_t nettype = core::GetStartupOption(0, core::kOptNetType);
    ~Restore() {
      core::SetStartupOption(0, core::kOptNetType, nettype);
      net::SetNetGame(nullptr);
    }
  } restore;
  net::NetGame game;
  net::SetNetGame(&game);
  game.SetRole(2);
  ASSERT_TRUE(Reach(FrontEndManager::kStartUp));
  GoToScreen(2);
  EXPECT_EQ(game.role(), 0);

  struct Case {
    std::uint16_t screen, next;
    std::int32_t nettype;
  };
  for (const Case& c : {Case{67, 2, 2}, Case{67, FrontEndManager::kMatch, 0}, Case{1, FrontEndManager::kMatch, 0}}) {
    SCOPED_TRACE(c.screen * 100 + c.next);
    core::SetStartupOption(0, core::kOptNetType, 2);
    GoToScreen(c.screen);
    if (c.next == 2) {
      Back();
      ASSERT_TRUE(Reach(2));
    } else {
      Forward(c.next);
      for (int i = 0; i < 3; ++i) manager->Tick();
    }
    EXPECT_EQ(core::GetStartupOption(0, core::kOptNetType), c.nettype);
    EXPECT_EQ(game.role(), 0);
    if (c.next != 2) GoToScreen(2);
  }
}

// The back label names the screen back returns to.
TEST_F(Exhibition, BackLabelsNameTheScreenBehind) {
  ASSERT_TRUE(Reach(FrontEndManager::kStartUp));
  GoToScreen(2);
  GoToScreen(4);
  EXPECT_STREQ(GetText(frontend::kItemBackLabel), "Main menu");
  GoToScreen(7);
  EXPECT_STREQ(GetText(frontend::kItemBackLabel), "Teams");
  GoToScreen(67);
  EXPECT_STREQ(GetText(frontend::kItemBackLabel), "Sides");
}

// Values the screens write that name nothing change nothing.
TEST_F(Exhibition, OutOfRangeWritesKeepTheSetUp) {
  setup.away_team = 5;
  setup.home_team = 7;
  setup.home_jersey = 0;
  ASSERT_TRUE(Reach(FrontEndManager::kStartUp));
  GoToScreen(2);
  GoToScreen(7);
  setup.controller_slots[0].team_side = core::kSideHome;
  struct Case {
    std::uint16_t item;
    std::uint32_t value;
  };
  for (const Case& c : {Case{kAwayTeam, 46}, Case{kHomeTeam, 0xFFFFFFFFu}, Case{kHomeJersey, 4}, Case{kAwayJersey, 9},
                        Case{kRowStep, 3}, Case{25014, 7}}) {
    SCOPED_TRACE(c.item);
    SetInt(c.item, c.value);
  }
  EXPECT_EQ(setup.away_team, 5);
  EXPECT_EQ(setup.home_team, 7);
  EXPECT_EQ(GetInt(kAwayTeam), frontend::FeIndexOfTeam(5)) << "the chooser keeps the team it had";
  EXPECT_EQ(setup.home_jersey, 0);
  EXPECT_EQ(GetInt(kHomeJersey), 0);
  EXPECT_EQ(setup.away_jersey, 1);
  EXPECT_EQ(setup.controller_slots[0].team_side, core::kSideNone) << "a selector value that is no side";
  EXPECT_EQ(GetInt(25014), 1);
}

// The side selectors: 0 away, 2 home, anything else no side (1 stored back).
TEST_F(Exhibition, SideSelectors) {
  ASSERT_TRUE(Reach(FrontEndManager::kStartUp));
  GoToScreen(2);
  GoToScreen(7);
  for (int slot = 0; slot < 6; ++slot) {
    const auto item = static_cast<std::uint16_t>(25014 + slot);
    for (const auto& [value, side] : {std::pair<std::uint32_t, std::uint8_t>{0, core::kSideAway},
                                      {2, core::kSideHome},
                                      {1, core::kSideNone},
                                      {3, core::kSideNone}}) {
      SetInt(item, value);
      EXPECT_EQ(setup.controller_slots[static_cast<std::size_t>(slot)].team_side, side) << slot << " " << value;
    }
  }
}

// Leaving the jerseys for the match with both all-star teams marks the game so.
TEST_F(Exhibition, AllStarTeamsMarkTheGame) {
  for (const auto& [away, home, flagged] : {std::tuple<int, int, bool>{30, 31, true}, {31, 31, true}, {30, 7, false}}) {
    setup.away_team = static_cast<std::uint8_t>(away);
    setup.home_team = static_cast<std::uint8_t>(home);
    setup.game_kind = core::kGameKindExhibition;
    manager->main->OnScreenUnloaded(67);
    EXPECT_EQ((setup.game_kind & core::kGameKindAllStar) != 0, flagged) << away << " " << home;
  }
}

// The front end's team positions and the name lines of each kind of team.
TEST_F(Exhibition, TeamTableAndNameLines) {
  for (const auto& [team, position] :
       {std::pair<int, int>{0, 0}, {7, 7}, {8, 46}, {9, 8}, {14, 46}, {15, 13}, {30, 28}, {31, 29}, {47, 45}}) {
    EXPECT_EQ(frontend::FeIndexOfTeam(team), position) << team;
    if (position < 46) {
      EXPECT_EQ(frontend::FeTeamAt(position), team);
    }
  }
  EXPECT_EQ(frontend::FeTeamAt(46), -1);
  EXPECT_EQ(frontend::FeTeamAt(-1), -1);
  struct Case {
    int team;
    std::uint8_t flag;
    const char *first, *second;
  };
  for (const Case& c : {Case{0, 1, "Place0", "Nick0"}, Case{12, 1, "Nick12", "Place12"}, Case{40, 0, "", "Place40"},
                        Case{40, 1, "Place40", ""}}) {
    const frontend::FeTeamName name = frontend::FeTeamNameParts(c.team, c.flag);
    EXPECT_EQ(name.first, c.first) << c.team;
    EXPECT_EQ(name.second, c.second) << c.team;
  }
  EXPECT_EQ(frontend::FeUpper("Mo\xe9rrgard"), "MO\xe9RRGARD");
}

// After a match: both teams with their goals and the result line by the periods played.
TEST_F(Exhibition, AfterAMatchTheScoreAndResultShow) {
  setup.away_team = 5;
  setup.home_team = 40;
  ASSERT_TRUE(Reach(FrontEndManager::kStartUp));
  for (const auto& [periods, line] :
       {std::pair<int, const char*>{3, "FINAL"}, {4, "FINAL (OVERTIME)"}, {6, "FINAL, OVERTIMES: 3"}}) {
    league.periods = periods;
    GoToScreen(58);
    EXPECT_STREQ(GetText(25516), line);
  }
  EXPECT_STREQ(GetText(25048), "Place5");
  EXPECT_STREQ(GetText(25049), "Nick5");
  EXPECT_STREQ(GetText(25093), "3");
  EXPECT_STREQ(GetText(25062), "Place40") << "a national team: its country on the first line";
  EXPECT_STREQ(GetText(25063), "");
  EXPECT_STREQ(GetText(25092), "2");
  EXPECT_EQ(GetInt(25501), frontend::FeIndexOfTeam(5));
  EXPECT_EQ(GetInt(25500), frontend::FeIndexOfTeam(40));
}

// A team's cells by column, the kinds of full and short names, start times and jersey
// sets among them; the rating and jersey items that use them.
TEST_F(Exhibition, TeamCells) {
  struct Case {
    int team, column;
    const char* text;
    int value;
  };
  for (const Case& c : {Case{12, 178, "12", 12},
                        Case{12, 222, "Place12", 0},
                        Case{12, 223, "T12", 0},
                        Case{12, 226, "Nick12", 0},
                        Case{0, 227, "Nick0 Place0", 0},
                        Case{12, 227, "Place12 Nick12", 0},
                        Case{30, 227, "Place30", 0},
                        Case{18, 224, "Short18", 0},
                        Case{12, 224, "Place12", 0},
                        Case{34, 224, "Place34", 0},
                        Case{34, 225, "Short34", 0},
                        Case{12, 228, "Arena12", 0},
                        Case{5, 231, "7:30 PM", 1930},
                        Case{7, 231, "7:00 PM", 1900},
                        Case{12, 232, "Division", 0},
                        Case{12, 234, "12", 12},
                        Case{5, 235, "2", 2},
                        Case{7, 235, "3", 3},
                        Case{12, 235, "4", 4},
                        Case{12, 236, "", 0},
                        Case{99, 222, "", 0}}) {
    std::string text = "old";
    EXPECT_EQ(frontend::FeCellText(frontend::kListTeam, c.column, c.team, &text), c.value) << c.team << " " << c.column;
    EXPECT_EQ(text, c.text) << c.team << " " << c.column;
  }
  std::string text = "old";
  EXPECT_EQ(frontend::FeCellText(0, 222, 12, &text), 0) << "players have no cells yet";
  EXPECT_EQ(text, "");
  for (const auto& [hhmm, line] : {std::pair<int, const char*>{5, "12:05 PM"}, {1315, "1:15 PM"}, {1200, "12:00 PM"}})
    EXPECT_EQ(frontend::FeStartTimeText(hhmm), line);

  setup.away_team = 5;
  setup.home_team = 7;
  setup.home_jersey = 2;
  ASSERT_TRUE(Reach(FrontEndManager::kStartUp));
  GoToScreen(2);
  GoToScreen(4);
  EXPECT_STREQ(GetText(25051), "5") << "the team selection shows both ratings";
  EXPECT_STREQ(GetText(25065), "7");
  SetInt(kRow, 1);
  SetInt(kRowStep, 1);  // the next home team
  EXPECT_STREQ(GetText(25065), std::to_string(setup.home_team).c_str());
  EXPECT_EQ(setup.home_jersey, 0);
  EXPECT_EQ(setup.away_jersey, 1);
  GoToScreen(67);
  EXPECT_EQ(GetInt(30705), 2) << "the away team's jerseys";
  EXPECT_EQ(GetInt(30704), 4);
  // The rows step through the team's own jerseys only: two for the away team.
  SetInt(kRow, 0);
  SetInt(kRowStep, 1);
  EXPECT_EQ(setup.away_jersey, 0) << "past its second jersey, round to the first";
  SetInt(kRowStep, 2);
  EXPECT_EQ(setup.away_jersey, 1);
  SetInt(kRow, 1);
  SetInt(kRowStep, 2);
  EXPECT_EQ(setup.home_jersey, 3) << "the home team has four";
}

// Each side's player of the match: a goalie by his saves (a shutout named), a skater by
// his goals and assists.
TEST_F(Exhibition, PlayersOfTheMatch) {
  struct Case {
    frontend::FeStar star;
    const char* line;
  };
  const auto skater = [](int goals, int assists) {
    frontend::FeStar star{true, false, "Ann", "Lee"};
    star.goals = goals;
    star.assists = assists;
    return star;
  };
  const auto goalie = [](int saves, int against) {
    frontend::FeStar star{true, true, "", "Berg"};
    star.saves = saves;
    star.goals_against = against;
    return star;
  };
  for (const Case& c : {Case{skater(0, 0), "Ann Lee  0 PTS"}, Case{skater(2, 0), "Ann Lee  2G"},
                        Case{skater(0, 1), "Ann Lee  1A"}, Case{skater(2, 1), "Ann Lee  2G 1A"},
                        Case{goalie(31, 0), "Berg  31 saves, Shutout"}, Case{goalie(25, 2), "Berg  25 saves"},
                        Case{frontend::FeStar{}, ""}}) {
    league.stars[1] = c.star;
    EXPECT_EQ(frontend::FeStarLine(1), c.line);
  }
  league.stars[0] = skater(1, 1);
  league.stars[1] = goalie(20, 0);
  ASSERT_TRUE(Reach(FrontEndManager::kStartUp));
  GoToScreen(58);
  EXPECT_STREQ(GetText(25056), "Ann Lee  1G 1A");
  EXPECT_STREQ(GetText(25067), "Berg  20 saves, Shutout");
}

// Play again asks whether to swap home and away; either answer goes to the sides with
// the league's after-game step taken, and back from there returns to the main menu.
TEST_F(Exhibition, PlayAgainOffersTheSwapThenTheSides) {
  for (const std::int32_t answer : {frontend::kAnswerNo, frontend::kAnswerYes}) {
    SCOPED_TRACE(answer);
    setup.away_team = 5;
    setup.home_team = 7;
    setup.fe_entry_state = 6;
    league.after_game_steps = 0;
    frontend::StopFrontEnd();
    ASSERT_TRUE(frontend::StartFrontEnd(shell, &canvas));
    manager = frontend::g_FrontEndManager;
    ASSERT_TRUE(Reach(58)) << "a match's end opens on the after-match screen";
    shell.on_pause = [answer] {
      CloseBox(answer);
    };
    SetInt(kRow, 0);
    SetInt(kRowGo, 1);  // the question comes at the next tick
    ASSERT_TRUE(Reach(7));
    shell.on_pause = nullptr;
    EXPECT_EQ(setup.away_team, answer == frontend::kAnswerYes ? 7 : 5);
    EXPECT_EQ(setup.home_team, answer == frontend::kAnswerYes ? 5 : 7);
    EXPECT_EQ(league.after_game_steps, 1);
    EXPECT_EQ(setup.fe_entry_state, 3);
    Back();
    EXPECT_TRUE(Reach(2));
  }
}

TEST_F(Exhibition, AfterAMatchTheMainMenu) {
  ASSERT_TRUE(Reach(FrontEndManager::kStartUp));
  GoToScreen(58);
  SetInt(kRow, 1);
  SetInt(kRowGo, 1);
  EXPECT_TRUE(Reach(2));
  EXPECT_EQ(league.after_game_steps, 1);
  // The menu's actions run only on the after-match screen, and only entries 0 to 2.
  SetInt(30102, 2);
  SetInt(30101, 3);
  EXPECT_EQ(league.after_game_steps, 1);
}

// After a network match both machines have the network's menu whatever kind of game the
// set-up names: More (the statistics) and the main menu; no Play again.
TEST_F(Exhibition, AfterANetworkMatchTheMenuIsMoreAndTheMainMenu) {
  const core::NetRoleSource previous = core::SetNetRoleSource([] { return core::NetRole::kClient; });
  ASSERT_TRUE(Reach(FrontEndManager::kStartUp));
  for (const std::uint16_t kind : {core::kGameKindExhibition, core::kGameKindHeadToHead}) {
    SCOPED_TRACE(kind);
    setup.game_kind = kind;
    GoToScreen(58);
    std::vector<std::string> rows;
    for (std::uint32_t r = 0; r < 8; ++r) {
      SetInt(30100, r);
      if (!*GetText(25517)) break;
      rows.emplace_back(GetText(25517));
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"More", "Main menu", "Match statistics", "Team comparison",
                                              "Users' lines"}));
    EXPECT_STREQ(GetText(25518), "") << "no kind of game is named";
  }
  // The list's second row: the main menu, with the league's after-game step taken.
  SetInt(kRow, 1);
  SetInt(kRowGo, 1);
  EXPECT_TRUE(Reach(2));
  EXPECT_EQ(league.after_game_steps, 1);
  core::SetNetRoleSource(previous);
}

// A gamepad drives the screens: its right steps the highlighted row's team, its down
// moves the highlight, and a direction whose crossing one moves in the same tick is not
// taken.
TEST_F(Exhibition, AGamepadStepsAndMoves) {
  input::testing::FakeJoystickService joysticks;
  joysticks.Plug(0, 4);
  input::ControllerManager controllers(joysticks);
  input::ControllerManager* const saved = input::g_ControllerManager;
  input::g_ControllerManager = &controllers;
  setup.away_team = 5;
  setup.home_team = 7;
  ASSERT_TRUE(Reach(FrontEndManager::kStartUp));
  GoToScreen(2);
  GoToScreen(4);
  // One tick with the stick at (x, y), then one centred.
  const auto stick = [&](std::uint32_t x, std::uint32_t y) {
    for (const auto& [sx, sy] : {std::pair{x, y}, std::pair<std::uint32_t, std::uint32_t>{32768, 32768}}) {
      joysticks.device(0).x = sx;
      joysticks.device(0).y = sy;
      input::ControllerManager::PollTask(&controllers);
      manager->Tick();
    }
  };
  stick(65535, 32768);  // right
  EXPECT_EQ(setup.away_team, frontend::FeTeamAt(frontend::FeIndexOfTeam(5) + 1));
  stick(32768, 65535);  // down: the home team's row
  stick(0, 32768);      // left, over the away team's club
  EXPECT_EQ(setup.home_team, frontend::FeTeamAt(frontend::FeIndexOfTeam(7) - 2));
  stick(0, 65535);  // left and down at once: neither
  EXPECT_EQ(setup.home_team, frontend::FeTeamAt(frontend::FeIndexOfTeam(7) - 2));
  EXPECT_EQ(GetInt(kRow), 1);
  input::g_ControllerManager = saved;
}

// On the sides each controller moves its own slot: the pad (slot 1), keyboard player 1
// with the keypad (slot 2) and keyboard player 2 with its letters (slot 3); no one's
// move reaches another slot or the highlighted row.
TEST_F(Exhibition, EachControllerMovesItsOwnSlot) {
  input::testing::FakeJoystickService joysticks;
  joysticks.Plug(0, 4);
  input::ControllerManager controllers(joysticks);
  input::ControllerManager* const saved = input::g_ControllerManager;
  input::g_ControllerManager = &controllers;
  ASSERT_TRUE(Reach(FrontEndManager::kStartUp));
  GoToScreen(2);
  GoToScreen(4);
  GoToScreen(7);
  ASSERT_EQ(setup.controller_slots[0].device, input::kFirstJoystickNumber);
  ASSERT_EQ(setup.controller_slots[1].device, 0u);
  ASSERT_EQ(setup.controller_slots[2].device, 1u);
  const auto tick = [&] {
    input::ControllerManager::PollTask(&controllers);
    manager->Tick();
  };
  const auto key = [&](std::uint32_t vk) {
    controllers.Keyboard().OnKeyDown(vk, 0);
    tick();
    controllers.Keyboard().OnKeyUp(vk, 0);
    tick();
  };
  const auto sides = [&] {
    return std::array<std::uint8_t, 3>{setup.controller_slots[0].team_side, setup.controller_slots[1].team_side,
                                       setup.controller_slots[2].team_side};
  };
  using Sides = std::array<std::uint8_t, 3>;
  constexpr std::uint8_t kNone = core::kSideNone, kAway = core::kSideAway, kHome = core::kSideHome;

  joysticks.device(0).x = 65535;  // the pad's right
  tick();
  joysticks.device(0).x = 32768;
  tick();
  EXPECT_EQ(sides(), (Sides{kHome, kNone, kNone}));
  key(100);  // keypad 4: keyboard player 1's left
  EXPECT_EQ(sides(), (Sides{kHome, kAway, kNone}));
  key('D');  // keyboard player 2's right
  key('D');
  EXPECT_EQ(sides(), (Sides{kHome, kAway, kHome}));
  key('A');
  EXPECT_EQ(sides(), (Sides{kHome, kAway, kNone}));
  EXPECT_EQ(GetInt(kRow), 0);
  EXPECT_STREQ(GetText(31170), "<< Away");

  // Elsewhere the keyboard players are no controllers: keypad 6 on the team selection
  // leaves the highlighted team as it is.
  Back();
  ASSERT_TRUE(Reach(4));
  const std::uint8_t away = setup.away_team;
  key(102);
  EXPECT_EQ(setup.away_team, away);
  input::g_ControllerManager = saved;
}

namespace initials {

using Initials = Exhibition;

constexpr std::uint16_t kSlot = 26107, kChar = 26104, kStore = 26106, kUserRow = 26100, kUserText = 26101,
                        kUserPick = 26103, kLength = 25501;

// A league whose user profiles are "ABC", "z9" (no letters but one: "Z") and "" (no
// initials: not listed), with its twelve user lines of the match.
struct UserLeague {
  UserLeague() {
    auto profiles = league::NewTableForId(league::UserProfile::kTableId, 8);
    auto* table = dynamic_cast<league::UserProfileTable*>(profiles.get());
    for (const char* name : {"ABC", "z9Z", ""}) table->AppendZeroed()->SetText(league::UserProfile::userName, name);
    records.SetSlot(league::slot::kUserProfiles, std::move(profiles));
    auto lines = league::NewTableForId(league::UserGameLine::kTableId, league::capacity::kUserGameLines);
    lines->SetCount(league::capacity::kUserGameLines);
    records.SetSlot(league::slot::kUserGameLines, std::move(lines));
  }
  std::string LineName(int i) {
    return std::string(records.Get<league::UserGameLineTable>(league::slot::kUserGameLines)
                           ->GetRecord(i)
                           ->Text(league::UserGameLine::userName));
  }
  league::League records;
};

std::string Letters() { return std::string(GetText(25519)) + GetText(25520) + GetText(26116); }

// Typing: letters up to three, Backspace, nothing else; the known players' rows and a
// pick; Store into the slot the screen edits, which then reaches its user line when the
// sides are left. Slot numbers that name no slot change nothing.
TEST_F(Initials, TypedPickedAndStoredForTheChosenSlot) {
  UserLeague users;
  league.records = &users.records;
  std::strcpy(setup.controller_slots[1].name, "QR");
  ASSERT_TRUE(Reach(FrontEndManager::kStartUp));
  SetInt(kSlot, 2);
  GoToScreen(5);
  EXPECT_EQ(Letters(), "QR ");
  EXPECT_EQ(GetInt(kLength), 2);
  EXPECT_STREQ(GetText(25518), "Player 2's initials");
  EXPECT_EQ(GetInt(26108), 1);

  struct Typed {
    std::uint32_t code;
    const char* letters;
  };
  // Backspace twice more than there are letters; a fourth letter; lower case and other
  // codes (the keypad's and Enter) ignored.
  for (const Typed& t : {Typed{8, "Q  "}, Typed{8, "   "}, Typed{8, "   "}, Typed{'X', "X  "}, Typed{'a', "X  "},
                         Typed{97, "X  "}, Typed{13, "X  "}, Typed{'Y', "XY "}, Typed{'Z', "XYZ"}, Typed{'W', "XYZ"}}) {
    SetInt(kChar, t.code);
    EXPECT_EQ(Letters(), t.letters) << t.code;
  }
  SetInt(kUserRow, 0);
  EXPECT_STREQ(GetText(kUserText), "ABC");
  SetInt(kUserRow, 1);
  EXPECT_STREQ(GetText(kUserText), "Z");
  SetInt(kUserRow, 2);
  EXPECT_STREQ(GetText(kUserText), "");
  SetInt(kUserPick, 7);  // past the list
  EXPECT_EQ(Letters(), "XYZ");
  SetInt(kUserPick, 1);
  EXPECT_EQ(Letters(), "Z  ");

  SetInt(kStore, 1);
  EXPECT_STREQ(setup.controller_slots[1].name, "Z");
  EXPECT_STREQ(setup.controller_slots[0].name, "");
  for (std::uint32_t bad : {0u, 11u, 0xFFFFFFFFu}) {
    SetInt(kSlot, bad);
    SetInt(kStore, 1);
  }
  for (const core::ControllerSlot& slot : setup.controller_slots)
    EXPECT_TRUE(slot.name[0] == '\0' || std::string(slot.name) == "Z") << slot.name;

  // Leaving the sides puts every slot's initials on its user line.
  GoToScreen(7);
  EXPECT_EQ(users.LineName(1), "");
  GoToScreen(67);
  EXPECT_EQ(users.LineName(1), "Z");
  EXPECT_EQ(users.LineName(0), "");
  EXPECT_EQ(GetInt(26108), 0);
}

// From the sides, the Initials row opens the slot whose row was chosen last; Store
// gives the slot its letters and goes back to the sides, Back keeps nothing. From the
// options hub the first slot's.
TEST_F(Initials, ReachedFromTheSidesAndTheOptions) {
  ASSERT_TRUE(Reach(FrontEndManager::kStartUp));
  GoToScreen(7);
  SetInt(kRow, 1);
  SetInt(kRow, 7);  // Initials
  SetInt(kRowGo, 1);
  ASSERT_TRUE(Reach(5));
  EXPECT_EQ(GetInt(kSlot), 2);
  EXPECT_STREQ(GetText(26111), "Keyboard 2");
  SetInt(kRow, 1);  // the letter row: B, then Enter adds it
  SetInt(kRowStep, 1);
  EXPECT_STREQ(GetText(26113), "< B >");
  SetInt(kRowGo, 1);
  SetInt(kRowGo, 1);
  SetInt(kRow, 2);  // take one back
  SetInt(kRowGo, 1);
  SetInt(kRow, 4);  // Store
  SetInt(kRowGo, 1);
  ASSERT_TRUE(Reach(7));
  EXPECT_STREQ(setup.controller_slots[1].name, "B");

  SetInt(kRow, 7);  // the slot chosen last is the first again on a new visit
  SetInt(kRowGo, 1);
  ASSERT_TRUE(Reach(5));
  EXPECT_EQ(GetInt(kSlot), 1);
  SetInt(kRow, 0);  // the player row: the next slot with a controller
  SetInt(kRowStep, 1);
  EXPECT_EQ(GetInt(kSlot), 2);
  EXPECT_EQ(Letters(), "B  ");
  SetInt(kChar, 'C');
  Back();
  ASSERT_TRUE(Reach(7));
  EXPECT_STREQ(setup.controller_slots[1].name, "B");

  GoToScreen(2);
  GoToScreen(frontend::kOptionsScreen);
  SetInt(kRow, frontend::kOptionsInitialsRow);
  SetInt(kRowGo, 1);
  ASSERT_TRUE(Reach(5));
  EXPECT_EQ(GetInt(kSlot), 1);
}

}  // namespace initials

namespace quick_match {

using QuickMatch = Exhibition;

// The quick match from the main menu: the controllers start on no side, back goes to the
// main menu, and its game is a short one between the rivals the league draws, with the
// player's own period length and mode of play kept to come back to.
TEST_F(QuickMatch, ItsGameIsAShortOneBetweenRivals) {
  setup.controller_slots[0].team_side = core::kSideHome;
  league.rivalry[0] = 5;  // home
  league.rivalry[1] = 7;  // away
  ASSERT_TRUE(Reach(FrontEndManager::kStartUp));
  GoToScreen(2);
  SetInt(31180, 1);  // the main menu's Quick match row
  SetInt(31181, 1);
  ASSERT_TRUE(Reach(1));
  EXPECT_EQ(manager->depth, 0) << "back goes no further than here";
  EXPECT_EQ(setup.controller_slots[0].team_side, core::kSideNone);
  EXPECT_EQ(GetInt(25014), 1);
  EXPECT_EQ(setup.period_length, 5);

  // Keyboard 1 (the first slot without joysticks) takes the home side with Right on its
  // row, keyboard 2 the away side with Enter twice; a slot without a controller has none.
  SetInt(kRow, 0);
  SetInt(kRowStep, 1);
  SetInt(kRow, 1);
  SetInt(kRowGo, 1);
  SetInt(kRowGo, 1);
  SetInt(kRow, 4);
  SetInt(kRowGo, 1);
  EXPECT_EQ(GetInt(25018), 1);

  SetInt(kRow, 6);  // Start now
  SetInt(kRowGo, 1);
  for (int i = 0; i < 3; ++i) manager->Tick();
  EXPECT_EQ(setup.controller_slots[0].team_side, core::kSideHome);
  EXPECT_EQ(setup.controller_slots[1].team_side, core::kSideAway);
  EXPECT_EQ(shell.modes, std::vector<std::int32_t>{1});
  EXPECT_EQ(league.rivalry_picks, 1);
  EXPECT_EQ(setup.home_team, 5);
  EXPECT_EQ(setup.away_team, 7);
  EXPECT_EQ(setup.game_kind, core::kGameKindDemo | core::kGameKindExhibition);
  EXPECT_EQ(setup.period_length, 2);
  EXPECT_EQ(setup.saved_period_length, 5);
  EXPECT_EQ(setup.mode_of_play, 1);
  EXPECT_EQ(setup.home_jersey, 0);
  EXPECT_EQ(setup.away_jersey, 1);
  EXPECT_EQ(setup.ticker, 1);
}

// Leaving for anything but the game still draws the rivals (the league without
// rivalries leaves the teams), and sets nothing of the game up.
TEST_F(QuickMatch, LeavingForTheMainMenuDrawsRivalsOnly) {
  setup.away_team = 3;
  setup.home_team = 4;
  ASSERT_TRUE(Reach(FrontEndManager::kStartUp));
  GoToScreen(1);
  SetInt(kRow, 7);  // Main menu
  SetInt(kRowGo, 1);
  ASSERT_TRUE(Reach(2));
  EXPECT_EQ(league.rivalry_picks, 1);
  EXPECT_EQ(setup.away_team, 3);
  EXPECT_EQ(setup.home_team, 4);
  EXPECT_EQ(setup.game_kind, core::kGameKindExhibition);
  EXPECT_EQ(setup.period_length, 5);
  EXPECT_TRUE(shell.modes.empty());

  league.rivalry[0] = 9;
  league.rivalry[1] = 10;
  GoToScreen(1);
  Press(kVkEscape);  // nothing on the quick match
  manager->Tick();
  EXPECT_EQ(manager->next_screen, 1);
  GoToScreen(2);
  EXPECT_EQ(setup.home_team, 9);
  EXPECT_EQ(setup.away_team, 10);
}

// After the quick match's game the front end comes back to the quick match with the
// player's period length and mode of play; a game broken off by a key comes back to
// the main menu.
TEST_F(QuickMatch, AfterItsGameTheFrontEndComesBackToIt) {
  struct Case {
    std::uint16_t flags;
    std::uint16_t screen;
  };
  for (const Case& c : {Case{0x4100, 1}, Case{0x410F, 2}}) {
    SCOPED_TRACE(c.screen);
    frontend::StopFrontEnd();
    setup.game_kind = c.flags;
    setup.fe_entry_state = 6;
    setup.period_length = 2;
    setup.saved_period_length = 4;
    setup.mode_of_play = 1;
    setup.saved_mode_of_play = 3;
    ASSERT_TRUE(frontend::StartFrontEnd(shell, &canvas));
    manager = frontend::g_FrontEndManager;
    EXPECT_TRUE(Reach(c.screen));
    EXPECT_EQ(setup.period_length, 4);
    EXPECT_EQ(setup.mode_of_play, 3);
    EXPECT_EQ(setup.game_kind, core::kGameKindExhibition);
  }
}

// The menus' music starts as the main menu, the quick match and the after-match screen
// are prepared (not the set-up screens); the maker's movie starts with its sound; the
// league shows its simulation's progress while the front end runs.
TEST_F(QuickMatch, SoundsAndProgress) {
  using Sound = std::pair<int, std::uint32_t>;
  EXPECT_TRUE(league.progress_shown);
  ASSERT_TRUE(Reach(FrontEndManager::kStartUp));
  EXPECT_EQ(shell.sounds, (std::vector<Sound>{{frontend::kSoundMakerMovie, 1}}));
  shell.sounds.clear();
  for (std::uint16_t screen : {2, 4, 7, 1, 58}) GoToScreen(screen);
  const Sound music{frontend::kSoundMenuMusic, 1};
  EXPECT_EQ(shell.sounds, (std::vector<Sound>{music, music, music}));

  // A simulated game's progress: one pass of input, drawing and the pause.
  const int pauses = shell.pauses;
  frontend::FeDatabaseProgress(5, 7, 3, 1);
  EXPECT_EQ(shell.pauses, pauses + 1);
  frontend::StopFrontEnd();
  EXPECT_FALSE(league.progress_shown);
  frontend::FeDatabaseProgress(5, 7, 3, 1);  // without a front end: nothing
  EXPECT_EQ(shell.pauses, pauses + 1);
}

}  // namespace quick_match

}  // namespace
}  // namespace frontend_test
