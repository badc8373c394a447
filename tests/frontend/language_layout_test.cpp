// Every front-end screen and the pause menu laid out in every language: the screen
// scripts walk the screens with fe_play in each language while fe_play checks that each
// text drawn lies inside the 640 x 480 screen (a text too wide for its place runs off
// an edge: centred ones both, left-aligned ones the right).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

struct Language {
  const char* name;
  int setting;  // the game options' language
};

constexpr Language kLanguages[] = {{"English", 0}, {"French", 1}, {"German", 2}, {"Dutch", 3}};

struct Walk {
  const char* name;
  const char* script;
  const char* options;  // what the script needs of fe_play besides the language
};

// Between them the scripts show every screen of the front end, its message boxes and
// the pause menu's pages.
constexpr Walk kWalks[] = {
    {"Exhibition", "exhibition_keys.txt", ""},
    {"QuickMatch", "quick_match.txt", ""},
    {"Options", "options_keys.txt", ""},
    {"Rules", "rules_keys.txt", ""},
    {"Display", "display_keys.txt", ""},
    {"Controls", "controls_keys.txt", ""},
    {"Initials", "initials_keys.txt", ""},
    {"Keyboard", "keyboard_keys.txt", " --net-bind 127.0.0.1 --host-name TESTHOST"},
    {"Roster", "roster.txt", ""},
    {"ListPages", "list_pages.txt", ""},
    {"Credits", "credits.txt", ""},
    {"Saves", "saves_keys.txt", ""},
    {"Stats", "stats_keys.txt", ""},
    {"TeamEditors", "team_editors_keys.txt", ""},
    {"Season", "season_keys.txt", ""},
    {"Calendar", "calendar_keys.txt", ""},
    {"Competitions", "competitions_keys.txt", ""},
    {"Network", "network_keys.txt", " --net-bind 127.0.0.1 --host-name TESTHOST"},
    {"Pause", "pause_keys.txt", " --pause"},
};

// Test names and failures show the rows' names.
void PrintTo(const Language& l, std::ostream* os) { *os << l.name; }
void PrintTo(const Walk& w, std::ostream* os) { *os << w.name; }

class LanguageLayout : public ::testing::TestWithParam<std::tuple<Language, Walk>> {
 protected:
  support::ScratchDir scratch;
};

TEST_P(LanguageLayout, EveryTextInsideTheScreen) {
  const auto& [language, walk] = GetParam();
  const std::string command = "timeout 300 " + std::string(FE_PLAY_EXECUTABLE) + " --script " +
                              GLACIER_TEST_SOURCE_DIR + "/scripts/" + walk.script + " --shots " + scratch.str() +
                              " --language " + std::to_string(language.setting) + " --check-layout" + walk.options;
  std::string out;
  EXPECT_EQ(support::RunProgram(command, &out), 0) << out;
}

INSTANTIATE_TEST_SUITE_P(, LanguageLayout,
                         ::testing::Combine(::testing::ValuesIn(kLanguages), ::testing::ValuesIn(kWalks)),
                         [](const ::testing::TestParamInfo<LanguageLayout::ParamType>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
