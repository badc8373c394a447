// The exhibition path as a player plays it, run by fe_play over the built data with the
// keyboard alone and with a gamepad alone: every expectation of the scripts holds, and
// each screen shot matches its reference picture in tests/frontend/reference/ (and the
// probe pixels worked out by hand: the title band, the highlighted row, the texts).
// The references are the shots shrunk to 160 x 120 (each pixel the mean of a 4 x 4
// block), small enough to keep and still moved by any changed text or highlight.
// GUI_UPDATE_REFERENCES=1 rewrites the references instead of comparing; a failing
// comparison leaves <name>.actual.ppm and <name>.diff.ppm in the test's scratch folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "support/frame_compare.h"
#include "support/golden_shots.h"
#include "support/ppm.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "screens_fixture.h"

namespace frontend_test {
namespace {

constexpr int kTolerance = kShotTolerance;

// A pixel within the tolerance of an RGB colour.
bool Close(const test_support::RgbImage& image, int x, int y, std::uint32_t rgb) {
  const std::uint8_t* p = image.At(x, y);
  return std::abs(p[0] - int(rgb >> 16 & 0xFF)) <= kTolerance && std::abs(p[1] - int(rgb >> 8 & 0xFF)) <= kTolerance &&
         std::abs(p[2] - int(rgb & 0xFF)) <= kTolerance;
}

::testing::AssertionResult Near(const test_support::RgbImage& image, int x, int y, std::uint32_t rgb) {
  if (Close(image, x, y, rgb)) return ::testing::AssertionSuccess();
  const std::uint8_t* p = image.At(x, y);
  return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << int(p[0]) << " " << int(p[1]) << " "
                                       << int(p[2]) << ", expected " << std::hex << rgb;
}

// Pixels of a box that are not the backdrop: text or a highlight was drawn there.
int InkIn(const test_support::RgbImage& image, int x0, int y0, int x1, int y1, std::uint32_t backdrop) {
  int ink = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (!Close(image, x, y, backdrop)) ++ink;
  return ink;
}

// Runs a script; its shots go to the folder `shots` as PPM.
void PlayScript(const std::filesystem::path& shots, const std::string& script) {
  std::string out;
  const std::string command = std::string(FE_PLAY_EXECUTABLE) + " --script " + GLACIER_TEST_SOURCE_DIR + "/scripts/" +
                              script + " --shots " + shots.string() + " --ppm";
  ASSERT_EQ(support::RunProgram(command, &out), 0) << out;
}

class EssentialPath : public ::testing::Test {
 protected:
  void Play(const std::string& script) { PlayScript(scratch.path(), script); }

  // The shot `name` (returned whole) against its reference (or the reference rewritten).
  test_support::RgbImage Check(const std::string& name) { return CheckShot(scratch.path(), name); }

  support::ScratchDir scratch;
};

// The backdrop, the title band and the menus' highlight colour (the screens' colours
// are 0-127, doubled on the screen).
constexpr std::uint32_t kBackdrop = 0x08143C, kBand = 0x143078, kHighlight = 0xFEDC28;

TEST_F(EssentialPath, KeysAlone) {
  Play("exhibition_keys.txt");
  for (const char* name : {"title", "main_menu", "teams", "sides", "jerseys", "after_match", "quit_question"}) {
    SCOPED_TRACE(name);
    const test_support::RgbImage shot = Check(name);
    if (shot.width != 640 || shot.height != 480) continue;
    EXPECT_TRUE(Near(shot, 20, 60, kBand)) << "the title band";
    EXPECT_GT(InkIn(shot, 120, 20, 520, 80, kBand), 200) << "the title's text";
    if (std::strcmp(name, "title") == 0 || std::strcmp(name, "quit_question") == 0) continue;
    // Every menu screen shows its highlighted row in the highlight colour.
    int lit = 0;
    for (int y = 100; y < 440; ++y)
      for (int x = 0; x < 640; ++x)
        if (Close(shot, x, y, kHighlight)) ++lit;
    EXPECT_GT(lit, 40) << "the focus highlight";
    EXPECT_TRUE(Near(shot, 630, 470, kBackdrop)) << "the backdrop";
  }
}

TEST_F(EssentialPath, GamepadAlone) {
  Play("exhibition_pad.txt");
  const test_support::RgbImage shot = Check("sides_pad");
  ASSERT_EQ(shot.width, 640);
  EXPECT_GT(InkIn(shot, 380, 160, 460, 180, kBackdrop), 30) << "the pad's slot shows its side";
}

TEST_F(EssentialPath, MouseAlone) {
  Play("exhibition_mouse.txt");
  for (const char* name : {"teams_mouse", "quit_mouse"}) {
    SCOPED_TRACE(name);
    const test_support::RgbImage shot = Check(name);
    ASSERT_EQ(shot.width, 640);
    // The pointer over a row lights it: Continue on the teams.
    if (std::strcmp(name, "teams_mouse") == 0) {
      EXPECT_TRUE(Near(shot, 300, 310, kHighlight)) << "Continue is lit";
    }
  }
}

// The scripts of one screen or path with the keys (and where they exist a pad and the
// mouse): every expect line of each script holds, each named shot matches its reference,
// the shots show ink (or a colour) where their texts (or highlights) are, and the files
// the scripts save are there.
struct InkBox {
  int x0, y0, x1, y1, least;
  const char* what;
  std::uint32_t ground = kBackdrop;  // what is not ink
  bool of_ground = false;            // count the pixels of `ground` instead (a highlight)
  int shot = 0;                      // of the shots, the one looked at
};
struct ScreenScripts {
  const char* name;
  std::vector<const char*> scripts;
  std::vector<const char*> shots;  // taken by the scripts above, checked after all ran
  std::vector<InkBox> ink;
  std::vector<const char*> files = {};  // left in the scratch folder by the scripts
};

const ScreenScripts kScreenScripts[] = {
    // The quick match: sides taken, its game, its return with nobody on a side, its game
    // started by itself, back to the main menu.
    {"QuickMatch",
     {"quick_match.txt", "quick_match_pad.txt", "quick_match_mouse.txt"},
     {"quick_match", "quick_match_pad"},
     {{120, 20, 520, 80, 200, "the title's text", kBand}, {400, 150, 480, 170, 30, "keyboard 1's side"}}},
    // The initials from the options hub: typed, taken back, added from the Letter row or
    // clicked on the letter row, stored in the first player's slot and shown again on the
    // next visit.
    {"Initials",
     {"initials_keys.txt", "initials_pad.txt", "initials_mouse.txt"},
     {"initials", "initials_pad"},
     {{250, 130, 390, 172, 300, "the three letters in their boxes"}, {50, 370, 590, 396, 300, "the letter row"}}},
    // The sound options through the options hub: levels stepped and switches turned, kept
    // on leaving, and Cancel putting a level back.
    {"SoundOptions",
     {"options_keys.txt", "options_pad.txt", "options_mouse.txt"},
     {"sound", "options", "sound_pad"},
     {{390, 115, 520, 320, 300, "every channel's level and switch"}}},
    // The rules: stepped either way, the presets, nothing kept by Back or Cancel, OK
    // keeping them for the next visit.
    {"RulesOptions",
     {"rules_keys.txt", "rules_pad.txt", "rules_mouse.txt"},
     {"rules", "rules_pad"},
     {{365, 92, 560, 375, 600, "every rule's value"}}},
    // The display: a device, a resolution and a depth chosen, a graphics setting stepped,
    // OK keeping them for the next visit, Cancel and Back keeping nothing.
    {"DisplayOptions",
     {"display_keys.txt", "display_pad.txt", "display_mouse.txt"},
     {"display", "display_pad"},
     {{365, 82, 560, 360, 600, "every setting's value"}}},
    // The controls: a key and a button taken while the screen waits for them, Escape
    // keeping the old key, the controller changed, Defaults and Accept.
    {"ControlsOptions",
     {"controls_keys.txt", "controls_pad.txt", "controls_mouse.txt"},
     {"controls", "controls_pad"},
     {{365, 90, 560, 390, 600, "every function's key"}}},
    // A season on the real league: its set-up with two teams marked, the hub, the
    // standings, the leaders, a game day simulated and a game played, continued on the
    // hub, saved, left and loaded back onto the hub (the scripts' expect lines count the
    // games).
    {"Season",
     {"season_keys.txt", "season_pad.txt", "season_mouse.txt"},
     {"season_setup", "season_hub", "standings", "leaders", "season_after_match", "season_save", "leaders_pad",
      "standings_mouse"},
     {{90, 110, 550, 290, 1500, "the games, the division and its teams"}}},
    // The calendar of a user team: a day chosen by a click, a key and the pad, that
    // day's games, the league's day with a row clicked, the season played out from April,
    // the team card it ends on and the playoffs started from it.
    {"Calendar",
     {"calendar_keys.txt"},
     {"calendar", "day_schedule", "today", "team_card", "playoff_hub"},
     {{190, 146, 624, 392, 1500, "the days, the opponents and the grid"}}},
    // Playoffs of best of 1 simulated round by round to their champions (the bracket's
    // final alone in its view), a tournament
    // started onto its hub, and a head-to-head series of best of 3 whose length is chosen
    // beside Continue on the team selection: its hub before a game, its first game played
    // and the rest simulated to its winner (the script's expect lines follow the series).
    // With the pad a best of 5 after its first game; with the mouse a seed marked by a
    // click, the user's next playoff game simulated, and a series' length clicked round.
    {"Competitions",
     {"competitions_keys.txt", "competitions_pad.txt", "competitions_mouse.txt"},
     {"teams_series", "playoff_final", "bracket_final", "tournament_hub", "h2h_hub", "h2h_hub_decided", "h2h_hub_pad",
      "slots_mouse", "playoff_hub_mouse"},
     {{250, 290, 520, 320, 300, "Continue and the series' length"}}},
};

// Test names and failures show the row's name.
void PrintTo(const ScreenScripts& c, std::ostream* os) { *os << c.name; }

// Plays the scripts of `c` into the scratch folder `shots` and checks what they left.
void PlayScreenScripts(const std::filesystem::path& shots, const ScreenScripts& c) {
  for (const char* script : c.scripts) {
    PlayScript(shots, script);
    if (::testing::Test::HasFatalFailure()) return;
  }
  for (std::size_t i = 0; i < c.shots.size(); ++i) {
    SCOPED_TRACE(c.shots[i]);
    const test_support::RgbImage shot = CheckShot(shots, c.shots[i]);
    if (shot.width != 640 || shot.height != 480) continue;
    for (const InkBox& box : c.ink) {
      if (box.shot != static_cast<int>(i)) continue;
      const int ink = InkIn(shot, box.x0, box.y0, box.x1, box.y1, box.ground);
      const int area = (box.x1 - box.x0) * (box.y1 - box.y0);
      EXPECT_GT(box.of_ground ? area - ink : ink, box.least) << box.what;
    }
  }
  for (const char* file : c.files) EXPECT_TRUE(std::filesystem::exists(shots / file)) << file;
}

class ScreenScriptsTest : public EssentialPath, public ::testing::WithParamInterface<ScreenScripts> {};

TEST_P(ScreenScriptsTest, Play) { PlayScreenScripts(scratch.path(), GetParam()); }

INSTANTIATE_TEST_SUITE_P(EssentialPath, ScreenScriptsTest, ::testing::ValuesIn(kScreenScripts),
                         [](const ::testing::TestParamInfo<ScreenScripts>& info) { return std::string(info.param.name); });

// The team screens (rosters and card, saves, credits, the team editors), each from the
// main menu or the team menu with the keys, the mouse and a pad.
const ScreenScripts kTeamRosters{
    // The next team's players in their columns, the third row lit after two steps down,
    // that player's card (his photo's silhouette on the left, his lines and ratings on the
    // right); then the roster sorted by rating with the keys and turned round (the worst
    // first).
    "Rosters",
    {"roster.txt"},
    {"roster", "card", "roster_sorted"},
    {{40, 165, 600, 395, 2000, "the players' rows"},
     {0, 196, 640, 212, 40, "the third row is lit", kHighlight, true},
     {70, 120, 130, 180, 1000, "the photo", kBackdrop, false, 1},
     {200, 85, 600, 250, 1000, "the player's lines", kBackdrop, false, 1}}};
// The rosters saved as TEST_1 from the team menu (with the mouse and a pad typed on the
// on-screen keyboard), deleted, saved again, then listed and loaded from the main menu's
// Load (the scripts' expect-item lines check the names); the mouse's run also keeps the
// "Saved." box, a message of one button in the middle.
const ScreenScripts kTeamSavesWithTheKeys{
    "SavesKeys", {"saves_keys.txt"}, {"save", "load"}, {}, {"saves/TEST_1_GCH_Roster"}};
const ScreenScripts kTeamSavesWithTheMouse{
    "SavesMouse", {"saves_mouse.txt"}, {"saved_box", "save_mouse", "load_mouse"}, {}, {"saves/TEST_1_GCH_Roster"}};
const ScreenScripts kTeamSavesWithAPad{
    "SavesPad", {"saves_pad.txt"}, {"save_pad", "load_pad"}, {}, {"saves/TEST_1_GCH_Roster"}};
// The credits from the main menu, a section scrolled to its end, paged back and stepped on
// by the wheel; with the mouse and with a pad another section to its end.
const ScreenScripts kTeamCredits{"Credits",
                                 {"credits.txt", "credits_mouse.txt", "credits_pad.txt"},
                                 {"credits", "credits_paged", "credits_mouse", "credits_pad"},
                                 {{210, 120, 620, 400, 1000, "the section's lines"}}};
// The team editors from the team menu: a player put on a line, a player created, a trade
// of one player each way (the scripts' expect lines), the free agents, the player chooser
// and coaching, each screen shot; with the pad the roster sorted by a heading lit above
// its first row and turned round, and the lists scrolled to their chosen players; with the
// mouse players chosen and opened by clicks and the roster sorted by its rating heading
// and turned round.
const ScreenScripts kTeamEditors{
    "Editors",
    {"team_editors_keys.txt", "team_editors_pad.txt", "team_editors_mouse.txt"},
    {"lineup", "editor", "chooser", "coaching", "trade", "free_agents", "free_agents_pad", "chooser_pad",
     "free_agents_mouse", "roster_sorted_mouse", "roster_sorted_pad"},
    {{30, 270, 300, 400, 500, "the available players"},
     {375, 145, 630, 200, 200, "the line's slots"},
     {60, 140, 540, 160, 300, "the lit heading's mark", 0x3C48A0, true, 10}}};
// Long lists paged with Page Down and Page Up (the rosters, both lists of the free agents)
// and with the pad's third and fourth buttons (the chooser), and stepped by the mouse
// wheel over a list (the script's expect lines follow the chosen rows).
const ScreenScripts kTeamListPages{
    "ListPages", {"list_pages.txt"}, {"roster_paged", "free_agents_paged"}, {{30, 164, 610, 404, 2000, "the players' rows"}}};

TEST_F(Screens, TeamRosters) { PlayScreenScripts(scratch.path(), kTeamRosters); }
TEST_F(Screens, TeamSavesWithTheKeys) { PlayScreenScripts(scratch.path(), kTeamSavesWithTheKeys); }
TEST_F(Screens, TeamSavesWithTheMouse) { PlayScreenScripts(scratch.path(), kTeamSavesWithTheMouse); }
TEST_F(Screens, TeamSavesWithAPad) { PlayScreenScripts(scratch.path(), kTeamSavesWithAPad); }
TEST_F(Screens, TeamCredits) { PlayScreenScripts(scratch.path(), kTeamCredits); }
TEST_F(Screens, TeamEditors) { PlayScreenScripts(scratch.path(), kTeamEditors); }
TEST_F(Screens, TeamListPages) { PlayScreenScripts(scratch.path(), kTeamListPages); }

// The statistics tables with the keys: a team's season lines, the ranking of a division
// and the users' records (empty outside a season and without stored users: the
// headings and the lines above the tables), the match's lines with the first row lit,
// the teams compared and the users' lines after a game; then the
// team statistics with the pad alone and with the mouse alone.
TEST_F(EssentialPath, StatisticsTables) {
  Play("stats_keys.txt");
  Check("team_stats");
  Check("rankings");
  Check("user_records");
  Check("match_users");
  for (const char* name : {"match_stats", "comparison"}) {
    SCOPED_TRACE(name);
    const test_support::RgbImage shot = Check(name);
    ASSERT_EQ(shot.width, 640);
    EXPECT_GT(InkIn(shot, 16, 170, 600, 280, kBackdrop), 1500) << "the table's rows";
  }
  const test_support::RgbImage match = Check("match_stats");
  if (match.width == 640) {
    int lit = 0;
    for (int y = 170; y < 186; ++y)
      for (int x = 0; x < 640; ++x)
        if (Close(match, x, y, kHighlight)) ++lit;
    EXPECT_GT(lit, 40) << "the first row is lit";
  }
  Play("stats_pad.txt");
  Check("team_stats_pad");
  Play("stats_mouse.txt");
  Check("team_stats_mouse");
}

// A script that fails says which line failed, and the run exits 1.
TEST_F(EssentialPath, AFailedLineIsNamed) {
  struct Case {
    const char* script;
    const char* message;
  };
  for (const Case& c : {Case{"wait-screen 73\nexpect-screen 4\n", "script line 2: screen 73 is shown, not 4"},
                        Case{"# a comment\nwait-screen 73\nexpect-item 25013 12\n", "script line 3: item 25013"},
                        Case{"wait-screen 73\npad 0 A\n", "script line 2: pad 0 is not plugged"},
                        Case{"jump\n", "script line 1: unknown command jump"}}) {
    const std::string path = (scratch / "failing.txt").string();
    std::ofstream(path) << c.script;
    std::string out;
    EXPECT_EQ(support::RunProgram(std::string(FE_PLAY_EXECUTABLE) + " --script " + path, &out), 1) << c.script;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace frontend_test
