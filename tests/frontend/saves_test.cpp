// The save (21) and load (13) screens over a recording league whose save files are real
// files in the test's scratch folder: listing by kind, the name check before anything
// else, the overwrite question under the suffix the save is written under, the results'
// messages, deletes, loads of every kind with their game-mode flags and hubs, and rows
// outside the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/game_setup.h"
#include "frontend/fe_keyboard.h"
#include "frontend/fe_saves.h"
#include "frontend_fixture.h"
#include "league/path_resolver.h"
#include "support/fe_fixture_league.h"
#include "support/scoped_game_setup.h"
#include "support/scratch_dir.h"

namespace frontend_test {
namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::GetText;
using gui::ScreenEngine::SetInt;
using gui::ScreenEngine::SetText;

constexpr std::uint16_t kSetup = 26400, kSaveTitle = 26401, kNameCell = 26403, kKindCell = 26404, kName = 26405,
                        kSaveGo = 26406, kSaveDelete = 26407, kKind = 26408, kSaveRow = 26409, kEditing = 26410,
                        kCaret = 26411, kShown = 26412, kLoadNameCell = 26500, kLoadChosen = 26502, kLoadGo = 26503,
                        kLoadDelete = 26504, kLoadRow = 26505;

// The league's save operations on files of a scratch folder, each call recorded; the
// results a test wants instead are set beforehand.
class SavingLeague : public FixtureLeague {
 public:
  explicit SavingLeague(std::filesystem::path root) : root_(std::move(root)), paths_(root_.string()) {
    std::filesystem::create_directories(root_ / "saves");
  }
  void Put(const std::string& file) { std::ofstream(root_ / "saves" / file) << "x"; }
  bool Has(const std::string& file) const { return std::filesystem::exists(root_ / "saves" / file); }

  int ListSaves(std::span<league::SaveEntry> out, int listing_kind) override {
    return league::ListSaves(paths_, out, listing_kind);
  }
  int Save(int kind, const std::string& name) override {
    saves.emplace_back(kind, name);
    if (save_status == league::kDbOk) Put(name + frontend::SaveSuffixOfKind(kind));
    return save_status;
  }
  int LoadSave(int kind, const std::string& file) override {
    loads.emplace_back(kind, file);
    return load_status;
  }
  int DeleteSave(const std::string& file) override {
    deletes.push_back(file);
    if (delete_status == league::kDbOk) std::filesystem::remove(root_ / "saves" / file);
    return delete_status;
  }
  frontend::FeCompetition Competition() override { return competition; }

  std::vector<std::pair<int, std::string>> saves, loads;
  std::vector<std::string> deletes;
  int save_status = league::kDbOk, load_status = league::kDbOk, delete_status = league::kDbOk;
  frontend::FeCompetition competition;

 private:
  std::filesystem::path root_;
  league::RootPathResolver paths_;
};

class Saves : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    AnswerBoxesFromQueue();
  }
  void Open(std::uint16_t screen) {
    ASSERT_TRUE(RunUntilShown(73));
    ASSERT_TRUE(ShowScreens({2, screen}));
  }
  std::vector<std::string> Messages(std::initializer_list<std::uint32_t> codes) {
    std::vector<std::string> out;
    for (std::uint32_t c : codes) out.push_back(Message(c));
    return out;
  }

  support::ScopedGameSetup setup_;
  support::ScratchDir scratch;
  SavingLeague league{scratch.path()};
};

TEST_F(Saves, EachKindListsItsOwnFilesWithoutTheirSuffix) {
  league.Put("b_GCH_Roster");
  league.Put("a_GCH_Roster");
  league.Put("opts_GCH_Settings");
  league.Put("me_GCH_User");
  league.Put("s1_GCH_Season");
  Open(frontend::kSaveScreen);
  EXPECT_EQ(GetInt(kKind), 4) << "the save screen starts at the rosters";
  EXPECT_STREQ(GetText(kName), "GCHPRO");
  EXPECT_STREQ(GetText(kSaveTitle), "SAVE") << "upper case in the first language setting";
  EXPECT_EQ(Cell(kNameCell, 0), "a");
  EXPECT_EQ(Cell(kNameCell, 1), "b");
  EXPECT_EQ(Cell(kKindCell, 1), "Rosters");
  EXPECT_EQ(Cell(kNameCell, 2), "") << "past the list";
  EXPECT_EQ(Cell(kNameCell, 100000), "");

  struct Case {
    std::int32_t kind;
    std::string first, kind_text;
  };
  for (const Case& c : {Case{5, "opts", "Settings"}, Case{6, "me", "Users' records"}, Case{0, "s1", "Season"}}) {
    SetInt(kKind, static_cast<std::uint32_t>(c.kind));
    EXPECT_EQ(Cell(kNameCell, 0), c.first) << "kind " << c.kind;
    EXPECT_EQ(Cell(kKindCell, 0), c.kind_text);
    EXPECT_EQ(Cell(kNameCell, 1), "");
  }
  // The competitions' saves go under the suffix of the game type in play.
  struct Suffix {
    std::int32_t kind, game_type;
    std::string suffix;
  };
  for (const Suffix& s : {Suffix{0, -1, "_GCH_Season"}, Suffix{1, -1, "_GCH_Playoff"}, Suffix{0, 2, "_GCH_Tournament"},
                          Suffix{3, 3, "_GCH_Head2Head"}, Suffix{4, 1, "_GCH_Roster"}, Suffix{5, 0, "_GCH_Settings"},
                          Suffix{6, 0, "_GCH_User"}, Suffix{9, 0, "_GCH_User"}}) {
    league.competition.game_type = s.game_type;
    EXPECT_EQ(frontend::SaveSuffixOfKind(s.kind), s.suffix) << s.kind << " in game type " << s.game_type;
  }
  for (const auto& [file, kind] : std::vector<std::pair<std::string, int>>{{"x_GCH_Season", 0},
                                                                          {"x_GCH_Playoff", 1},
                                                                          {"x_gch_tournament", 2},
                                                                          {"x_GCH_Head2Head", 3},
                                                                          {"x_GCH_Roster", 4},
                                                                          {"x", 0}})
    EXPECT_EQ(frontend::LoadKindOfName(file), kind) << file;
}

// The kinds Left and Right step through: on the save screen the competition in play
// (first, as the screen opens from its hub) before the rosters, the settings and the
// users' records; on the load screen the four competitions, then the rosters.
TEST_F(Saves, EachScreenOffersItsKinds) {
  Open(frontend::kSaveScreen);
  struct Case {
    std::uint16_t screen, game_kind;
    std::vector<std::int32_t> kinds;
  };
  for (const Case& c : {Case{frontend::kSaveScreen, core::kGameKindExhibition, {4, 5, 6}},
                        Case{frontend::kSaveScreen, core::kGameKindSeason | 0x01, {0, 4, 5, 6}},
                        Case{frontend::kSaveScreen, core::kGameKindHeadToHead | 0x02, {3, 4, 5, 6}},
                        Case{frontend::kLoadScreen, core::kGameKindSeason | 0x01, {0, 1, 2, 3, 4}}}) {
    core::g_GameSetup->game_kind = c.game_kind;
    if (c.screen == frontend::kSaveScreen) {
      frontend::EnterSave(*manager);
    } else {
      frontend::EnterLoad(*manager);
    }
    std::vector<std::int32_t> seen = {GetInt(kKind)};
    for (std::size_t i = 1; i <= c.kinds.size(); ++i) {
      (c.screen == frontend::kSaveScreen ? frontend::StepSaveKind : frontend::StepLoadKind)(1);
      seen.push_back(GetInt(kKind));
    }
    std::vector<std::int32_t> expected = c.kinds;
    expected.push_back(c.kinds.front());  // round again
    EXPECT_EQ(seen, expected) << "screen " << c.screen << ", game kind " << c.game_kind;
  }
  // The season's save goes under its own suffix.
  core::g_GameSetup->game_kind = core::kGameKindSeason | 0x01;
  frontend::EnterSave(*manager);
  SetText(kName, "autumn");
  Press(kSaveGo);
  ASSERT_EQ(league.saves.size(), 1u);
  EXPECT_EQ(league.saves[0], (std::pair<int, std::string>{0, "autumn"}));
  EXPECT_TRUE(league.Has("autumn_GCH_Season"));
}

// Twelve saves in eight rows: Page Down and Page Up move the chosen save to the window's
// last or first row, then a page on or back, held on the list; the window follows it and
// lights it; a click on a screen row (or the wheel one past either end) chooses the save
// shown there; an empty list pages and clicks to nothing.
TEST_F(Saves, TheListsWindowFollowsTheChosenSave) {
  constexpr std::uint16_t kSaveShown = 26416;
  for (int i = 0; i < 12; ++i) league.Put("r" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "_GCH_Roster");
  Open(frontend::kSaveScreen);
  ASSERT_EQ(GetInt(kKind), 4);
  struct Step {
    int page;                 // +1 Page Down, -1 Page Up, 0 a click on screen row `click`
    int click;
    int chosen, lit;          // the chosen save and its screen row
    std::string first, last;  // the window's first and last rows
  };
  for (const Step& s : {Step{1, 0, 7, 7, "r00", "r07"}, Step{1, 0, 11, 7, "r04", "r11"},
                        Step{1, 0, 11, 7, "r04", "r11"}, Step{-1, 0, 4, 0, "r04", "r11"},
                        Step{-1, 0, 0, 0, "r00", "r07"}, Step{0, 3, 3, 3, "r00", "r07"},
                        Step{0, 8, 8, 7, "r01", "r08"}, Step{0, -1, 0, 0, "r00", "r07"},
                        Step{0, 20, 0, 0, "r00", "r07"}}) {
    if (s.page != 0)
      frontend::PageChosenSave(s.page);
    else
      SetInt(kSaveShown, static_cast<std::uint32_t>(s.click));
    const std::string at = "page " + std::to_string(s.page) + " click " + std::to_string(s.click);
    EXPECT_EQ(GetInt(kSaveRow), s.chosen) << at;
    EXPECT_EQ(GetInt(kSaveShown), s.lit) << at;
    EXPECT_EQ(Cell(kNameCell, 0), s.first) << at;
    EXPECT_EQ(Cell(kNameCell, 7), s.last) << at;
    EXPECT_EQ(Cell(kNameCell, 8), "") << "past the window";
  }
  EXPECT_EQ(GetText(26415), std::string("r00")) << "the chosen save named";
  // The settings: none saved.
  frontend::StepSaveKind(1);
  ASSERT_EQ(GetInt(kKind), 5);
  frontend::PageChosenSave(1);
  SetInt(kSaveShown, 2);
  EXPECT_EQ(GetInt(kSaveRow), 0);
  EXPECT_EQ(Cell(kNameCell, 0), "");
}

TEST_F(Saves, TheNameIsCheckedBeforeAnythingElse) {
  league.Put("a_b_GCH_Roster");
  Open(frontend::kSaveScreen);
  for (const std::string name : {"", "abcdefghijklmnopqrstu", "a/b", "../x", "a b"}) {
    SetText(kName, name.c_str());
    Press(kSaveGo);
    EXPECT_EQ(boxes, Messages({1035})) << "\"" << name << "\"";
  }
  EXPECT_TRUE(league.saves.empty());
  SetText(kName, "abcdefghijklmnopqrst");  // 20: the longest name
  Press(kSaveGo);
  EXPECT_EQ(boxes, Messages({1022}));
  EXPECT_TRUE(league.Has("abcdefghijklmnopqrst_GCH_Roster"));
}

// The name row carried out opens the on-screen keyboard over the name (for the mouse and
// the pad); Done comes back to the screen as it was left, with the typed name, which saves.
TEST_F(Saves, TheNameRowOpensTheKeyboardAndTheScreenStays) {
  constexpr std::uint16_t kRow = 31160, kRowGo = 31161, kTypedChar = 31190, kCaption = 31193;
  for (const char* name : {"r00_GCH_Roster", "r01_GCH_Roster", "r02_GCH_Roster"}) league.Put(name);
  Open(frontend::kSaveScreen);
  ASSERT_EQ(GetInt(kKind), 4);
  SetInt(kSaveRow, 2);
  SetInt(kRow, 1);
  SetInt(kRowGo, 1);
  ASSERT_TRUE(RunUntilShown(frontend::kKeyboardScreen));
  EXPECT_STREQ(GetText(kCaption), "Name");
  for (char c : std::string("\b\b\b\b\b\bTEST_1\r")) SetInt(kTypedChar, static_cast<std::uint8_t>(c));
  ASSERT_TRUE(RunUntilShown(frontend::kSaveScreen));
  EXPECT_STREQ(GetText(kName), "TEST_1") << "not started over from GCHPRO";
  EXPECT_EQ(GetInt(kKind), 4);
  EXPECT_EQ(GetInt(kSaveRow), 2);
  EXPECT_STREQ(GetText(26415), "r02");
  EXPECT_EQ(Cell(kNameCell, 0), "r00") << "the list filled again";
  Press(kSaveGo);
  EXPECT_EQ(boxes, Messages({1022}));
  EXPECT_TRUE(league.Has("TEST_1_GCH_Roster"));
}

TEST_F(Saves, AnExistingSaveIsReplacedOnlyAfterAYes) {
  league.Put("Mine_GCH_Roster");
  league.Put("opts_GCH_Settings");
  Open(frontend::kSaveScreen);
  SetText(kName, "MINE");  // names compare without regard to case
  answers = {frontend::kAnswerNo};
  Press(kSaveGo);
  EXPECT_EQ(boxes, Messages({1020}));
  EXPECT_TRUE(league.saves.empty()) << "a no saves nothing";

  Press(kSaveGo);  // yes
  EXPECT_EQ(boxes, Messages({1020, 1022}));
  ASSERT_EQ(league.saves.size(), 1u);
  EXPECT_EQ(league.saves[0], (std::pair<int, std::string>{4, "MINE"}));

  // A settings save over an existing one asks too: the check uses the suffix it is
  // written under, not the rosters'.
  SetInt(kKind, 5);
  SetText(kName, "opts");
  answers = {frontend::kAnswerNo};
  Press(kSaveGo);
  EXPECT_EQ(boxes, Messages({1020}));
  EXPECT_EQ(league.saves.size(), 1u);

  // A failed write after the yes, and a failed first write.
  league.save_status = league::kDbCannotOpen;
  Press(kSaveGo);
  EXPECT_EQ(boxes, Messages({1020, 1021}));
  SetText(kName, "fresh");
  Press(kSaveGo);
  EXPECT_EQ(boxes, Messages({1021}));
  league.save_status = league::kDbCannotWrite;
  Press(kSaveGo);
  EXPECT_EQ(boxes, Messages({1023}));
}

TEST_F(Saves, DeletesAskThenSayHowItWent) {
  Open(frontend::kSaveScreen);
  Press(kSaveDelete);
  EXPECT_EQ(boxes, Messages({1016})) << "nothing listed";
  EXPECT_TRUE(league.deletes.empty());

  league.Put("a_GCH_Roster");
  league.Put("b_GCH_Roster");
  struct Case {
    int status;
    std::vector<std::uint32_t> messages;
  };
  for (const Case& c : {Case{league::kDbOk, {1017, 1018}}, Case{league::kDbAbsent, {1017}},
                        Case{league::kDbCannotWrite, {1017}}, Case{league::kDbBadArguments, {1017, 1019}}}) {
    league.delete_status = c.status;
    league.deletes.clear();
    if (!league.Has("b_GCH_Roster")) league.Put("b_GCH_Roster");
    SetInt(kSaveRow, 1);
    Press(kSaveDelete);
    std::vector<std::string> expected;
    for (std::uint32_t m : c.messages) expected.push_back(Message(m));
    EXPECT_EQ(boxes, expected) << "status " << c.status;
    EXPECT_EQ(league.deletes, std::vector<std::string>{"b_GCH_Roster"}) << "status " << c.status;
  }
  // A no deletes nothing; a row past the list deletes nothing either.
  league.deletes.clear();
  answers = {frontend::kAnswerNo};
  SetInt(kSaveRow, 0);
  Press(kSaveDelete);
  EXPECT_TRUE(league.deletes.empty());
  gui::ScreenEngine::SetInt(kSaveRow, 7);
  Press(kSaveDelete);
  EXPECT_EQ(boxes, Messages({1016}));
  EXPECT_TRUE(league.deletes.empty());
}

TEST_F(Saves, LoadsContinueAtTheirHub) {
  Open(frontend::kLoadScreen);
  Press(kLoadGo);
  EXPECT_EQ(boxes, Messages({1026})) << "nothing listed";
  EXPECT_EQ(GetInt(kLoadGo), 0);
  EXPECT_TRUE(league.loads.empty());

  // Kinds 0-3 are listed by kind 8 (every competition), which the screen asks for here.
  league.Put("s_GCH_Season");
  league.Put("p_GCH_Playoff");
  league.Put("t_GCH_Tournament");
  league.Put("h_GCH_Head2Head");
  SetInt(kKind, 8);
  struct Case {
    std::string name;
    int kind, length;
    bool over;
    std::uint16_t flags, screen;
  };
  for (const Case& c : {Case{"s", 0, 82, false, 0x408, 42}, Case{"s", 0, 14, true, 0x401, 46},
                        Case{"p", 1, 5, false, 0x840, 48}, Case{"t", 2, 1, false, 0x1010, 53},
                        Case{"h", 3, 7, false, 0x208, 56}}) {
    league.loads.clear();
    league.competition = {c.kind, c.length, c.over};
    int row = -1;
    for (int r = 0; r < 4; ++r)
      if (Cell(kLoadNameCell, r) == c.name) row = r;
    ASSERT_GE(row, 0) << c.name;
    SetInt(kLoadRow, static_cast<std::uint32_t>(row));
    EXPECT_EQ(GetText(kLoadChosen), c.name);
    SetInt(frontend::kItemNextScreen, 0);
    Press(kLoadGo);
    EXPECT_EQ(boxes, Messages({1024})) << c.name;
    ASSERT_EQ(league.loads.size(), 1u);
    EXPECT_EQ(league.loads[0].first, c.kind);
    EXPECT_EQ(core::g_GameSetup->game_kind, c.flags) << c.name << " " << c.length;
    EXPECT_EQ(GetInt(frontend::kItemNextScreen), c.screen);
    EXPECT_EQ(GetInt(kLoadGo), 1);
    EXPECT_EQ(GetInt(frontend::kItemForward), 1) << "on to the hub";
    SetInt(frontend::kItemForward, 0);  // the test stays on the load screen
  }

  // A roster's load says so and goes nowhere; a refused load says that.
  league.Put("r_GCH_Roster");
  SetInt(kKind, 4);
  SetInt(kLoadRow, 0);
  core::g_GameSetup->game_kind = 0;
  SetInt(frontend::kItemNextScreen, 0);
  Press(kLoadGo);
  EXPECT_EQ(boxes, Messages({1024}));
  EXPECT_EQ(league.loads.back(), (std::pair<int, std::string>{4, "r_GCH_Roster"}));
  EXPECT_EQ(core::g_GameSetup->game_kind, 0);
  EXPECT_EQ(GetInt(frontend::kItemNextScreen), 0);
  EXPECT_EQ(GetInt(kLoadGo), 0);
  EXPECT_EQ(GetInt(frontend::kItemForward), 0);
  league.load_status = league::kDbTableFull;
  Press(kLoadGo);
  EXPECT_EQ(boxes, Messages({1025}));
  EXPECT_EQ(GetInt(kLoadGo), 0);

  // A row past the list loads nothing.
  league.loads.clear();
  gui::ScreenEngine::SetInt(kLoadRow, 5);
  EXPECT_STREQ(GetText(kLoadChosen), "");
  Press(kLoadGo);
  EXPECT_EQ(boxes, Messages({1026}));
  EXPECT_TRUE(league.loads.empty());

  // Delete on the load screen.
  league.delete_status = league::kDbOk;
  SetInt(kLoadRow, 0);
  Press(kLoadDelete);
  EXPECT_EQ(boxes, Messages({1017, 1018}));
  EXPECT_FALSE(league.Has("r_GCH_Roster"));
}

TEST_F(Saves, TheCaretBlinksWhileTheNameIsEdited) {
  Open(frontend::kSaveScreen);
  SetText(kName, "abc");
  std::vector<std::string> shown;
  for (int i = 0; i < 4; ++i) {
    SetInt(kCaret, 0);
    shown.push_back(GetText(kShown));
  }
  EXPECT_NE(std::find(shown.begin(), shown.end(), "abc_"), shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), "abc"), shown.end());
  SetInt(kEditing, 0);
  SetInt(kCaret, 0);
  SetInt(kCaret, 0);
  EXPECT_STREQ(GetText(kShown), "abc");
  SetInt(kCaret, 1);
  EXPECT_STREQ(GetText(kShown), "");
  (void)kSetup;
}

}  // namespace
}  // namespace frontend_test
