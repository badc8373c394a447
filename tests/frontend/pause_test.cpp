// The pause menu over the built pause pages, drawing into a RecordingCanvas: the
// controller's steps and page layers, the main list as the match allows it, the ways
// out (resume, leave, quit) and the score summary's texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/block_heap.h"
#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "core/game_setup.h"
#include "frontend/fe_selection.h"
#include "frontend/fe_shell.h"
#include "frontend/fe_stats.h"
#include "frontend/pause/pause_cells.h"
#include "frontend/pause/pause_items.h"
#include "frontend/pause/pause_main.h"
#include "frontend/pause/pause_menu.h"
#include "game/game_controller.h"
#include "game/team.h"
#include "game/team_roster.h"
#include "gui/screen_engine.h"
#include "gui/screen_format.h"
#include "gui/support/recording_canvas.h"
#include "input/controller_manager.h"
#include "league/league.h"
#include "league/record_table.h"
#include "opal3d/names.h"
#include "platform/log.h"
#include "present/overlay_language.h"
#include "support/data_root.h"
#include "support/fake_joystick_service.h"
#include "support/fe_fixture_league.h"

namespace {

using frontend::PauseMenu;

// The shell's settings side as the option pages use it: every graphics command and sound
// event, in order.
class RecordingShell : public frontend::FeShell {
 public:
  void RequestMode(std::int32_t) override {}
  void PauseFiveMs() override {}
  void StartMovie(const char*) override {}
  void ResetDisplay() override {}
  bool Running() override { return true; }
  void SoundEvent(int event, std::uint32_t p1) override { sounds.emplace_back(event, p1); }
  void ApplyGraphic(frontend::FeGraphic which, int value) override { graphics.emplace_back(which, value); }
  std::vector<std::pair<int, std::uint32_t>> sounds;
  std::vector<std::pair<frontend::FeGraphic, int>> graphics;
};

class PauseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetLogQuiet(true);
    ASSERT_NE(core::CreateCoreHeap(), nullptr);
    saved_bus_ = core::g_EvtMan;
    core::g_EvtMan = &bus_;
    bus_.Subscribe(&PauseTest::Record, this, 1, 0xFFFFFFFFu);
    saved_setup_ = core::g_GameSetup;
    core::g_GameSetup = &setup_;
    setup_.period_length = 5;
    saved_period_ = game::g_PeriodNumber;
    saved_minutes_ = game::g_ClockMinutes;
    game::g_PeriodNumber = 2;
    game::g_ClockMinutes = 3;
    saved_hooks_ = PauseMenu::Hooks();
    PauseMenu::Hooks() = {};
    PauseMenu::Hooks().net_role = [this] { return role_; };
    PauseMenu::Hooks().net_command = [this](std::int32_t code, std::int32_t) { commands_.push_back(code); };
    PauseMenu::Hooks().clock = [this] { return clock_; };
    PauseMenu::Hooks().repost_saved = [this] { ++reposts_; };
    PauseMenu::Hooks().shell = &shell_;
    // The pause texts live in the overlay table a match registers.
    ASSERT_TRUE(language_.Load(0));
    PauseMenu::Create(&canvas_);
    ASSERT_TRUE(PauseMenu::Exists());
  }
  void TearDown() override {
    PauseMenu::Destroy();
    language_.Unload();
    PauseMenu::Hooks() = saved_hooks_;
    bus_.Unsubscribe(&PauseTest::Record);
    core::g_EvtMan = saved_bus_;
    core::g_GameSetup = saved_setup_;
    game::g_PeriodNumber = saved_period_;
    game::g_ClockMinutes = saved_minutes_;
    platform::SetLogQuiet(false);
  }
  static int Record(void* self, core::GameEvent* event) {
    static_cast<PauseTest*>(self)->events_.push_back(event->type);
    return 0;
  }
  std::vector<std::uint32_t> Delivered() {
    core::EvtMan::Process(&bus_);
    core::EvtMan::Flush(&bus_);
    return events_;
  }
  // Opens the menu and runs its first step (the background and the main list load).
  void OpenMenu() {
    PauseMenu::Open();
    PauseMenu::Step();
  }
  std::vector<std::uint32_t> MainList() {
    std::vector<std::uint32_t> items;
    for (std::uint32_t r = 0; r < frontend::PauseListCount(); ++r) items.push_back(frontend::PauseListItem(r));
    return items;
  }
  // Asks for page n in layer 1 (the background in layer 0) and steps: its texts have
  // storage once it is loaded.
  static void ShowPage(std::uint32_t page, std::uint32_t layer0 = 1) {
    PauseMenu::SetInt(frontend::kPauseLayer0, layer0);
    PauseMenu::SetInt(frontend::kPauseLayer1, page);
    PauseMenu::SetInt(frontend::kPauseCommand, frontend::kPauseLoadPages);
    PauseMenu::Step();
  }
  static void Press(std::uint32_t button) {
    gui::ScreenEngine::ButtonEvent(8, 2, button, 0);
    gui::ScreenEngine::ButtonEvent(8, 3, button, 0);
  }

  support::ScopedDataRoot root_{"", GLACIER_DATA_DIR};
  gui_test::RecordingCanvas canvas_;
  present::OverlayLanguage language_;
  core::EvtMan bus_;
  core::EvtMan* saved_bus_ = nullptr;
  core::GameSetup setup_{};
  core::GameSetup* saved_setup_ = nullptr;
  std::int16_t saved_period_ = 0;
  std::int32_t saved_minutes_ = 0;
  frontend::PauseMenuHooks saved_hooks_;
  std::uint8_t role_ = 0;
  std::uint32_t clock_ = 1000;
  int reposts_ = 0;
  RecordingShell shell_;
  std::vector<std::int32_t> commands_;
  std::vector<std::uint32_t> events_;
};

TEST_F(PauseTest, PauseControllerFirstStepLoadsTheBackgroundAndTheMainList) {
  PauseMenu* m = PauseMenu::Get();
  PauseMenu::Step();
  EXPECT_EQ(m->page[1], 0) << "a closed menu loads nothing";
  PauseMenu::Open();
  EXPECT_TRUE(PauseMenu::IsOpen());
  EXPECT_EQ(m->page[1], 0) << "opening loads nothing by itself";
  PauseMenu::Step();
  EXPECT_EQ(m->page[0], 1);
  EXPECT_EQ(m->page[1], 2);
  EXPECT_EQ(m->loaded[0], 1);
  EXPECT_EQ(m->loaded[1], 1);
  EXPECT_EQ(PauseMenu::GetInt(frontend::kPauseLoaded), 1);
  EXPECT_EQ(m->stepped, 1);
  EXPECT_GT(frontend::PauseListCount(), 0u) << "the main list page builds its list as it opens";
  // Opening again changes nothing.
  PauseMenu::SetInt(frontend::kPauseLayer1, 15);
  PauseMenu::Open();
  EXPECT_EQ(PauseMenu::GetInt(frontend::kPauseLayer1), 15);
  EXPECT_EQ(PauseMenu::GetInt(frontend::kPauseCommand), static_cast<std::int32_t>(frontend::kPauseIdle));
}

TEST_F(PauseTest, PauseControllerLoadsOnlyChangedPagesInRange) {
  PauseMenu* m = PauseMenu::Get();
  OpenMenu();
  // 3001 with the same pages only redraws: the main list keeps its built list.
  const std::uint32_t count = frontend::PauseListCount();
  PauseMenu::SetInt(frontend::kPauseCommand, frontend::kPauseLoadPages);
  PauseMenu::Step();
  EXPECT_EQ(m->page[1], 2);
  EXPECT_EQ(frontend::PauseListCount(), count);
  // Page numbers outside 1-23 load nothing.
  for (const std::uint32_t page : {24u, 0xFFFFFFFFu}) {
    PauseMenu::SetInt(frontend::kPauseLayer1, page);
    PauseMenu::SetInt(frontend::kPauseCommand, frontend::kPauseLoadPages);
    PauseMenu::Step();
    EXPECT_EQ(m->page[1], 0) << page;
    EXPECT_EQ(m->loaded[1], 0) << page;
    // Never left without a page: the main list comes back.
    PauseMenu::Step();
    EXPECT_EQ(m->page[1], 2) << page;
    EXPECT_EQ(m->loaded[1], 1) << page;
  }
  EXPECT_STREQ(frontend::PausePageName(1), "MenuBack");
  EXPECT_STREQ(frontend::PausePageName(23), "Menu22");
  EXPECT_STREQ(frontend::PausePageName(24), "");
}

TEST_F(PauseTest, PauseControllerPageClockRunsOnlyWhileLayerOneIsLoaded) {
  PauseMenu* m = PauseMenu::Get();
  OpenMenu();
  clock_ += 40;
  PauseMenu::Step();
  EXPECT_EQ(m->clock_ms, 40u);
  // The quit page: layer 0 empty, layer 1 loaded; then nothing in layer 1.
  PauseMenu::SetInt(frontend::kPauseLayer1, 0);
  PauseMenu::SetInt(frontend::kPauseCommand, frontend::kPauseLoadPages);
  clock_ += 10;
  PauseMenu::Step();
  EXPECT_EQ(m->clock_ms, 0u) << "a page load restarts the clock";
  clock_ += 500;
  PauseMenu::Step();
  EXPECT_EQ(m->clock_ms, 0u) << "no page in layer 1: the clock stands";
}

TEST_F(PauseTest, PauseControllerResumeOnEachNetworkRole) {
  struct Case {
    std::uint8_t role;
    bool closes;
    std::vector<std::int32_t> commands;  // sent from Open to the step after resume
    bool posts_resume;
  } cases[] = {{0, true, {29}, true}, {1, true, {17, 29}, true}, {2, false, {29}, false}};
  for (const Case& c : cases) {
    role_ = c.role;
    commands_.clear();
    events_.clear();
    const int reposts = reposts_;
    OpenMenu();
    // Resume is the main list's next-to-last row.
    const std::uint32_t resume_row = frontend::PauseListCount() - 2;
    ASSERT_EQ(frontend::PauseListItem(resume_row), 1u);
    PauseMenu::SetInt(frontend::kMainChoice, resume_row);
    PauseMenu::Step();
    EXPECT_EQ(PauseMenu::IsOpen(), !c.closes) << int{c.role};
    EXPECT_EQ(commands_, c.commands) << int{c.role};
    const std::vector<std::uint32_t> delivered = Delivered();
    EXPECT_EQ(delivered == std::vector<std::uint32_t>{core::kEvtResume}, c.posts_resume) << int{c.role};
    EXPECT_EQ(reposts_, reposts + (c.closes ? 1 : 0)) << int{c.role};
    PauseMenu::CloseNow();
  }
}

// Escape goes back a page, as a controller's second button does there: from a help
// page to the options list, from the options list to the main list, and only from the
// main list does it resume.
TEST_F(PauseTest, PauseControllerEscapeGoesBackAPage) {
  input::testing::FakeJoystickService joysticks;
  input::ControllerManager controllers(joysticks);
  input::ControllerManager* const saved = input::g_ControllerManager;
  input::g_ControllerManager = &controllers;
  OpenMenu();
  ShowPage(6);
  ASSERT_EQ(PauseMenu::Get()->loaded[1], 1);
  const std::uint32_t pages[] = {15, 2};
  for (std::uint32_t page : pages) {
    controllers.Keyboard().OnKeyDown(27, 0);
    controllers.Keyboard().OnKeyUp(27, 0);
    PauseMenu::Tick();
    PauseMenu::Step();
    EXPECT_EQ(PauseMenu::Get()->page[1], page);
    EXPECT_TRUE(PauseMenu::IsOpen());
  }
  controllers.Keyboard().OnKeyDown(27, 0);
  PauseMenu::Tick();
  EXPECT_FALSE(PauseMenu::IsOpen());
  input::g_ControllerManager = saved;
}

TEST_F(PauseTest, PauseControllerCloseNowUnloadsAndRepostsOnce) {
  PauseMenu* m = PauseMenu::Get();
  EXPECT_EQ(PauseMenu::CloseNow(), 0u) << "nothing to close";
  OpenMenu();
  EXPECT_EQ(PauseMenu::CloseNow(), 1u);
  EXPECT_EQ(PauseMenu::CloseNow(), 0u);
  EXPECT_FALSE(PauseMenu::IsOpen());
  EXPECT_EQ(m->page[0], 0);
  EXPECT_EQ(m->page[1], 0);
  EXPECT_EQ(m->loaded[1], 0);
  EXPECT_EQ(reposts_, 1);
  // Opened again, the first step loads the pages afresh.
  OpenMenu();
  EXPECT_EQ(m->page[1], 2);
  EXPECT_EQ(m->loaded[1], 1);
}

TEST_F(PauseTest, PauseControllerLogoNamesComeOnlyFromSafeAbbreviations) {
  const struct {
    std::uint32_t team;
    const char* abbreviation;
    const char* path;
  } rows[] = {
      {3, "MTL", "art/pause/logos/03MTL_lrg.o3d"},         {27, "ab12", "art/pause/logos/27ab12_lrg.o3d"},
      {3, "", "art/pause/logos/placeholder_lrg.o3d"},      {3, "ABCDE", "art/pause/logos/placeholder_lrg.o3d"},
      {3, "../x", "art/pause/logos/placeholder_lrg.o3d"},  {3, "A B", "art/pause/logos/placeholder_lrg.o3d"},
      {3, nullptr, "art/pause/logos/placeholder_lrg.o3d"}, {100, "MTL", "art/pause/logos/placeholder_lrg.o3d"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(frontend::PauseLogoPath(row.team, row.abbreviation), row.path)
        << (row.abbreviation ? row.abbreviation : "null");
}

TEST_F(PauseTest, PauseMainListFollowsTheMatchAndTheNetworkRole) {
  const struct {
    const char* name;
    std::uint8_t role;
    std::int16_t period;
    std::int32_t minutes;
    std::int32_t replay_state;
    std::vector<std::uint32_t> items;
  } cases[] = {
      {"local, before the face-off", 0, 1, 5, 0, {2, 3, 4, 6, 7, 8, 9, 1, 10}},
      {"local, in play", 0, 2, 3, 0, {2, 3, 4, 5, 6, 7, 8, 9, 1, 10}},
      {"local, a replay clip playing", 0, 2, 3, -2, {3, 4, 5, 6, 7, 8, 9, 1, 10}},
      {"server, in play", 1, 1, 4, 0, {3, 5, 6, 7, 8, 1, 10}},
      {"server, before the face-off", 1, 1, 5, 0, {3, 6, 7, 8, 1, 10}},
      {"client", 2, 2, 3, 0, {7, 8, 1, 10}},
  };
  for (const auto& c : cases) {
    role_ = c.role;
    game::g_PeriodNumber = c.period;
    game::g_ClockMinutes = c.minutes;
    PauseMenu::Hooks().replay_state = [&c] { return c.replay_state; };
    PauseMenu::SetInt(frontend::kMainBuild, 1);
    EXPECT_EQ(MainList(), c.items) << c.name;
    EXPECT_EQ(PauseMenu::GetInt(frontend::kMainCount), static_cast<std::int32_t>(c.items.size())) << c.name;
  }
}

TEST_F(PauseTest, PauseMainChoicesNamePagesAndRowsPastTheListChooseNothing) {
  OpenMenu();
  ASSERT_EQ(MainList(), (std::vector<std::uint32_t>{2, 3, 4, 5, 6, 7, 8, 9, 1, 10}));
  const struct {
    std::uint32_t row;
    std::int32_t layer0, layer1;
  } rows[] = {{1, 1, 8}, {5, 1, 14}, {6, 1, 15}, {9, 0, 23}, {10, 0, 23}, {99, 0, 23}, {0xFFFFFFFFu, 0, 23}};
  for (const auto& r : rows) {
    PauseMenu::SetInt(frontend::kMainChoice, r.row);
    EXPECT_EQ(PauseMenu::GetInt(frontend::kPauseLayer0), r.layer0) << r.row;
    EXPECT_EQ(PauseMenu::GetInt(frontend::kPauseLayer1), r.layer1) << r.row;
  }
  // The replay row starts the manual replay with layer 0 emptied.
  PauseMenu::SetInt(frontend::kMainChoice, 0);
  EXPECT_EQ(PauseMenu::GetInt(frontend::kPauseLayer0), 0);
  EXPECT_EQ(PauseMenu::GetInt(frontend::kPauseLayer1), 3);
  EXPECT_EQ(Delivered(), std::vector<std::uint32_t>{core::kEvtManualReplay});
}

TEST_F(PauseTest, PauseMainLeaveResumesOncePerVisit) {
  OpenMenu();
  PauseMenu::SetInt(frontend::kMainLeave, 1);
  PauseMenu::SetInt(frontend::kMainLeave, 1);
  EXPECT_EQ(Delivered(), std::vector<std::uint32_t>{core::kEvtResume});
  PauseMenu::Step();
  EXPECT_FALSE(PauseMenu::IsOpen());
}

TEST_F(PauseTest, PauseMainTheMainListPageAnswersThePad) {
  PauseMenu* m = PauseMenu::Get();
  OpenMenu();
  // Down twice, then accept: row 2 (the line page's team choice, both teams without
  // humans here) is asked for and loaded on the next step; its back (the pad's second
  // button) brings the main list again.
  Press(2);
  Press(2);
  Press(5);
  EXPECT_EQ(PauseMenu::GetInt(frontend::kPauseLayer1), 9);
  EXPECT_EQ(PauseMenu::GetInt(frontend::kPauseCommand), static_cast<std::int32_t>(frontend::kPauseLoadPages));
  PauseMenu::Step();
  EXPECT_EQ(m->page[1], 9);
  EXPECT_EQ(m->loaded[1], 1);
  Press(6);
  PauseMenu::Step();
  EXPECT_EQ(m->page[1], 2);
  EXPECT_EQ(m->loaded[1], 1);
  // The options list: rules, sound, graphics, the camera and the four help pages; its
  // back (the pad's second button) returns to the main list; resume from its row: the
  // page's load request does not keep the menu open.
  ShowPage(15);
  ASSERT_EQ(m->page[1], 15);
  EXPECT_EQ(frontend::PauseListCount(), 8u);
  Press(6);
  PauseMenu::Step();
  ASSERT_EQ(m->page[1], 2);
  for (std::uint32_t r = 0; r < frontend::PauseListCount() - 2; ++r) Press(2);
  Press(5);
  PauseMenu::Step();
  EXPECT_FALSE(PauseMenu::IsOpen());
}

TEST_F(PauseTest, PauseMainQuitRuleAndTheMatchEnd) {
  frontend::PauseMatchState s;
  const struct {
    std::uint16_t situation;
    int period;
    int goals_a, goals_b;
    std::uint8_t overtime;
    std::uint8_t kind;
  } rows[] = {
      {1024, 3, 2, 1, 0, 6}, {1024, 3, 2, 2, 0, 8}, {1024, 4, 2, 2, 1, 6}, {1024, 5, 2, 2, 0, 8},
      {1024, 4, 3, 2, 0, 6}, {1024, 2, 3, 1, 0, 8}, {0, 3, 3, 1, 0, 8},    {512, 4, 1, 1, 1, 8},
  };
  for (const auto& r : rows) {
    s.situation = r.situation;
    s.period = r.period;
    s.goals = {r.goals_a, r.goals_b};
    s.overtime_flag = r.overtime;
    EXPECT_EQ(frontend::QuitStartKind(s), r.kind)
        << r.situation << " " << r.period << " " << r.goals_a << "-" << r.goals_b << " " << int{r.overtime};
  }
  // The quit page: the question, then the match ends with the start kind of the rule.
  role_ = 1;
  std::vector<std::uint8_t> roles;
  PauseMenu::Hooks().set_net_role = [&roles](std::uint8_t r) { roles.push_back(r); };
  OpenMenu();
  ShowPage(23, 0);
  EXPECT_STREQ(gui::ScreenEngine::GetText(frontend::kQuitQuestion), "Leave this match?");
  PauseMenu::SetInt(frontend::kQuitYes, 1);
  EXPECT_EQ(setup_.fe_entry_state, 8);
  EXPECT_EQ(roles, std::vector<std::uint8_t>{3});
  PauseMenu::Step();
  EXPECT_FALSE(PauseMenu::IsOpen());
}

TEST_F(PauseTest, PauseMainPeriodClockFormats) {
  const struct {
    int m, s, t;
    const char* text;
  } rows[] = {{12, 5, 0, "12:05"}, {10, 0, 0, "10:00"}, {7, 5, 3, "7:05"}, {1, 59, 9, "1:59"},
              {0, 17, 3, "17.3"},  {0, 10, 0, "10.0"},  {0, 7, 3, "7.3"},  {0, 0, 0, "0.0"}};
  for (const auto& r : rows) EXPECT_EQ(frontend::PeriodClockText(r.m, r.s, r.t), r.text);
}

// The summaries over the fixture match (home club 0 is team A, 4 goals on 8 + 7 + 5 shots;
// the away club 1, record 0 of the match's statistics, is team B), in the third period.
TEST_F(PauseTest, PauseMainScoreSummaryAndClubStatisticsOfTheMatch) {
  frontend_test::FixtureLeague league;
  league.MatchStats(0).Set(league::TeamGameStats::goals, 2);
  league.MatchStats(0).Set(league::TeamGameStats::period1Shots, 3);
  game::g_PeriodNumber = 3;
  game::g_ClockMinutes = 0;
  OpenMenu();
  ShowPage(8);
  ASSERT_EQ(PauseMenu::Get()->loaded[1], 1);
  const auto text = [](std::uint16_t widget) { return std::string(gui::ScreenEngine::GetText(widget)); };
  EXPECT_EQ(text(frontend::kGoalsA), "4");
  EXPECT_EQ(text(frontend::kGoalsB), "2");
  const char* shots[] = {"8", "3", "7", "0", "5", "0", "-", "-"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(text(static_cast<std::uint16_t>(frontend::kShots1A + i)), shots[i]) << i;
  EXPECT_EQ(text(frontend::kShotsTotalA), "20");
  EXPECT_EQ(text(frontend::kShotsTotalB), "3");
  EXPECT_EQ(text(frontend::kPeriodName), "3rd");
  EXPECT_EQ(text(frontend::kPeriodSuffix), "period");
  EXPECT_EQ(PauseMenu::GetInt(frontend::kLogoA), 0) << "club 0 is the first of the logo order";
  EXPECT_EQ(PauseMenu::GetInt(frontend::kLogoB), 1);
  game::g_PeriodNumber = 5;
  PauseMenu::SetInt(frontend::kSummaryEnter, 1);
  EXPECT_EQ(text(frontend::kPeriodName), "2OT");
  EXPECT_EQ(text(frontend::kPeriodSuffix), "");
  EXPECT_EQ(text(frontend::kShotsTotalA), "20") << "overtime shows once reached";

  // Team B's passes: 2 completed, 3 missed, 1 picked off; a minute and five seconds
  // with the puck. Each club's column is headed by its short name.
  league.MatchStats(0).Set(league::TeamGameStats::passesCompleted, 2);
  league.MatchStats(0).Set(league::TeamGameStats::passesNotCompleted, 3);
  league.MatchStats(0).Set(league::TeamGameStats::passesIntercepted, 1);
  league.MatchStats(0).Set(league::TeamGameStats::possessionMinutes, 1);
  league.MatchStats(0).Set(league::TeamGameStats::possessionSeconds, 5);
  auto* clubs = static_cast<league::GameTeamTable*>(
      league.synthetic().league().CreateSlot(league::slot::kGameTeams, league::GameTeam::kTableId, 2));
  for (const auto& [id, name] : {std::pair{frontend_test::FixtureLeague::kHome, "HOM"},
                                 std::pair{frontend_test::FixtureLeague::kAway, "AWY"}}) {
    league::GameTeam* club = clubs->AppendZeroed();
    club->Set(league::GameTeam::teamId, id);
    club->SetText(league::GameTeam::abbreviation, name);
  }
  ShowPage(14);
  ASSERT_EQ(PauseMenu::Get()->loaded[1], 1);
  EXPECT_EQ(text(frontend::kClubNameA), "HOM");
  EXPECT_EQ(text(frontend::kClubNameB), "AWY");
  // Passes read completed of tried, as every other pair on the page and in the
  // after-match table; every row says what the after-match table says.
  for (const auto& [row, expected] : {std::pair{11u, "2/6"}, std::pair{12u, "33.3"}, std::pair{17u, "1:05"}}) {
    PauseMenu::SetInt(frontend::kClubRowB, row);
    EXPECT_EQ(text(frontend::kClubTextB), expected) << row;
  }
  for (std::uint32_t row = 0; row < 18; ++row) {
    PauseMenu::SetInt(frontend::kClubRowA, row);
    EXPECT_EQ(text(frontend::kClubTextA), frontend::FeMatchComparisonText(row, frontend_test::FixtureLeague::kHome))
        << row;
  }
  // Club statistics: team A's goals, face-offs won of taken, and the rows past the last.
  const struct {
    std::uint32_t row;
    const char* text;
  } rows[] = {{0, "4"}, {1, "20"}, {7, "2/3"}, {10, "3"}, {18, ""}, {0xFFFFFFFFu, ""}};
  for (const auto& r : rows) {
    PauseMenu::SetInt(frontend::kClubRowA, r.row);
    EXPECT_EQ(text(frontend::kClubTextA), r.text) << r.row;
  }
  PauseMenu::SetInt(frontend::kClubRowB, 0);
  EXPECT_EQ(text(frontend::kClubTextB), "2");
}

TEST_F(PauseTest, PauseMainReplayControlWordAndTime) {
  // Each transport mode from a word running mode 0 (0x80) with the display bit 0x01.
  const struct {
    std::uint32_t before, mode, after;
  } rows[] = {
      {0x81, 0, 0x81},  // mode 0 again: no start bit
      {0x81, 1, 0x01 | 0x200 | 0x40000},
      {0x81, 2, 0x01 | 0x400 | 0x10000},
      {0x81, 3, 0x01 | 0x100 | 0x100000},
      {0x01, 0, 0x01 | 0x80 | 0x4000},
      {0x81, 4, 0x01 | 0x2000},              // ends the running state
      {0x501, 99, 0x01 | 0x8000 | 0x80000},  // every running state ends
      {0x01, 4, 0x01},
  };
  for (const auto& r : rows) EXPECT_EQ(frontend::TransportWord(r.before, r.mode), r.after) << r.before << " " << r.mode;
  const struct {
    std::uint32_t time;
    const char* text;
  } times[] = {{0, "0:00.00"},
               {(75u << 16) | (64u << 9), "1:15.50"},
               {(9u << 16) | (127u << 9) | 0x1FF, "0:09.99"},
               {(600u << 16) | (1u << 9), "10:00.00"}};
  for (const auto& t : times) EXPECT_EQ(frontend::ReplayTimeText(t.time), t.text) << t.time;
}

TEST_F(PauseTest, PauseMainReplayPageStartsAndReturnsOnce) {
  PauseMenu* m = PauseMenu::Get();
  OpenMenu();
  PauseMenu::SetInt(frontend::kMainChoice, 0);
  PauseMenu::SetInt(frontend::kPauseCommand, frontend::kPauseLoadPages);
  PauseMenu::Step();
  EXPECT_EQ(m->page[0], 0);
  EXPECT_EQ(m->page[1], 3);
  EXPECT_TRUE(PauseMenu::IsReplayActive()) << "the replay page says so as it opens";
  // The panel hides and shows again.
  PauseMenu::SetInt(frontend::kReplayPanel, 1);
  PauseMenu::Step();
  EXPECT_EQ(m->page[1], 4);
  PauseMenu::SetInt(frontend::kReplayPanel, 1);
  PauseMenu::Step();
  EXPECT_EQ(m->page[1], 3);
  events_.clear();
  PauseMenu::ReturnFromReplay();
  PauseMenu::ReturnFromReplay();
  EXPECT_FALSE(PauseMenu::IsReplayActive());
  std::vector<std::uint32_t> delivered = Delivered();
  std::sort(delivered.begin(), delivered.end());
  EXPECT_EQ(delivered, std::vector<std::uint32_t>({core::kEvtManualReplay, core::kEvtPauseMenu}));
  PauseMenu::Step();
  EXPECT_EQ(m->page[1], 2);
  EXPECT_TRUE(PauseMenu::IsOpen());
}

// The camera page: the zoom slider's conversion both ways, the preview events (129 on
// every change, 130 once on leaving after one) and the values that change nothing.
TEST_F(PauseTest, PauseOptionsCameraZoomAndPreview) {
  const struct {
    std::uint8_t zoom;
    std::uint32_t slider;
  } shown[] = {{0, 0}, {12, 0}, {13, 1}, {127, 5}, {128, 5}, {242, 9}, {255, 10}};
  for (const auto& r : shown) EXPECT_EQ(frontend::ZoomSlider(r.zoom), r.slider) << int{r.zoom};

  OpenMenu();
  setup_.camera = 2;
  ShowPage(5);
  setup_.overhead_zoom = 127;
  PauseMenu::SetInt(frontend::kCameraEnter, 1);
  EXPECT_EQ(PauseMenu::GetInt(frontend::kCameraZoom), 5);
  PauseMenu::SetInt(frontend::kCameraCell, 0);
  EXPECT_STREQ(gui::ScreenEngine::GetText(frontend::kCameraText), frontend::PauseItemText(11));
  PauseMenu::SetInt(frontend::kCameraCell, 6);
  EXPECT_STREQ(gui::ScreenEngine::GetText(frontend::kCameraText), "") << "row 6 ends the list";
  // Leaving without a change posts nothing.
  events_.clear();
  PauseMenu::SetInt(frontend::kCameraDone, 1);
  EXPECT_TRUE(Delivered().empty());
  EXPECT_EQ(PauseMenu::GetInt(frontend::kPauseLayer1), 2);

  PauseMenu::SetInt(frontend::kCameraEnter, 1);
  PauseMenu::SetInt(frontend::kCameraZoom, 10);
  EXPECT_EQ(setup_.overhead_zoom, 255);
  PauseMenu::SetInt(frontend::kCameraZoom, 5);
  EXPECT_EQ(setup_.overhead_zoom, 127);
  // A slider past 10 and a camera past 5 change nothing (the byte would overflow, the
  // zoom table has six cameras).
  PauseMenu::SetInt(frontend::kCameraZoom, 26);
  EXPECT_EQ(setup_.overhead_zoom, 127);
  EXPECT_EQ(PauseMenu::GetInt(frontend::kCameraZoom), 5) << "the slider shows the zoom as it is";
  PauseMenu::SetInt(frontend::kCameraChoice, 6);
  EXPECT_EQ(setup_.camera, 2u);
  PauseMenu::SetInt(frontend::kCameraChoice, 0);
  EXPECT_EQ(setup_.camera, 0u);
  EXPECT_EQ(PauseMenu::GetInt(frontend::kCameraZoom), 5) << "the chase camera's zoom 128";
  EXPECT_EQ(setup_.chase_zoom, 128) << "showing a camera's zoom does not store it";
  PauseMenu::SetInt(frontend::kCameraDone, 1);
  PauseMenu::SetInt(frontend::kCameraDone, 1);
  std::vector<std::uint32_t> delivered = Delivered();
  std::sort(delivered.begin(), delivered.end());
  EXPECT_EQ(delivered, std::vector<std::uint32_t>({core::kEvtCameraSettings, core::kEvtCameraSettings,
                                                   core::kEvtCameraSettings, core::kEvtCameraPreviewEnds}))
      << "done without an enter before it does nothing";
}

// The rules page: enter shows the set-up and whether this machine serves; each rule's
// write rule; back goes to the options list.
TEST_F(PauseTest, PauseOptionsRulesWriteRules) {
  role_ = 1;
  setup_.penalties = 4;
  setup_.icing = 1;
  OpenMenu();
  PauseMenu::SetInt(frontend::kRulesEnter, 1);
  EXPECT_EQ(PauseMenu::GetInt(4402), 4);
  EXPECT_EQ(PauseMenu::GetInt(4406), 1);
  EXPECT_EQ(PauseMenu::GetInt(frontend::kRulesServer), 1);
  const struct {
    std::uint16_t widget;
    std::uint32_t value;
    std::uint8_t core::GameSetup::*setting;
    std::uint8_t stored;
  } rows[] = {
      {4402, 6, &core::GameSetup::penalties, 6},     {4403, 1, &core::GameSetup::injuries, 1},
      {4404, 5, &core::GameSetup::offsides, 1},      {4405, 2, &core::GameSetup::two_line_pass, 1},
      {4406, 0, &core::GameSetup::icing, 0},         {4407, 9, &core::GameSetup::fighting, 1},
      {4408, 0, &core::GameSetup::penalty_shots, 0}, {4409, 2, &core::GameSetup::line_change, 2},
  };
  for (const auto& r : rows) {
    PauseMenu::SetInt(r.widget, r.value);
    EXPECT_EQ(setup_.*r.setting, r.stored) << r.widget;
  }
  PauseMenu::SetInt(4402, 7);
  EXPECT_EQ(setup_.penalties, 6) << "a value past the rule's range is refused";
  EXPECT_EQ(PauseMenu::GetInt(4402), 6);
  PauseMenu::SetInt(frontend::kRulesBack, 1);
  EXPECT_EQ(PauseMenu::GetInt(frontend::kPauseLayer1), 15);
}

// The graphics pages: plain stores, the shell's commands (gamma among them) and the
// switch between the two halves, which only they make.
TEST_F(PauseTest, PauseOptionsGraphicsCommandsAndHalves) {
  role_ = 2;
  setup_.air = 1;
  setup_.gamma_level = 6;
  OpenMenu();
  PauseMenu::SetInt(frontend::kGraphicsEnterFirst, 1);
  EXPECT_EQ(PauseMenu::GetInt(4510), 6);
  EXPECT_EQ(PauseMenu::GetInt(frontend::kGraphicsNetworked), 1);
  EXPECT_TRUE(shell_.graphics.empty()) << "filling the page applies nothing";
  PauseMenu::SetInt(4504, 0);
  EXPECT_EQ(setup_.air, 0);
  PauseMenu::SetInt(4508, 0);
  PauseMenu::SetInt(4510, 8);
  PauseMenu::SetInt(4513, 1);
  PauseMenu::SetInt(4515, 3);
  PauseMenu::SetInt(4515, 4);
  EXPECT_EQ(PauseMenu::GetInt(4515), setup_.shadow_detail) << "shadows have four levels: the stored one shows";
  using G = frontend::FeGraphic;
  EXPECT_EQ(shell_.graphics,
            (std::vector<std::pair<G, int>>{{G::kPuckTrail, 0}, {G::kGamma, 8}, {G::kPlayer, 1}, {G::kShadow, 3}}));
  PauseMenu::SetInt(frontend::kGraphicsHalf, 1);
  EXPECT_EQ(PauseMenu::GetInt(frontend::kPauseLayer1), 2) << "not from another page";
  ShowPage(18);
  PauseMenu::SetInt(frontend::kGraphicsHalf, 1);
  EXPECT_EQ(PauseMenu::GetInt(frontend::kPauseLayer1), 19);
  PauseMenu::Step();
  PauseMenu::SetInt(frontend::kGraphicsHalf, 1);
  EXPECT_EQ(PauseMenu::GetInt(frontend::kPauseLayer1), 18);
}

// The sound page: a slider is its level times the channel's step, its switch follows,
// and the sound event carries the new volume; sliders past 10 change nothing.
TEST_F(PauseTest, PauseOptionsSoundEvents) {
  setup_.crowd_volume = 4 * core::kCrowdFactor;
  OpenMenu();
  PauseMenu::SetInt(frontend::kSoundEnter, 1);
  EXPECT_EQ(PauseMenu::GetInt(4604), 4);
  EXPECT_TRUE(shell_.sounds.empty());
  PauseMenu::SetInt(4603, 0);
  EXPECT_EQ(setup_.arena_music_volume, 0);
  EXPECT_EQ(setup_.arena_music_on, 0);
  PauseMenu::SetInt(4606, 10);
  EXPECT_EQ(setup_.color_com_volume, 65530);
  EXPECT_EQ(setup_.color_com_on, 1);
  setup_.announcer_on = 1;
  PauseMenu::SetInt(4605, 0);
  EXPECT_EQ(setup_.announcer_on, 1) << "the announcer has no switch";
  PauseMenu::SetInt(4602, 11);
  EXPECT_EQ(setup_.arena_fx_volume, 10 * core::kArenaFxFactor);
  EXPECT_EQ(PauseMenu::GetInt(4602), 10);
  EXPECT_EQ(shell_.sounds, (std::vector<std::pair<int, std::uint32_t>>{{58, 0}, {61, 65530}, {60, 0}}));
}

// The controller page with three pads and the two keyboard players: five slots in use,
// the pads first; positions set the slots' teams (1 takes a slot off both), and the
// human count follows; done brings the main list back.
TEST_F(PauseTest, PauseOptionsControllerSlotsAndHumanCount) {
  input::testing::FakeJoystickService joysticks;
  for (int pad = 0; pad < 3; ++pad) joysticks.Plug(pad, 4);
  input::ControllerManager controllers(joysticks);
  input::ControllerManager* const saved = input::g_ControllerManager;
  input::g_ControllerManager = &controllers;
  input::ControllerManager::PollTask(&controllers);
  setup_.controller_slots[0].team_side = core::kSideHome;
  setup_.controller_slots[7].team_side = core::kSideAway;
  OpenMenu();
  PauseMenu::SetInt(frontend::kControllersEnter, 1);
  const std::uint32_t devices[] = {3, 4, 5, 0, 1};
  for (int i = 0; i < 6; ++i) {
    const auto n = static_cast<std::uint16_t>(i);
    EXPECT_EQ(PauseMenu::GetInt(frontend::kSlotUsed + n), i < 5 ? 1 : 0) << i;
    if (i < 5) {
      EXPECT_EQ(PauseMenu::GetInt(frontend::kSlotDevice + n), static_cast<std::int32_t>(devices[i])) << i;
    }
  }
  EXPECT_EQ(PauseMenu::GetInt(frontend::kSlotPosition), 2) << "slot 1 kept team A";
  EXPECT_EQ(setup_.controller_slots[7].team_side, core::kSideNone) << "slots past the used ones play for no team";
  EXPECT_EQ(frontend::PauseHumanControllers(0), 1);
  PauseMenu::SetInt(frontend::kSlotPositionFirst + 1, 0);
  PauseMenu::SetInt(frontend::kSlotPositionFirst + 2, 0);
  EXPECT_EQ(frontend::PauseHumanControllers(1), 2);
  PauseMenu::SetInt(frontend::kSlotPositionFirst, 1);
  PauseMenu::SetInt(frontend::kSlotPositionFirst + 3, 7);
  EXPECT_EQ(frontend::PauseHumanControllers(0), 0);
  EXPECT_EQ(setup_.controller_slots[3].team_side, core::kSideNone);
  PauseMenu::SetInt(frontend::kHeaderFlag, 0);
  PauseMenu::SetInt(frontend::kControllersDone, 1);
  EXPECT_EQ(PauseMenu::GetInt(frontend::kHeaderFlag), 1);
  EXPECT_EQ(PauseMenu::GetInt(frontend::kPauseLayer1), 2);
  input::g_ControllerManager = saved;
}

// The compiled settings pages answer the pad: up and down pick a row, left and right
// change only that row's setting; a value the setting refuses leaves it as it is.
TEST_F(PauseTest, PauseOptionsTheSettingsPagesAnswerThePad) {
  setup_.penalties = 2;
  setup_.injuries = 0;
  setup_.offsides = 0;
  OpenMenu();
  ShowPage(16);
  ASSERT_EQ(PauseMenu::Get()->loaded[1], 1);
  EXPECT_EQ(PauseMenu::GetInt(4402), 2) << "the page filled itself as it opened";
  Press(4);
  EXPECT_EQ(setup_.penalties, 3);
  Press(2);
  Press(4);
  Press(4);
  EXPECT_EQ(setup_.injuries, 1) << "past the last value nothing changes";
  EXPECT_EQ(setup_.penalties, 3);
  Press(2);
  Press(4);
  EXPECT_EQ(setup_.offsides, 1);
  Press(3);
  EXPECT_EQ(setup_.offsides, 0);
  Press(1);
  Press(3);
  EXPECT_EQ(setup_.injuries, 0);
  Press(6);
  PauseMenu::Step();
  EXPECT_EQ(PauseMenu::Get()->page[1], 15) << "back to the options list";

  setup_.crowd_volume = 0;
  ShowPage(17);
  Press(2);
  Press(2);
  Press(4);
  EXPECT_EQ(setup_.crowd_volume, core::kCrowdFactor);
  EXPECT_EQ(shell_.sounds, (std::vector<std::pair<int, std::uint32_t>>{{59, core::kCrowdFactor}}));
}

// The fixture match dressed for the team pages: its two clubs' game entries named
// ("F<id>", "L<id>", "S<id>" the short first name; goalies with their position code),
// the clubs' match records and coach records, and the match's two teams: each Team's
// roster holds its club's dressed skaters then its goalies, its goalie order the two
// goalies. The teams before are put back when it goes.
class MatchClubs {
 public:
  explicit MatchClubs(frontend_test::FixtureLeague& fixture) {
    league::League& l = fixture.synthetic().league();
    l.mode = league::LeagueMode::kExhibitionSetUp;
    fixture.synthetic().AddGameRosters(frontend_test::FixtureLeague::kAway, frontend_test::FixtureLeague::kHome);
    const auto name = [](auto& entry, int id) {
      using S = league::GameSkater;
      entry.SetText(static_cast<typename std::remove_reference_t<decltype(entry)>::Field>(S::firstName),
                    "F" + std::to_string(id));
      entry.SetText(static_cast<typename std::remove_reference_t<decltype(entry)>::Field>(S::lastName),
                    "L" + std::to_string(id));
      entry.SetText(static_cast<typename std::remove_reference_t<decltype(entry)>::Field>(S::shortFirstName),
                    "S" + std::to_string(id));
    };
    for (league::GameSkater& e : *l.Get<league::GameSkaterTable>(league::slot::kGameSkaters)) {
      name(e, e.Get(league::GameSkater::playerId));
      e.Set(league::GameSkater::R1, 70);
    }
    for (league::GameGoalie& e : *l.Get<league::GameGoalieTable>(league::slot::kGameGoalies)) {
      name(e, e.Get(league::GameGoalie::playerId));
      e.Set(league::GameGoalie::position, 6);
    }
    auto* clubs =
        static_cast<league::GameTeamTable*>(l.CreateSlot(league::slot::kGameTeams, league::GameTeam::kTableId, 2));
    auto* coaches =
        static_cast<league::CoachTable*>(l.CreateSlot(league::slot::kSeasonCoaches, league::CoachRecord::kTableId, 2));
    for (int club : {frontend_test::FixtureLeague::kHome, frontend_test::FixtureLeague::kAway}) {
      league::GameTeam* t = clubs->AppendZeroed();
      t->Set(league::GameTeam::teamId, club);
      t->SetText(league::GameTeam::cityName, club == 0 ? "Home City" : "Away Town");
      t->SetText(league::GameTeam::nickname, club == 0 ? "Hawks" : "Owls");
      coaches->AppendZeroed()->Set(league::CoachRecord::teamId, club);
    }
    for (int side = 0; side < 2; ++side) {
      const int club = side == 0 ? frontend_test::FixtureLeague::kHome : frontend_test::FixtureLeague::kAway;
      saved_[side] = game::g_Teams[side];
      teams_[side] = std::make_unique<game::Team>(static_cast<std::uint8_t>(side));
      game::Team& team = *teams_[side];
      for (auto*& entry : team.roster) {
        delete entry;
        entry = nullptr;
      }
      team.roster_count = 0;
      team.team_id = club;
      team.lineup.fill(game::kEmptyPlace);
      const auto add = [&team](const std::uint8_t* bytes) {
        const int n = team.roster_count++;
        team.roster[n] = new game::TeamRosterEntry(static_cast<std::uint8_t>(n), &team, game::GamePlayerRecord(bytes));
        return static_cast<std::uint8_t>(n);
      };
      std::array<league::GameSkater*, 40> skaters{};
      const int count = l.ListGameLineupSkaters(skaters, club);
      for (int i = 0; i < count; ++i) add(skaters[static_cast<std::size_t>(i)]->bytes);
      std::array<league::GameGoalie*, 8> goalies{};
      const int goalie_count = l.ListGameLineupGoalies(goalies, club);
      for (int i = 0; i < goalie_count && i < 3; ++i)
        team.lineup[42 + static_cast<std::size_t>(i)] = add(goalies[static_cast<std::size_t>(i)]->bytes);
      game::g_Teams[side] = &team;
    }
  }
  ~MatchClubs() {
    for (int side = 0; side < 2; ++side) game::g_Teams[side] = saved_[side];
  }
  game::Team& team(int side) { return *teams_[side]; }

 private:
  std::unique_ptr<game::Team> teams_[2];
  game::Team* saved_[2] = {};
};

std::string Text(std::uint16_t widget) { return gui::ScreenEngine::GetText(widget); }

// The line page: the groups offered, a player put into a line reaching the league's line
// slot and the match club's line-up, and the values that name nothing changing nothing.
TEST_F(PauseTest, PauseTeamsLineChangeReachesTheLineSlotAndTheLineup) {
  frontend_test::FixtureLeague fixture;
  MatchClubs clubs(fixture);
  league::League& l = fixture.synthetic().league();
  setup_.line_change = 1;
  OpenMenu();
  PauseMenu::SetInt(frontend::kLineTeam, 0);
  ShowPage(10);
  ASSERT_EQ(PauseMenu::Get()->loaded[1], 1);
  EXPECT_EQ(Text(3011), "Hawks") << "club 0 shows its nickname first";
  EXPECT_EQ(Text(3012), "HOME CITY");
  EXPECT_EQ(PauseMenu::GetInt(4816), 12) << "the match has started: every group, the goalies included";
  EXPECT_EQ(frontend::PauseLineGroup(), 0);
  const frontend::PauseTeamData& data = *PauseMenu::TeamData();
  ASSERT_EQ(data.skater_count, 8);
  EXPECT_EQ(PauseMenu::GetInt(4805), 8);

  // Line 1's left wing (slot 7) gets the last dressed skater.
  const int player = data.skaters[7];
  const game::Team& team = clubs.team(0);
  const std::int32_t index = team.FindRosterIndex(player, false);
  ASSERT_GE(index, 0);
  PauseMenu::SetInt(4821, 7);
  EXPECT_EQ(Text(4819), "S" + std::to_string(player) + " L" + std::to_string(player));
  const struct {
    std::uint32_t confirm, candidate, slot;
    bool applied;
  } tries[] = {{0, 7, 1, false}, {1, 8, 1, false}, {1, 7, 3, false}, {1, 7, 1, true}};
  for (const auto& t : tries) {
    PauseMenu::SetInt(3013, t.confirm);
    PauseMenu::SetInt(4821, t.candidate);
    PauseMenu::SetInt(4818, t.slot);
    const league::LineSlot* slot = l.FindLineSlot(0, 7);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->Get(league::LineSlot::playerId) == player, t.applied) << t.confirm << t.candidate << t.slot;
    EXPECT_EQ(team.lineup[25] == index, t.applied) << "place 25 is line 1's left wing";
  }
  PauseMenu::SetInt(4810, 1);
  EXPECT_EQ(Text(3010), "S" + std::to_string(player) + " L" + std::to_string(player));
  PauseMenu::SetInt(4811, 1);
  EXPECT_EQ(Text(3010), "70");
  PauseMenu::SetInt(4809, 1);
  EXPECT_EQ(Text(3010), "LW");
  PauseMenu::SetInt(4809, 3);
  EXPECT_EQ(Text(3010), "") << "line 1 has three places";

  // Groups past those offered are ignored; without line changes rows 0-2 are groups 12-14,
  // and before the first face-off the goalie group is not offered.
  const struct {
    std::uint8_t line_change;
    int period, minutes;
    std::uint32_t value;
    int group;
  } groups[] = {{1, 2, 3, 11, 11}, {1, 2, 3, 12, 0},  {1, 2, 3, 99, 0}, {1, 1, 5, 11, 0},
                {0, 2, 3, 2, 14},  {0, 2, 3, 13, 13}, {0, 2, 3, 3, 12}, {0, 1, 5, 2, 12}};
  for (const auto& g : groups) {
    setup_.line_change = g.line_change;
    game::g_PeriodNumber = static_cast<std::int16_t>(g.period);
    game::g_ClockMinutes = g.minutes;
    PauseMenu::SetInt(4804, 1);
    PauseMenu::SetInt(4815, g.value);
    EXPECT_EQ(frontend::PauseLineGroup(), g.group) << int{g.line_change} << " " << g.value;
    EXPECT_EQ(PauseMenu::GetInt(4815), g.group);
  }
}

// The goalie page: the rows of each club (its goalies, then the empty net), a row past
// them refused, and done putting the chosen goalie in net for a club with a player;
// the line page's goalie group puts a pulled goalie back.
TEST_F(PauseTest, PauseTeamsGoalieSwapAndPull) {
  frontend_test::FixtureLeague fixture;
  MatchClubs clubs(fixture);
  game::Team& home = clubs.team(0);
  const std::uint8_t first = home.lineup[42], second = home.lineup[43];
  const std::uint8_t away_first = clubs.team(1).lineup[42];
  setup_.controller_slots[0].team_side = core::kSideHome;
  setup_.home_goalie_pulled = game::kGoaliePulled;
  OpenMenu();
  ShowPage(11);
  ASSERT_EQ(PauseMenu::Get()->loaded[1], 1);
  EXPECT_EQ(PauseMenu::GetInt(5312), 3) << "two goalies and the empty net";
  EXPECT_EQ(PauseMenu::GetInt(5310), 2) << "the pulled goalie shows as the empty net";
  EXPECT_EQ(Text(5308), "Empty net");
  EXPECT_EQ(Text(5304), "Home City  (home)");
  EXPECT_EQ(Text(5305), "Owls  (away)");
  PauseMenu::SetInt(5310, 1);
  const int second_id = home.roster[second]->PlayerId();
  EXPECT_EQ(Text(5308), "F" + std::to_string(second_id) + " L" + std::to_string(second_id));
  PauseMenu::SetInt(5310, 3);
  EXPECT_EQ(PauseMenu::GetInt(5310), 1) << "a row past the empty net is refused";
  PauseMenu::SetInt(5311, 2);
  PauseMenu::SetInt(5314, 1);
  EXPECT_EQ(game::GoalieState(0), game::kGoalieInNet);
  EXPECT_EQ(home.lineup[42], second);
  EXPECT_EQ(home.lineup[43], first);
  EXPECT_EQ(game::GoalieState(1), game::kGoalieInNet) << "the away club has no player: its choice is not taken";
  EXPECT_EQ(clubs.team(1).lineup[42], away_first);
  EXPECT_EQ(PauseMenu::GetInt(frontend::kPauseLayer1), 2);

  // The line page's goalie group: the goalie already first stays, the pulled net is filled.
  setup_.home_goalie_pulled = game::kGoaliePulled;
  setup_.line_change = 1;
  PauseMenu::SetInt(frontend::kLineTeam, 0);
  PauseMenu::SetInt(4804, 1);
  PauseMenu::SetInt(4815, 11);
  ASSERT_EQ(PauseMenu::GetInt(4805), 2);
  const frontend::PauseTeamData& data = *PauseMenu::TeamData();
  const int c = data.goalies[0] == second_id ? 0 : 1;
  PauseMenu::SetInt(3013, 1);
  PauseMenu::SetInt(4821, static_cast<std::uint32_t>(c));
  PauseMenu::SetInt(4818, 0);
  EXPECT_EQ(home.lineup[42], second);
  EXPECT_EQ(home.lineup[43], first);
  EXPECT_EQ(game::GoalieState(0), game::kGoalieInNet);
  PauseMenu::SetInt(4821, static_cast<std::uint32_t>(1 - c));
  PauseMenu::SetInt(4818, 0);
  EXPECT_EQ(home.lineup[42], first) << "the chosen goalie goes in net";
  EXPECT_EQ(home.lineup[43], second) << "and the one there takes his place";
}

// The strategy page: each setting stored in its width, the set edited kept to the three
// sets of the coach record, and the match's club playing the new values.
TEST_F(PauseTest, PauseTeamsStrategySettingWidthsAndSets) {
  frontend_test::FixtureLeague fixture;
  MatchClubs clubs(fixture);
  OpenMenu();
  PauseMenu::SetInt(frontend::kStrategyTeam, 1);
  ShowPage(13);
  ASSERT_EQ(PauseMenu::Get()->loaded[1], 1);
  EXPECT_EQ(Text(5408), "Away Town Owls");
  EXPECT_EQ(PauseMenu::GetInt(5418), 1) << "the away club is team B";
  const std::uint32_t widths[] = {3, 1, 1, 3, 3, 3, 3};
  PauseMenu::SetInt(5409, 2);
  for (int s = 0; s < 7; ++s) {
    PauseMenu::SetInt(static_cast<std::uint16_t>(5410 + s), 7);
    EXPECT_EQ(frontend::FeCoachLineSetting(2, s, 1), static_cast<int>(widths[s])) << s;
    EXPECT_EQ(PauseMenu::GetInt(static_cast<std::uint16_t>(5410 + s)), static_cast<std::int32_t>(widths[s])) << s;
  }
  EXPECT_EQ(frontend::FeCoachLineSetting(0, 0, 1), 0) << "only the set edited changes";
  EXPECT_EQ(clubs.team(1).strategy_rows[2].values[0], 3) << "the match's club plays it";
  for (std::uint32_t set : {3u, 0xFFFFFFFFu}) {
    PauseMenu::SetInt(5409, set);
    EXPECT_EQ(PauseMenu::TeamData()->strategy_set, 2) << set;
    EXPECT_EQ(PauseMenu::GetInt(5409), 2) << set;
  }
  PauseMenu::SetInt(5417, 0);
  EXPECT_EQ(setup_.away_coaching, 0);
  PauseMenu::SetInt(5417, 5);
  EXPECT_EQ(setup_.away_coaching, 0);
}

// The values of the running match by column: the route table with its refusals, and the
// card texts of a dressed player and a club.
TEST_F(PauseTest, PauseProvidersRoutesAndCardTexts) {
  frontend_test::FixtureLeague fixture;
  MatchClubs clubs(fixture);
  const struct {
    int period, subject, column;
    bool served;
    std::uint32_t value;
  } routes[] = {{0, 2, 1, true, 4},     {0, 2, 21, true, 21}, {0, 2, 143, true, 143},    {0, 3, 2, true, 2},
                {0, 3, 99, true, 0},    {1, 3, 8, true, 8},   {1, 2, 129, true, 129},    {1, 2, 170, true, 0},
                {2, 0, 33, true, 33},   {2, 2, 59, true, 59}, {2, 2, 60 + 80, false, 0}, {2, 16, 171, true, 171},
                {2, 16, 169, false, 0}, {3, 2, 1, false, 0},  {0, 5, 1, false, 0}};
  for (const auto& r : routes) {
    std::uint32_t value = 12345;
    char text[16] = "x";
    const bool served = frontend::StatValueInt(r.period, r.subject, frontend::Column(r.column), 0, &value, text);
    EXPECT_EQ(served, r.served) << r.period << " " << r.subject << " " << r.column;
    EXPECT_EQ(value, r.served ? r.value : 12345u) << r.column;
    EXPECT_EQ(std::string(text), r.served ? std::to_string(r.value) : "x") << r.column;
  }
  float share = 0.0f;
  frontend::StatValueReal(0, 2, frontend::Column(13), 0, &share, {});
  EXPECT_FLOAT_EQ(share, 200.0f / 3.0f) << "the club's own share, without the complement";

  const frontend::PauseTeamData& data = *PauseMenu::TeamData();
  const int player = fixture.synthetic().SkaterId(0, 0);
  const struct {
    std::uint32_t kind;
    int column;
    std::uint32_t key;
    const char* text;
    std::uint16_t value;
  } cells[] = {{3, 179, static_cast<std::uint32_t>(player), "F1", 0},
               {3, 181, static_cast<std::uint32_t>(player), "S1 L1", 0},
               {0, 195, static_cast<std::uint32_t>(player), "70", 70},
               {3, 185, static_cast<std::uint32_t>(player), "5'11\"", 0},
               {3, 218, static_cast<std::uint32_t>(player), "0", 0},
               {3, 219, static_cast<std::uint32_t>(player), "No", 0},
               {3, 220, static_cast<std::uint32_t>(player), "C", 0},
               {3, 236, static_cast<std::uint32_t>(player), "", 18},
               {3, 177, static_cast<std::uint32_t>(player), "", 0},
               {4, 179, static_cast<std::uint32_t>(player), "", 0},
               {2, 222, 0, "Home City", 0},
               {2, 226, 1, "Owls", 0},
               {2, 227, 0, "Hawks Home City", 0},
               {2, 227, 1, "Away Town Owls", 0},
               {1, 222, 0, "", 0}};
  for (const auto& c : cells) {
    std::string text = "x";
    EXPECT_EQ(data.CellText(c.kind, c.column, c.key, &text), c.value) << c.kind << " " << c.column;
    EXPECT_EQ(text, c.text) << c.kind << " " << c.column;
  }
  // The line page's lists: a row past them answers nothing.
  PauseMenu::SetInt(frontend::kLineTeam, 0);
  PauseMenu::SetInt(4804, 1);
  std::string text;
  data.ListCellText(frontend::kPauseSkaterList, 185, 0, &text);
  EXPECT_EQ(text, "5'0\"");
  EXPECT_EQ(data.ListCellText(frontend::kPauseSkaterList, 178, 0, &text), static_cast<std::uint16_t>(data.skaters[0]));
  data.ListCellText(frontend::kPauseGoalieList, 184, 0, &text);
  EXPECT_EQ(text, "G");
  data.ListCellText(frontend::kPauseSkaterList, 181, data.skater_count, &text);
  EXPECT_EQ(text, "");
}

// Every club with an overlay logo in the shipped data has the pause menu's large logo
// under the name LoadArt forms from its number and abbreviation, and the placeholder
// stands in for the others.
TEST(PauseLogos, PauseControllerEveryClubHasItsLargeLogo) {
  const std::filesystem::path data(GLACIER_DATA_DIR);
  int clubs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(data / "art/overlays/logos")) {
    const std::string name = entry.path().filename().string();
    const std::string suffix = "_med.o3d";
    if (name.size() < 2 + suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    const int number = std::stoi(name.substr(0, 2));
    const std::string abbreviation = name.substr(2, name.size() - 2 - suffix.size());
    const std::string path = frontend::PauseLogoPath(static_cast<std::uint32_t>(number), abbreviation.c_str());
    EXPECT_TRUE(std::filesystem::exists(data / path)) << path;
    ++clubs;
  }
  EXPECT_GT(clubs, 40) << "the default league's clubs";
  EXPECT_TRUE(std::filesystem::exists(data / frontend::PauseLogoPath(7, "bad/")));
}

// The pages' logo pictures: each list names, in the front end's team order, the sprite of
// that club's large logo file (the file LoadArt loads for it), so a club's logo number
// shows its own logo. A list off by one entry, or a club renamed in the league's data
// and not in the pages, shows another club's logo or none.
TEST(PauseLogos, PauseControllerLogoListsFollowTheTeamTable) {
  const std::filesystem::path data(GLACIER_DATA_DIR);
  std::map<int, std::string> abbreviations;  // by team number, as the overlay logos were built
  for (const auto& entry : std::filesystem::directory_iterator(data / "art/overlays/logos")) {
    const std::string name = entry.path().filename().string();
    const std::string suffix = "_med.o3d";
    if (name.size() > 2 + suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      abbreviations[std::stoi(name.substr(0, 2))] = name.substr(2, name.size() - 2 - suffix.size());
  }
  std::vector<std::uint32_t> expected;
  for (int i = 0; i < frontend::kFeTeamCount; ++i) {
    const int team = frontend::FeTeamAt(i);
    const auto found = abbreviations.find(team);
    const std::string path = frontend::PauseLogoPath(static_cast<std::uint32_t>(team),
                                                     found == abbreviations.end() ? "" : found->second.c_str());
    expected.push_back(opal3d::NameHash(std::filesystem::path(path).stem().string().c_str()));
  }
  // The pages and the number of logos each shows.
  const std::pair<const char*, int> pages[] = {
      {"Menu07", 2}, {"Menu09", 1}, {"Menu10", 2}, {"Menu12", 1}, {"Menu19", 2}};
  for (const auto& [page, logos] : pages) {
    SCOPED_TRACE(page);
    std::ifstream in(data / "art/pause" / (std::string(page) + ".bin"), std::ios::binary);
    const std::vector<std::uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(image.empty());
    const std::span<const std::uint8_t> bytes(image);
    int lists = 0;
    gui::WalkScreenFile(
        bytes,
        [&](const gui::WalkedRecord& r) {
          if (r.type != gui::kRecImageList) return;
          gui::RecordParts parts;
          const std::span<const std::uint8_t> record = bytes.subspan(r.offset, r.length);
          ASSERT_EQ(gui::CheckRecord(record, &parts), "");
          std::vector<std::uint32_t> ids;
          for (std::size_t at = parts.table; at + 4 <= record.size(); at += 4) ids.push_back(gui::LoadU32(record, at));
          EXPECT_EQ(ids, expected);
          ++lists;
        },
        [](const std::string&) {});
    EXPECT_EQ(lists, logos);
  }
}

}  // namespace
