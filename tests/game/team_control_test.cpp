// Human control of a team: controller records and their layouts, attaching and
// pruning them, the choice of the skater a person steers, handing a person over, and
// the line menu worked by keys and by buttons.
#include <gtest/gtest.h>

#include "core/event_catalogue.h"
#include "game/game_clock.h"
#include "game/game_controller.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/team.h"
#include "input/controller.h"
#include "support/skater_scenario.h"

namespace {

using game::Player;
using game::Team;
using game::TeamController;
using game::ToFixed;

// Fixture for a person's hold on a home skater, which is kept as two links: the record's player
// and the player's controller. Tests set up skaters and records by hand, call one Team method,
// then check both ends, since a change to one link alone would leave two views of who steers whom.
class TeamControl : public simtest::SkaterScenario {
 protected:
  void SetUp() override {
    SkaterScenario::SetUp();
    // Clears the three input devices the tests press, since they come from a global lookup and a
    // button left down would count in the next test.
    for (int k = 0; k < 3; ++k) input::GetController(k)->ClearState();
    game::g_MatchClock->SetValue(ToFixed(30000));
  }
  // Puts the goalie options back before the base teardown, because tests here change them in the
  // settings.
  void TearDown() override {
    setup->home_goalie = 1;
    setup->home_goalie_pulled = 0;
    SkaterScenario::TearDown();
  }
  Team& Home() { return *game::g_Teams[0]; }
  // A loose puck at the centre and home players at 600, 1200 and 1800 from it.
  void ThreeSkaters() {
    // The distances 600, 1200 and 1800 differ clearly, so near, middle and far have one fixed
    // order by distance from the puck.
    PlacePuck(0, 0, 0, 0, 0);
    near = Skater(0, 1, 600, 0);
    middle = Skater(0, 2, -1200, 0);
    far = Skater(0, 3, 0, 1800);
  }
  // The match clock runs down, so taking an amount off it stands for that much time passing.
  void ClockBack(std::int32_t amount) { game::g_MatchClock->SetValue(game::g_MatchClock->GetValue() - amount); }
  Player* near = nullptr;
  Player* middle = nullptr;
  Player* far = nullptr;
};

// The button count picks the largest of the layouts 8, 4 and 2 that the device can fill: 10 and 8
// give 8, 7 gives 4, 3 gives 2. The fewer the buttons, the more assists are on: none, then b and
// c, then all three.
TEST_F(TeamControl, LayoutsByButtonsAndByOption) {
  struct Row {
    std::uint32_t buttons;
    std::uint8_t layout;
    std::uint16_t a, b, c;
  };
  input::Controller* keyboard = input::GetController(0);
  // The count belongs to a shared device, not to the record, so it is saved here and put back
  // after the loop.
  const std::uint32_t saved = keyboard->button_count;
  for (const Row& r :
       {Row{10, 8, 0, 0, 0}, Row{8, 8, 0, 0, 0}, Row{7, 4, 0, 1, 1}, Row{4, 4, 0, 1, 1}, Row{3, 2, 1, 1, 1}}) {
    keyboard->button_count = r.buttons;
    const TeamController c(0);
    EXPECT_EQ(c.button_layout, r.layout) << r.buttons;
    EXPECT_EQ(c.assist_a, r.a) << r.buttons;
    EXPECT_EQ(c.assist_b, r.b) << r.buttons;
    EXPECT_EQ(c.assist_c, r.c) << r.buttons;
    EXPECT_EQ(c.last_choice_time, 0x0fffffff);
  }
  keyboard->button_count = saved;
  TeamController c(0);
  // The layout option overrides what the button count chose: 0 forces the two-button layout with
  // its three assists, 1 the eight-button layout with none.
  c.SetLayoutOption(0);
  EXPECT_EQ(c.button_layout, 2);
  EXPECT_EQ(c.assist_a + c.assist_b + c.assist_c, 3);
  c.SetLayoutOption(1);
  EXPECT_EQ(c.button_layout, 8);
  EXPECT_EQ(c.assist_a + c.assist_b + c.assist_c, 0);
}

// The arguments are the input device, the settings slot counted from 1, and a tag. A slot that
// already has a record gets its device replaced in place; a new slot appends a record, up to
// eight.
TEST_F(TeamControl, AttachReplacesAppendsAndRefuses) {
  Team& t = Home();
  for (int k = 0; k < 10; ++k) setup->controller_slots[k].team_side = 0;
  EXPECT_FALSE(t.AttachController(0, 0, 128)) << "settings slot 0";
  EXPECT_FALSE(t.AttachController(0, 11, 128)) << "settings slot 11";
  EXPECT_FALSE(t.AttachController(25, 1, 128)) << "no such controller";
  EXPECT_EQ(t.controller_count, 0);

  ASSERT_TRUE(t.AttachController(0, 1, 128));
  TeamController* record = t.controllers[0];
  // Settings slot 1 is element 0 of the array, so this style is the one read when slot 1 is
  // attached again.
  setup->controller_slots[0].control_style = 0;
  ASSERT_TRUE(t.AttachController(1, 1, 7));  // the slot re-bound to keyboard player 1
  EXPECT_EQ(t.controller_count, 1);
  EXPECT_EQ(t.controllers[0], record);
  EXPECT_EQ(record->device, input::GetController(1));
  EXPECT_EQ(record->button_layout, 2) << "the slot's control style";
  // The second call passed 7, yet the tag stays 128: binding again changes the device and layout
  // but not the tag.
  EXPECT_EQ(record->tag, 128);
  Press(input::GetController(1), 2);
  EXPECT_NE(input::ButtonPressed(2, record->device, 1), 0) << "the new device's buttons are read";
  setup->controller_slots[0].control_style = 1;

  // Slot 1 holds one record already, so slots 2 to 8 bring the list to eight. Slot 9 is a valid
  // settings slot and is refused only because the list is full.
  for (std::uint32_t slot = 2; slot <= 8; ++slot) EXPECT_TRUE(t.AttachController(0, slot, 128)) << slot;
  EXPECT_FALSE(t.AttachController(0, 9, 128)) << "a ninth record";
  EXPECT_EQ(t.controller_count, 8);
}

// Pruning drops a record whose settings slot has moved to the other side and closes the gap. The
// third record moves to index 1, so its list_index must be rewritten, while the player links must
// still point at the same records.
TEST_F(TeamControl, PruningKeepsEveryPlayerOnHisRecord) {
  Team& t = Home();
  ThreeSkaters();
  for (std::uint32_t slot = 1; slot <= 3; ++slot) AttachHuman(0, slot, slot - 1);
  TeamController* kept[2] = {t.controllers[0], t.controllers[2]};
  for (int i = 0; i < 3; ++i) ASSERT_NE(t.controllers[i]->player, nullptr) << i;
  // Taken before the prune, since the dropped record must not be read afterwards.
  Player* dropped_player = t.controllers[1]->player;
  setup->controller_slots[1].team_side = 1;
  t.PruneControllers();
  EXPECT_EQ(t.controller_count, 2);
  EXPECT_EQ(t.controllers[0], kept[0]);
  EXPECT_EQ(t.controllers[1], kept[1]);
  EXPECT_EQ(t.controllers[2], nullptr);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(t.controllers[i]->list_index, i);
    EXPECT_EQ(t.controllers[i]->player->controller, t.controllers[i]);
  }
  EXPECT_EQ(dropped_player->controller, nullptr);
}

// Presses a short time apart walk on through the three nearest and wrap round; a long pause starts
// the choice again from the nearest. 255 means no choice was made.
TEST_F(TeamControl, SwitchingCyclesThroughTheThreeNearest) {
  ThreeSkaters();
  Team& t = Home();
  TeamController record(0);
  t.controllers[0] = &record;  // borrowed for the test
  t.controller_count = 1;
  // The first press after the match starts takes the nearest.
  EXPECT_EQ(t.ChoosePlayerForController(&record), near->slot);
  // The clock has not moved since the last choice, which is how a second call in the same frame is
  // recognised.
  EXPECT_EQ(t.ChoosePlayerForController(&record), 255) << "twice in one frame";
  ClockBack(0x1000);
  EXPECT_EQ(t.ChoosePlayerForController(&record), middle->slot);
  ClockBack(0x1000);
  EXPECT_EQ(t.ChoosePlayerForController(&record), far->slot);
  ClockBack(0x1000);
  EXPECT_EQ(t.ChoosePlayerForController(&record), near->slot);
  // Long after, a person already on the nearest is given the second nearest.
  t.BindController(near->slot, &record);
  ClockBack(ToFixed(5));
  EXPECT_EQ(t.ChoosePlayerForController(&record), middle->slot);
  // The cycle index counts from 0 for the nearest, so 1 is the second nearest and the next quick
  // press goes on from there.
  EXPECT_EQ(record.cycle_index, 1);
  // A player leaving the ice is never chosen.
  near->requests |= game::kRequestLeaveIce;
  ClockBack(ToFixed(5));
  // With the nearest ruled out, middle heads the list, and the person does not hold him yet, so
  // there is no step to the second.
  EXPECT_EQ(t.ChoosePlayerForController(&record), middle->slot);
  // The record lives on the stack, so the team's list and the skater must both let go of it before
  // the test returns.
  t.controllers[0] = nullptr;
  t.controller_count = 0;
  near->SetController(nullptr);
}

// The man in slot 5 stands at 100 and the skater at 900, so slot 5 wins whenever he may be chosen
// at all. The result therefore shows only whether he was a candidate.
TEST_F(TeamControl, TheGoalieIsACandidateByOptionLayoutAndPull) {
  struct Row {
    const char* what;
    std::uint8_t goalie_option, pulled;
    std::uint8_t layout;
    bool goalie_chosen;
  };
  const Row rows[] = {
      {"computer goalie", 1, 0, 8, false},
      {"computer goalie, pulled", 1, 3, 8, true},
      {"human goalie, eight buttons", 0, 0, 8, false},
      {"human goalie, two buttons", 0, 0, 2, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Rebuild();
    game::g_MatchClock->SetValue(ToFixed(30000));
    PlacePuck(0, 0, 0, 0, 0);
    Player* in_slot5 = Skater(0, 5, 100, 0);
    Player* skater = Skater(0, 1, 900, 0);
    setup->home_goalie = r.goalie_option;
    // A pull makes slot 5 a candidate even with the computer goalie option.
    setup->home_goalie_pulled = r.pulled;
    TeamController record(0);
    record.button_layout = r.layout;
    const std::int32_t choice = Home().ChoosePlayerForController(&record);
    EXPECT_EQ(choice, r.goalie_chosen ? in_slot5->slot : skater->slot);
  }
}

// One record is passed from man to man, so each step starts from the holder the step before left.
// The order of the steps matters.
TEST_F(TeamControl, HandingAPersonOver) {
  Team& t = Home();
  ThreeSkaters();
  Player* goalie = Skater(0, 5, 0, -8200);
  AttachHuman(0, 1, 0);
  TeamController* record = t.controllers[0];
  ASSERT_EQ(record->player, near);

  // A computer team-mate takes the puck: the person follows him.
  t.NotePuckSlot(far->slot);
  EXPECT_EQ(record->player, far);
  EXPECT_EQ(far->controller, record);
  EXPECT_EQ(near->controller, nullptr);

  // 23: to the receiver of a pass in flight; 24: to the goalie when a human may steer him.
  puck().SetPassTarget(middle);
  t.MoveControllerOnRequest(*far, game::kRequestControlToReceiver);
  EXPECT_EQ(record->player, middle);
  setup->home_goalie = 1;
  t.MoveControllerOnRequest(*middle, game::kRequestControlToGoalie);
  EXPECT_EQ(record->player, middle) << "the computer keeps the goalie";
  setup->home_goalie = 0;
  t.MoveControllerOnRequest(*middle, game::kRequestControlToGoalie);
  EXPECT_EQ(record->player, goalie);
  // 22: the switch.
  ClockBack(ToFixed(5));
  t.MoveControllerOnRequest(*goalie, game::kRequestSwitchPlayer);
  // The pause makes this a fresh choice, and the person is on the goalie, so the nearest skater is
  // taken without a step to the second.
  EXPECT_EQ(record->player, near);

  // Giving: a free record first, else the one on the lowest slot is taken.
  AttachHuman(0, 2, 1);
  TeamController* second = t.controllers[1];
  // The second record may or may not have come with a skater. Either way it ends up free, with
  // both links cut, and free_player is a skater nobody steers.
  Player* free_player = second->player != nullptr ? nullptr : middle;
  if (second->player != nullptr) {
    second->player->SetController(nullptr);
    second->player = nullptr;
    free_player = middle->controller == nullptr ? middle : far;
  }
  t.GiveControllerToSlot(free_player->slot);
  EXPECT_EQ(second->player, free_player);
  Player* last = free_player == middle ? far : middle;
  t.GiveControllerToSlot(last->slot);
  // No record is free now, so one is taken from a skater. Near was placed in slot 1, below the 2
  // or 3 of free_player, so his record is the one that moves.
  EXPECT_EQ(last->controller, near->slot < free_player->slot ? record : second);
}

// ---------------------------------------------------------------------------

class TeamMenus : public TeamControl {
 protected:
  void SetUp() override {
    TeamControl::SetUp();
    saved_keys_ = game::SetFunctionKeyReader(&Keys);
    keys_ = 0;
    setup->line_change = 1;
  }
  void TearDown() override {
    game::SetFunctionKeyReader(saved_keys_);
    keys_ = 0;
    TeamControl::TearDown();
  }
  // Bit n of keys_ stands for function key n counted from 0: 1 is F1, 2 is F2 and 8 is the fourth
  // key. It is static because the reader is a plain function pointer.
  static bool Keys(std::int32_t index) { return (keys_ >> index & 1) != 0; }
  static inline unsigned keys_ = 0;

 private:
  game::FunctionKeyReader saved_keys_ = nullptr;
};

// The menu opens by key without an owner, or by button with the presser's record as owner. An
// owner gives up his skater while the menu is open, and menu_slot remembers which one it was.
TEST_F(TeamMenus, OpeningByKeyAndByButton) {
  Team& t = Home();
  ThreeSkaters();
  AttachHuman(0, 1, 0);
  AttachHuman(0, 2, 1);
  keys_ = 1;  // F1
  t.penalties.pendingMinors = 1;
  t.PollLineMenuOpen();
  EXPECT_EQ(t.line_menu_state, 0) << "a pending minor refuses";
  t.penalties.pendingMinors = 0;
  events->Clear();
  t.PollLineMenuOpen();
  events->Deliver();
  EXPECT_EQ(t.line_menu_state, 1);
  EXPECT_EQ(t.menu_slot, 255);
  EXPECT_EQ(events->Count(core::kEvtLineChangeProposed), 1);

  // Lets the key go and shuts the menu by hand, so the next opening can come only from the
  // buttons.
  keys_ = 0;
  t.line_menu_state = 0;
  // Read before the poll, which clears the record's player.
  Player* steered = t.controllers[1]->player;
  ASSERT_NE(steered, nullptr);
  Press(input::GetController(0), input::kButtonLineChange);
  Press(input::GetController(1), input::kButtonLineChange);
  t.PollLineMenuOpen();
  EXPECT_EQ(t.line_menu_owner, t.controllers[1]) << "the last in list order";
  EXPECT_EQ(t.menu_slot, steered->slot);
  EXPECT_EQ(t.controllers[1]->player, nullptr);
  EXPECT_EQ(steered->controller, nullptr);
}

TEST_F(TeamMenus, TheOwnersButtonsAndClosing) {
  Team& t = Home();
  ThreeSkaters();
  AttachHuman(0, 1, 0);
  TeamController* owner = t.controllers[0];
  input::Controller* pad = input::GetController(0);
  Press(pad, input::kButtonLineChange);
  t.PollLineMenuOpen();
  ASSERT_EQ(t.line_menu_owner, owner);
  ASSERT_EQ(t.menu_first, 4);
  // Clears the pad first, so each call sees one button alone and not those of earlier steps.
  const auto press = [&](std::uint32_t button) {
    pad->ClearState();
    Press(pad, button);
    t.LineMenuInput();
  };
  struct Step {
    std::uint32_t button;
    std::uint8_t column, unit, pair;
  };
  t.chosen_unit = 4;
  t.chosen_pair = 8;
  const Step steps[] = {
      {0, 0, 7, 8},                 // down from the first line wraps to the last
      {1, 0, 4, 8},                 // up from the last wraps to the first
      {1, 0, 5, 8},  {3, 1, 5, 8},  // to the defence column
      {0, 1, 5, 10},                // down from the first pair wraps
      {1, 1, 5, 8},                 // up from the last wraps
      {2, 0, 5, 8},                 // back to the lines
  };
  events->Clear();
  for (const Step& s : steps) {
    press(s.button);
    EXPECT_EQ(t.menu_column, s.column) << s.button;
    EXPECT_EQ(t.chosen_unit, s.unit) << s.button;
    EXPECT_EQ(t.chosen_pair, s.pair) << s.button;
  }
  events->Deliver();
  // Seven steps give seven events, so a change of column is announced as well as a change of line
  // or pair.
  EXPECT_EQ(events->Count(core::kEvtLineChangeMade), 7);

  // Closing: the person gets a skater back, the change is made and announced.
  events->Clear();
  // As a server the team also sends a network command when the menu closes, which the fake network
  // records.
  network.role = core::NetRole::kServer;
  gc().situation = game::kSituationLivePlay;
  press(input::kButtonLineChange);
  events->Deliver();
  EXPECT_EQ(t.line_menu_owner, nullptr);
  EXPECT_NE(owner->player, nullptr);
  EXPECT_EQ(events->Count(core::kEvtLineChangeFinished), 1);
  EXPECT_EQ(events->Count(core::kEvtChangingPlayers), 1) << "the new line is marked to come on";
  ASSERT_FALSE(network.commands.empty());
  EXPECT_EQ(network.commands.back(), 21);
  network.role = core::NetRole::kNone;
}

// F1 steps the line and F2 the pair, one step for each press. The latch is set by a press and
// cleared only by a call that finds no key down.
TEST_F(TeamMenus, KeysStepTheMenuAndTheTimerMakesTheChange) {
  Team& t = Home();
  ThreeSkaters();
  AttachHuman(0, 1, 0);
  t.line_menu_state = 1;
  t.menu_first = 4;
  t.menu_last = 7;
  t.chosen_unit = 99;  // outside the menu: a step starts it again
  t.chosen_pair = 99;
  keys_ = 1;
  t.key_latch = 0;
  t.LineMenuKeys();
  // A step from 99 does not count on to 100 but falls back to menu_first.
  EXPECT_EQ(t.chosen_unit, 4);
  keys_ = 2;
  t.LineMenuKeys();
  EXPECT_EQ(t.chosen_pair, 99) << "the latch holds until the keys are let go";
  keys_ = 0;
  t.LineMenuKeys();
  keys_ = 2;
  t.LineMenuKeys();
  EXPECT_EQ(t.chosen_pair, 8);
  // Automatic changes: the timer runs down 35 t a frame.
  setup->line_change = 2;
  keys_ = 0;
  t.change_timer = 1000;
  game::g_FrameTicks = 2;
  t.LineMenuKeys();
  // Two ticks at 35 each take 70 off: 1000 - 70 = 930.
  EXPECT_EQ(t.change_timer, 930);
  // By hand the fourth key makes the change at once.
  setup->line_change = 1;
  keys_ = 8;
  t.LineMenuKeys();
  // State 3 means the change is made but the key is still down. The menu reaches 0 only after the
  // release, so one long press cannot act twice.
  EXPECT_EQ(t.line_menu_state, 3);
  EXPECT_EQ(t.change_timer, 0);
  t.LineMenuKeys();
  EXPECT_EQ(t.line_menu_state, 3) << "waits for the keys to be let go";
  keys_ = 0;
  t.LineMenuKeys();
  EXPECT_EQ(t.line_menu_state, 0);
}

}  // namespace
