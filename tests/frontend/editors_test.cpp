// The team editors over the fixture league: the line groups and their slot labels, the
// line-up editor putting players into slots, the player chooser, the player editor's
// form (displays, birth-date steppers, the overall rating), players created and edited
// through the screens with their questions answered, and coaching set and restored.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/game_setup.h"
#include "frontend/fe_editors.h"
#include "frontend/fe_keyboard.h"
#include "frontend/fe_lines.h"
#include "frontend/fe_saves.h"
#include "frontend/fe_selection.h"
#include "gui/language_text.h"
#include "league/league.h"
#include "league/record_table.h"
#include "frontend_fixture.h"
#include "support/fe_fixture_league.h"
#include "support/scoped_game_setup.h"

namespace frontend_test {
namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::GetText;
using gui::ScreenEngine::SetInt;
using gui::ScreenEngine::SetText;

TEST(EditorsLineGroups, EverySlotOnceAndItsPosition) {
  // The line-up's slots 1-44 each belong to exactly one group.
  std::multiset<int> slots;
  for (int g = 0; g < frontend::kFeLineGroupCount; ++g)
    for (int i = 0; i < 5; ++i)
      if (const int slot = frontend::FeLineSlot(g, i); slot >= 0) slots.insert(slot);
  ASSERT_EQ(slots.size(), 44u);
  for (int s = 1; s <= 44; ++s) EXPECT_EQ(slots.count(s), 1u) << "slot " << s;

  struct Case {
    int group, index, slot, position;
  };
  for (const Case& c : {
           Case{0, 0, 8, 1}, Case{0, 2, 9, 3}, Case{3, 1, 16, 2},  // forward lines: positions 1-3
           Case{4, 0, 19, 4}, Case{6, 1, 24, 5},                   // defence pairs
           Case{7, 0, 26, 1}, Case{7, 4, 29, 5}, Case{8, 3, 33, 4}, // power play: 1-5
           Case{9, 0, 36, 1}, Case{9, 1, 35, 2}, Case{9, 2, 37, 4}, Case{10, 3, 42, 5},  // penalty killing
           Case{11, 0, 43, 6}, Case{11, 1, 44, 6}, Case{14, 0, 6, 6},                  // goalies
           Case{12, 2, 3, 3}, Case{13, 0, 4, 4}, Case{13, 1, 5, 5},
           Case{0, 3, -1, 0}, Case{4, 2, -1, 0}, Case{14, 1, -1, 0}, Case{0, -1, -1, 0},  // past a group
           Case{15, 0, -1, 0}, Case{-1, 0, -1, 0},                                       // no such group
       }) {
    EXPECT_EQ(frontend::FeLineSlot(c.group, c.index), c.slot) << c.group << "/" << c.index;
    EXPECT_EQ(frontend::FeLineSlotPosition(c.group, c.index), c.position) << c.group << "/" << c.index;
  }
  EXPECT_EQ(frontend::FeLineSlotLabel(0, 7), "");
}

// Hand-worked overall ratings (ratings r = form value + 40): a goalie an even fifth of
// each; a forward .29 of the first rating, .16, .16, .15, .15, .08 and .01 of the
// others (the seventh not counted); a defenceman .29, .14, .12, .14, .11, .10, .10.
TEST(EditorsForm, OverallRatingWeights) {
  frontend::FeEditorForm form;
  form.position = 5;
  for (int i = 0; i < 5; ++i) form.goalie[i] = 30;
  form.goalie[4] = 33;
  EXPECT_EQ(frontend::FeOverallRating(form), 70) << "70.6 is cut to 70";

  form.position = 0;
  EXPECT_EQ(frontend::FeOverallRating(form), 70) << "weights adding up to one keep an even 70 whole";
  const int mixed[8] = {40, 20, 30, 10, 0, 50, 63, 23};  // 80 60 70 50 40 90 (103) 63
  std::copy(std::begin(mixed), std::end(mixed), form.skater);
  EXPECT_EQ(frontend::FeOverallRating(form), 65) << "65.33";
  form.position = 2;
  EXPECT_EQ(frontend::FeOverallRating(form), 65);
  form.position = 3;
  EXPECT_EQ(frontend::FeOverallRating(form), 66) << "66.7";
  form.skater[6] = 0;
  EXPECT_EQ(frontend::FeOverallRating(form), 66) << "the seventh rating does not count";
}

TEST(EditorsForm, BirthDateSteppers) {
  using frontend::FeBirthDate;
  enum Step { kDay, kMonth, kYear };
  struct Case {
    FeBirthDate from;
    Step step;
    int delta;
    FeBirthDate to;
  };
  const Case cases[] = {
      {{28, 2, 1971}, kDay, 1, {1, 2, 1971}},     // 1971 is not a leap year
      {{28, 2, 1972}, kDay, 1, {29, 2, 1972}},    // 1972 is
      {{29, 2, 1972}, kDay, 1, {1, 2, 1972}},
      {{30, 4, 1980}, kDay, 1, {1, 4, 1980}},     // thirty-day months
      {{30, 5, 1980}, kDay, 1, {31, 5, 1980}},
      {{31, 5, 1980}, kDay, 1, {1, 5, 1980}},
      {{1, 6, 1980}, kDay, -1, {30, 6, 1980}},    // 31 down to 30
      {{1, 2, 1980}, kDay, -1, {29, 2, 1980}},
      {{1, 2, 1981}, kDay, -1, {28, 2, 1981}},
      {{31, 1, 1981}, kMonth, 1, {28, 2, 1981}},  // February's last day
      {{30, 3, 1984}, kMonth, -1, {29, 2, 1984}},
      {{31, 5, 1984}, kMonth, 1, {30, 6, 1984}},
      {{15, 12, 1984}, kMonth, 1, {15, 1, 1984}}, // the months wrap
      {{15, 1, 1984}, kMonth, -1, {15, 12, 1984}},
      {{29, 2, 1972}, kYear, 1, {28, 2, 1973}},
      {{29, 2, 1972}, kYear, 4, {28, 2, 1976}},   // cut on the way, through 1973
      {{1, 1, 1999}, kYear, 1, {1, 1, 1950}},     // the years wrap
      {{1, 1, 1950}, kYear, -1, {1, 1, 1999}},
  };
  for (const Case& c : cases) {
    FeBirthDate d = c.from;
    for (int i = 0; i < std::abs(c.delta); ++i) {
      const int delta = c.delta > 0 ? 1 : -1;
      if (c.step == kDay) frontend::FeStepBirthDay(d, delta);
      if (c.step == kMonth) frontend::FeStepBirthMonth(d, delta);
      if (c.step == kYear) frontend::FeStepBirthYear(d, delta);
    }
    EXPECT_EQ(d.day, c.to.day) << c.from.day << "/" << c.from.month << "/" << c.from.year << " step " << c.step;
    EXPECT_EQ(d.month, c.to.month) << c.from.day << "/" << c.from.month << "/" << c.from.year;
    EXPECT_EQ(d.year, c.to.year) << c.from.day << "/" << c.from.month << "/" << c.from.year;
  }
}

// The screens over the fixture league: four clubs, team 1's skaters 41-48 (forwards of
// slots 1-3, 7-9, 10 and 11) and goalies 3005 and 3006 (slots 6 and 43).
class Editors : public FrontEndTest {
 protected:
  void SetUp() override {
    setup_->away_team = 1;
    setup_->home_team = 0;
    setup_->line_change = 1;
    FrontEndTest::SetUp();
    AnswerBoxesFromQueue();
  }

  void Open(std::uint16_t screen) {
    ASSERT_TRUE(RunUntilShown(73));
    ASSERT_TRUE(ShowScreens({2, frontend::kTeamMenuScreen}));
    // The items outlive a front end: the editor opens on a new player, as the team menu's
    // row opens it, whatever an earlier test left it editing.
    if (screen == frontend::kEditorScreen) frontend::StartNewPlayer();
    ASSERT_TRUE(ShowScreens({screen}));
  }
  league::League& League() { return *league.Records(); }
  league::SkaterRecord* Skater(int id) {
    return League().Get<league::SkaterTable>(league::slot::kSkaters)->FindByPlayer(id);
  }
  league::GoalieRecord* Goalie(int id) {
    return League().Get<league::GoalieTable>(league::slot::kGoalies)->FindByGoalie(id);
  }
  int SlotHolder(int team, int slot) {
    const league::LineSlot* s = League().FindLineSlot(team, slot);
    return s ? s->Get(league::LineSlot::playerId) : 0;
  }
  // Opens the editor on a chosen player of the chooser (team row, player row).
  void EditPlayer(int team_row, int player_row) {
    Open(frontend::kChooserScreen);
    SetInt(27401, static_cast<std::uint32_t>(team_row));
    SetInt(27411, static_cast<std::uint32_t>(player_row));
    SetInt(27300, 1);
    Forward(frontend::kEditorScreen);
    ASSERT_TRUE(RunUntilShown(frontend::kEditorScreen));
  }

  support::ScopedGameSetup setup_;
  FixtureLeague league;
};

TEST_F(Editors, LineupPutsAPlayerIntoASlot) {
  Open(frontend::kLineupScreen);
  EXPECT_EQ(GetInt(27209), 46);
  EXPECT_STREQ(GetText(25517), "TEAM 1") << "the away team's name";
  EXPECT_EQ(GetInt(27201), 8) << "the first line takes skaters: all eight";

  // The first line: slots 8, 7, 9 held by skaters 45, 44, 46.
  EXPECT_EQ(Cell(27205, 0), "C");
  EXPECT_EQ(Cell(27205, 2), "RW");
  EXPECT_EQ(Cell(27205, 3), "") << "past the line";
  EXPECT_EQ(Cell(27206, 1), "P03");
  EXPECT_EQ(Cell(27206, 3), "");
  EXPECT_EQ(Cell(27203, 7), "P07");
  EXPECT_EQ(Cell(27203, 8), "") << "past the available players";

  // Skater 48 (row 7) into the centre's slot 8: only with the move confirmed.
  SetInt(27212, 0);
  SetInt(27216, 7);
  EXPECT_STREQ(GetText(27214), "P07");
  SetInt(25510, 0);
  SetInt(27213, 1);
  EXPECT_EQ(SlotHolder(1, 8), 45) << "not confirmed: nothing changes";
  SetInt(25510, 1);
  SetInt(27213, 1);
  EXPECT_EQ(SlotHolder(1, 8), 48);
  EXPECT_EQ(Cell(27206, 0), "P07");

  // A goalie line offers the goalies; a slot past the line takes nobody.
  SetInt(27210, 11);
  EXPECT_EQ(GetInt(27201), 2);
  EXPECT_EQ(Cell(27205, 0), "G");
  SetInt(27212, 2);
  SetInt(27216, 0);
  SetInt(27213, 1);
  EXPECT_EQ(SlotHolder(1, 43), 3006);
  SetInt(27210, 15);  // no such line: the line stays
  EXPECT_EQ(GetInt(27201), 2);
}

TEST_F(Editors, WithoutLineChangesOnlyTheLastThreeGroups) {
  setup_->line_change = 0;
  Open(frontend::kLineupScreen);
  EXPECT_EQ(GetInt(27211), 3);
  SetInt(27210, 1);
  EXPECT_EQ(GetInt(27210), 13) << "the chooser's second row is group 13";
  EXPECT_EQ(Cell(27205, 0), "LD");
  SetInt(27210, 2);
  EXPECT_EQ(GetInt(27201), 2) << "group 14 takes the goalie";
}

TEST_F(Editors, ChooserListsATeamAndTheFreeAgents) {
  Open(frontend::kChooserScreen);
  EXPECT_EQ(GetInt(27402), 47) << "the mode's 46 teams and the free agents";
  EXPECT_EQ(GetInt(27401), 1) << "the away team first";
  EXPECT_EQ(GetInt(27413), 1);
  EXPECT_EQ(GetInt(27414), 10);
  // The skaters by name, then the goalies.
  EXPECT_EQ(Cell(27407, 0, 27406), "P00");
  EXPECT_EQ(Cell(27408, 0, 27406), "2");
  EXPECT_EQ(Cell(27407, 9, 27406), "G01");
  EXPECT_EQ(Cell(27407, 10, 27406), "");
  SetInt(27411, 2);
  EXPECT_EQ(GetInt(27412), 43);
  SetInt(27411, 10);  // past the list: the chosen player stays
  EXPECT_EQ(GetInt(27412), 43);

  SetInt(27401, 46);
  EXPECT_EQ(GetInt(27413), 999);
  EXPECT_EQ(GetInt(27405), 46);
  EXPECT_EQ(GetInt(27414), 0) << "the fixture has no free agents";
  EXPECT_EQ(Cell(27407, 0, 27406), "");
}

TEST_F(Editors, FormDisplays) {
  Open(frontend::kEditorScreen);
  struct Case {
    std::uint16_t item;
    std::uint32_t value;
    std::uint16_t shown;
    std::string text;
  };
  for (const Case& c : {
           Case{27339, 12, 27340, "6'"}, Case{27339, 13, 27340, "6'1\""}, Case{27339, 0, 27340, "5'"},
           Case{27339, 24, 27340, ""},                                   // past the record's heights
           Case{27341, 7, 27342, "185 lbs"}, Case{27341, 0, 27342, "150 lbs"},
           Case{27335, 100, 27336, "00"}, Case{27335, 7, 27336, "7"}, Case{27335, 101, 27336, ""},
           Case{27315, 30, 27316, "70"}, Case{27353, 0, 27354, "40"},
           Case{27333, 5, 27334, "Goalie"}, Case{27333, 6, 27334, ""},
           Case{27331, 90, 27332, "90"},
           // A goalie has no value; a skater's shows again with his position.
           Case{27333, 5, 27332, ""}, Case{27331, 91, 27332, ""}, Case{27333, 0, 27332, "91"},
           Case{27343, 2, 27344, "Grinder"}, Case{27343, 4, 27344, ""},
       }) {
    SetInt(c.item, c.value);
    EXPECT_EQ(GetText(c.shown), c.text) << c.item << " = " << c.value;
  }
  // The caret shows on every other display of a field being typed into.
  SetText(27305, "Ann");
  SetInt(27355, 1);
  std::set<std::string> shown;
  for (int i = 0; i < 4; ++i) shown.insert(Cell(27356, 0, 27357));
  EXPECT_EQ(shown, (std::set<std::string>{"Ann", "Ann_"}));
  SetInt(27355, 0);
  EXPECT_EQ(Cell(27356, 0, 27357), "Ann");
  EXPECT_EQ(Cell(27356, 0, 27357), "Ann");
  EXPECT_EQ(Cell(27356, 1, 27357), "") << "a non-zero write empties the display";
}

// A typed row opens the on-screen keyboard on its field, cut to the record's length and
// captioned with the row's name; back on the editor the form is as it was, with the
// text typed after Enter and the old one after Back.
TEST_F(Editors, TypedRowsOpenTheKeyboardAndTheFormStays) {
  constexpr std::uint16_t kRow = 31160, kRowGo = 31161, kRowStep = 31162, kTypedChar = 31190, kCaption = 31193;
  auto type = [](const std::string& codes) {
    for (char c : codes) SetInt(kTypedChar, static_cast<std::uint8_t>(c));
  };
  Open(frontend::kEditorScreen);
  SetText(27305, "Ann");
  SetInt(27333, 3);
  SetInt(27339, 13);
  SetInt(27311, 1);  // February
  SetInt(kRow, 2);
  SetInt(kRowGo, 1);
  ASSERT_TRUE(RunUntilShown(frontend::kKeyboardScreen));
  EXPECT_STREQ(GetText(kCaption), "Born in");
  type("Oslo\r");
  ASSERT_TRUE(RunUntilShown(frontend::kEditorScreen));
  EXPECT_STREQ(GetText(27307), "Oslo");
  EXPECT_STREQ(GetText(27305), "Ann") << "the new player's form is not started over";
  EXPECT_EQ(GetInt(27333), 3u);
  EXPECT_STREQ(GetText(27340), "6'1\"");
  EXPECT_EQ(GetText(27312), frontend::FeMonthName(2)) << "the birth date kept";

  // The junior team's row by Right (as the pad's right): fourteen letters at most.
  SetInt(kRow, 3);
  SetInt(kRowStep, 1);
  ASSERT_TRUE(RunUntilShown(frontend::kKeyboardScreen));
  type("ABCDEFGHIJKLMNOPQRST\r");
  ASSERT_TRUE(RunUntilShown(frontend::kEditorScreen));
  EXPECT_STREQ(GetText(27308), "ABCDEFGHIJKLMN");

  // Back leaves the field as it was.
  SetInt(kRow, 0);
  SetInt(kRowGo, 1);
  ASSERT_TRUE(RunUntilShown(frontend::kKeyboardScreen));
  type("\b\bna");
  Back();
  ASSERT_TRUE(RunUntilShown(frontend::kEditorScreen));
  EXPECT_STREQ(GetText(27305), "Ann");
  EXPECT_STREQ(GetText(27307), "Oslo");
}

TEST_F(Editors, CreatesAForwardAndADefencemanReadBackFieldByField) {
  using S = league::SkaterRecord;
  struct Case {
    int position;
    int overall;
  };
  int id = 3650;
  Open(frontend::kEditorScreen);
  for (const Case& c : {Case{0, 65}, Case{3, 66}}) {
    SCOPED_TRACE(c.position);
    SetText(27305, "Ann");
    SetText(27306, "Berg");
    SetText(27307, "Oslo");
    SetText(27308, "NOR");
    SetInt(27333, static_cast<std::uint32_t>(c.position));
    SetInt(27335, 17);
    SetInt(27337, 0);
    SetInt(27339, 13);  // 6'1"
    SetInt(27341, 7);   // 185 pounds
    SetInt(27343, 1);
    SetInt(27331, 90);
    const int ratings[8] = {40, 20, 30, 10, 0, 50, 63, 23};
    const std::uint16_t items[8] = {27315, 27319, 27321, 27323, 27325, 27327, 27329, 27317};
    for (int i = 0; i < 8; ++i) SetInt(items[i], static_cast<std::uint32_t>(ratings[i]));
    SetInt(27311, 1);  // February
    SetInt(27309, 0);  // the 31st, cut to the 28th of 1970
    Press(27302);
    ASSERT_EQ(boxes, (std::vector<std::string>{Message(1001), Message(1003)}));
    EXPECT_STREQ(GetText(27305), "") << "the form starts over";

    const S* r = Skater(id);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Text(S::firstName), "Ann");
    EXPECT_EQ(r->Text(S::lastName), "Berg");
    EXPECT_EQ(r->Text(S::shortFirstName), "A.");
    EXPECT_EQ(r->Text(S::cardText), "Oslo");
    EXPECT_EQ(r->Text(S::cardNote), "NOR");
    EXPECT_EQ(r->Text(S::cardLongText), "");
    EXPECT_EQ(r->Get(S::position), c.position + 1);
    EXPECT_EQ(r->Get(S::jerseyNumber), 17);
    EXPECT_EQ(r->Get(S::handedness), 0);
    EXPECT_EQ(r->Get(S::heightFeet), 6);
    EXPECT_EQ(r->Get(S::heightInches), 1);
    EXPECT_EQ(r->Get(S::weight), 185);
    EXPECT_EQ(r->Get(S::value45), 2) << "the form's 1 is the record's 2";
    EXPECT_EQ(r->Get(S::birthDay), 28);
    EXPECT_EQ(r->Get(S::birthMonth), 2);
    EXPECT_EQ(r->Get(S::birthYear), 1970);
    EXPECT_EQ(r->Get(S::R2), 80);
    EXPECT_EQ(r->Get(S::R3), 80) << "the first rating is kept twice";
    EXPECT_EQ(r->Get(S::R5), 60);
    EXPECT_EQ(r->Get(S::R6), 70);
    EXPECT_EQ(r->Get(S::R8), 50);
    EXPECT_EQ(r->Get(S::R7), 40);
    EXPECT_EQ(r->Get(S::R4), 90);
    EXPECT_EQ(r->Get(S::R9), 103);
    EXPECT_EQ(r->Get(S::R10), 63);
    EXPECT_EQ(r->Get(S::R1), c.overall);
    EXPECT_EQ(r->Get(S::D4), 90);
    EXPECT_EQ(r->Get(S::created), 1);
    EXPECT_EQ(r->Get(S::draftKind), 0);
    ++id;
    Back();
    ASSERT_TRUE(RunUntilShown(frontend::kTeamMenuScreen));
    Forward(frontend::kEditorScreen);
    ASSERT_TRUE(RunUntilShown(frontend::kEditorScreen));
  }
}

TEST_F(Editors, CreationNeedsBothNamesAndAYes) {
  Open(frontend::kEditorScreen);
  SetText(27305, "Ann");
  Press(27302);
  EXPECT_EQ(boxes, (std::vector<std::string>{Message(1012)})) << "no last name: no question";
  SetText(27306, "Berg");
  answers = {frontend::kAnswerNo};
  Press(27302);
  EXPECT_EQ(Skater(3650), nullptr);
  answers = {0};  // the box ends with the program
  Press(27302);
  EXPECT_EQ(Skater(3650), nullptr) << "only a yes creates";
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(Editors, CreatesAGoalie) {
  Open(frontend::kEditorScreen);
  SetText(27305, "Gus");
  SetText(27306, "Net");
  SetInt(27333, 5);
  SetInt(27353, 33);
  Press(27302);
  const league::GoalieRecord* g = Goalie(3900);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Get(league::GoalieRecord::G1), 70) << "70.6 cut";
  EXPECT_EQ(g->Get(league::GoalieRecord::G3), 73);
  EXPECT_EQ(g->Get(league::GoalieRecord::position), 6);
}

TEST_F(Editors, EditsALeaguePlayersNumber) {
  EditPlayer(1, 0);  // skater 41, number 2 on team 1
  EXPECT_EQ(GetInt(27300), 2) << "a league player";
  EXPECT_STREQ(GetText(27306), "P00");
  EXPECT_EQ(GetInt(27335), 2);
  EXPECT_EQ(GetInt(25501), 5);

  SetInt(25503, 0);
  Press(27302);
  EXPECT_EQ(boxes, (std::vector<std::string>{Message(1000)}));
  EXPECT_EQ(GetInt(25503), 0) << "the same number: nothing to change";

  SetInt(27335, 3);  // skater 42's
  Press(27302);
  EXPECT_EQ(boxes, (std::vector<std::string>{Message(1000), Message(1013)}));
  EXPECT_EQ(League().FindSkaterRosterSlot(1, 41)->Get(league::RosterSlot::jerseyNumber), 2);

  SetInt(27335, 77);
  SetText(27306, "Renamed");
  Press(27302);
  EXPECT_EQ(League().FindSkaterRosterSlot(1, 41)->Get(league::RosterSlot::jerseyNumber), 77);
  EXPECT_EQ(Skater(41)->Text(league::SkaterRecord::lastName), "P00") << "a league player keeps his name";
  EXPECT_EQ(GetInt(25503), 4);
}

TEST_F(Editors, EditsACreatedFreeAgentAndRefusesAPositionSwitch) {
  league::SkaterRecord source{};
  source.SetText(league::SkaterRecord::firstName, "Cy");
  source.SetText(league::SkaterRecord::lastName, "Made");
  source.Set(league::SkaterRecord::created, 1);
  source.Set(league::SkaterRecord::jerseyNumber, 9);
  ASSERT_NE(League().AddSkater(source), nullptr);
  EditPlayer(46, 0);
  EXPECT_EQ(GetInt(27300), 1) << "a created player";
  EXPECT_EQ(GetInt(27335), 9) << "a free agent's own number";

  SetInt(27333, 5);  // a skater made a goalie
  Press(27302);
  EXPECT_EQ(boxes, (std::vector<std::string>{Message(1002)}));
  SetInt(27333, 1);
  SetText(27306, "");
  Press(27302);
  EXPECT_EQ(boxes, (std::vector<std::string>{Message(1012)}));

  SetText(27306, "Remade");
  SetInt(27335, 12);
  SetInt(27315, 50);
  SetInt(27331, 88);
  Press(27302);
  const league::SkaterRecord* r = Skater(3650);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Text(league::SkaterRecord::lastName), "Remade");
  EXPECT_EQ(r->Get(league::SkaterRecord::jerseyNumber), 12);
  EXPECT_EQ(r->Get(league::SkaterRecord::position), 2);
  EXPECT_EQ(r->Get(league::SkaterRecord::R2), 90);
  EXPECT_EQ(r->Get(league::SkaterRecord::F2), 1) << "an edit marks a value above 85";
  EXPECT_EQ(r->Get(league::SkaterRecord::playerId), 3650) << "the edit keeps his id";
  EXPECT_EQ(GetInt(25503), 4);
}

TEST_F(Editors, CoachingSetRepublishedAndRestored) {
  const int team = 1;
  auto* coaches = static_cast<league::CoachTable*>(
      League().CreateSlot(league::slot::kCoaches, league::CoachRecord::kTableId, 4));
  league::CoachRecord* coach = coaches->AppendZeroed();
  coach->Set(league::CoachRecord::teamId, team);
  coach->Set(league::CoachRecord::set1A, 2);
  Open(frontend::kCoachingScreen);
  const int before = frontend::FeCoachSetting(0, team);
  ASSERT_EQ(before, 2);
  SetInt(27504, static_cast<std::uint32_t>((before + 1) % 4));
  EXPECT_EQ(frontend::FeCoachSetting(0, team), (before + 1) % 4);
  EXPECT_EQ(std::string(GetText(27513)), std::to_string((before + 1) % 4));
  SetInt(27504, 9);  // out of range: kept
  SetInt(27511, 1);
  EXPECT_EQ(GetInt(27504), (before + 1) % 4) << "republished as it stands";
  SetInt(27503, 2);
  SetInt(27510, 3);
  SetInt(27512, 1);
  EXPECT_EQ(frontend::FeCoachSetting(6, team), 0);
  SetInt(27503, 0);
  EXPECT_EQ(frontend::FeCoachSetting(0, team), before) << "every line put back";
}

}  // namespace
}  // namespace frontend_test
