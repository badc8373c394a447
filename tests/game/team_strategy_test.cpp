// Coaching strategy: the computer coach's level from the score, the events the
// coaching panels show, the human's strategy menu by function keys and by controller
// button 13, and the leading skaters the current strategy row sends ahead.
#include <gtest/gtest.h>

#include "core/event_catalogue.h"
#include "game/game_controller.h"
#include "game/object_registry.h"
#include "game/player.h"
#include "game/team.h"
#include "input/controller.h"
#include "support/team_match.h"

namespace {

using game::Player;
using game::Team;

class Strategy : public simtest::TeamMatch {
 protected:
  // Delivers what the bus holds and forgets it: the test sees only what follows.
  void Flush() {
    events->Deliver();
    events->Clear();
  }
  // Gives the newest event of the type since the last Flush, or null when there was none. Tests
  // call Flush before the step they check.
  const simtest::RecordedEvent* Posted(std::int32_t type) {
    events->Deliver();
    return events->Last(type);
  }
  // A human on controller 0 coaching the home side, the window open.
  Team& HumanHome(std::uint8_t coaching) {
    // Coaching mode 0 leaves the decisions to the human, while mode 1 hands them to the computer
    // although a human is attached.
    AttachHuman(0, 1, 0);
    setup->home_coaching = coaching;
    Home().change_window = 1;
    return Home();
  }
};

TEST_F(Strategy, TheComputerCoachChoosesTheLevelFromTheScore) {
  Build();
  struct Case {
    int own, other, period, level;
  };
  // A lead of three gives level 2. Three behind gives level 0 in any period, but two behind does
  // so only from the third period on: 0-2 is level 1 in period 2 and level 0 in period 3. The
  // other scores here give level 1.
  const Case cases[] = {
      {3, 0, 1, 2}, {4, 1, 3, 2}, {0, 0, 1, 1}, {2, 1, 3, 1}, {0, 1, 3, 1},
      {0, 2, 2, 1}, {0, 2, 3, 0}, {0, 2, 4, 0}, {1, 4, 1, 0}, {2, 4, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.own << "-" << c.other << " in period " << c.period);
    Team& t = Home();
    t.goals = static_cast<std::uint16_t>(c.own);
    Away().goals = static_cast<std::uint16_t>(c.other);
    game::g_PeriodNumber = static_cast<std::int16_t>(c.period);
    // The team starts on a different level from the expected one, for example 0 when 2 is
    // expected, so there is always a change to propose.
    t.strategy_level = static_cast<std::uint8_t>((c.level + 1) % 3);
    t.change_pending = 0;
    t.change_window = 1;
    Flush();
    t.ChooseStrategyByScore();
    EXPECT_EQ(t.strategy_level, c.level) << "the computer's choice takes effect at once";
    EXPECT_EQ(t.strategy_choice, c.level);
    EXPECT_EQ(t.change_pending, 2);
    EXPECT_EQ(t.change_timer, 4096);
    const simtest::RecordedEvent* e = Posted(core::kEvtStrategyProposed);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->team, 0);
    EXPECT_EQ(e->param6 & 0xFF, static_cast<std::uint32_t>(c.level));
    EXPECT_EQ(e->flags & 1, 0) << "the computer proposed it";
  }
}

TEST_F(Strategy, AChangeWaitsForTheWindowAndAnyPendingChangeAndHumansKeepTheirOwn) {
  Build();
  Team& t = Home();
  // A 3-0 lead asks for level 2, so level 0 below is kept only because something blocks the
  // change.
  Home().goals = 3;
  struct Case {
    const char* what;
    std::uint8_t pending;
    std::uint16_t window;
  };
  for (const Case& c : {Case{"a line change pending", 1, 1}, Case{"the window closed", 0, 0}}) {
    SCOPED_TRACE(c.what);
    t.strategy_level = 0;
    t.change_pending = c.pending;
    t.change_window = c.window;
    Flush();
    t.ChooseStrategyByScore();
    EXPECT_EQ(t.strategy_level, 0);
    EXPECT_EQ(t.strategy_choice, 2) << "the proposal is still shown";
    EXPECT_EQ(t.change_pending, c.pending);
    EXPECT_EQ(Posted(core::kEvtStrategyProposed), nullptr);
  }

  t.change_pending = 0;
  t.strategy_level = 0;
  HumanHome(0);
  t.ChooseStrategyByScore();
  EXPECT_EQ(t.strategy_level, 0) << "a human coach is left alone";
  setup->home_coaching = 1;
  t.ChooseStrategyByScore();
  EXPECT_EQ(t.strategy_level, 2) << "coaching mode 1: the computer coaches the human team";
}

TEST_F(Strategy, EndingAChangePostsTheFinishOnceForEachOpenPart) {
  Build();
  Team& t = Home();
  // A pending value of 2 stands for a strategy change, as against 1 for a line change, which is
  // why no line-change finish is posted.
  t.change_pending = 2;
  t.strategy_menu_state = 1;
  t.change_window = 1;
  Flush();
  t.ResetStrategyChange();
  events->Deliver();
  EXPECT_EQ(events->Count(core::kEvtStrategyFinished), 2) << "the pending change and the open menu";
  EXPECT_EQ(events->Last(core::kEvtStrategyFinished)->team, 0);
  EXPECT_EQ(t.strategy_menu_state, 3);
  // A reset also shuts the window, unlike closing the menu with the key, which leaves it open.
  EXPECT_EQ(t.change_window, 0);
  EXPECT_EQ(events->Count(core::kEvtLineChangeFinished), 0) << "no line change was running";
}

TEST_F(Strategy, TheThirdFunctionKeyOpensStepsAndTheFourthCloses) {
  Build();
  Team& t = HumanHome(0);
  t.strategy_level = 1;
  Flush();
  // Keys are numbered from 0, so 2 is the third function key and 3 the fourth.
  HoldKey(2, true);
  t.CoachMenus();
  EXPECT_EQ(t.strategy_menu_state, 1);
  EXPECT_EQ(t.strategy_choice, 1);
  EXPECT_EQ(t.change_timer, 4096);
  EXPECT_EQ(t.menu_slot, 255);
  const simtest::RecordedEvent* opened = Posted(core::kEvtStrategyProposed);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->flags & 1, 1) << "a human opened the menu";
  EXPECT_EQ(opened->param6 & 0xFF, 1u);

  t.CoachMenus();
  EXPECT_EQ(t.strategy_choice, 1) << "a held key steps nothing until it is let go";
  // The release has to be seen by a CoachMenus call before the next press counts. Dropping that
  // call would leave the key latched and the choice where it was.
  HoldKey(2, false);
  t.CoachMenus();
  // The choice goes up by one and wraps after 2, so from level 1 it runs 2, 0, 1, 2.
  for (int expected : {2, 0, 1, 2}) {
    Flush();
    HoldKey(2, true);
    t.CoachMenus();
    EXPECT_EQ(t.strategy_choice, expected);
    const simtest::RecordedEvent* moved = Posted(core::kEvtStrategySelection);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->param6 & 0xFF, static_cast<std::uint32_t>(expected));
    HoldKey(2, false);
    t.CoachMenus();
  }
  EXPECT_EQ(t.strategy_level, 1) << "a human's choice waits for the menu to close";

  Flush();
  HoldKey(3, true);
  t.CoachMenus();
  EXPECT_EQ(t.strategy_level, 2);
  EXPECT_EQ(t.strategy_menu_state, 3);
  EXPECT_EQ(t.change_timer, 0);
  EXPECT_EQ(t.key_latch, 0);
  EXPECT_EQ(t.change_window, 1) << "closing the menu keeps the window";
  EXPECT_EQ(Posted(core::kEvtStrategyFinished)->team, 0);
}

TEST_F(Strategy, TheMenuClosesByTheTimerWhenTheComputerCoaches) {
  Build();
  Team& t = HumanHome(0);
  HoldKey(2, true);
  t.CoachMenus();
  HoldKey(2, false);
  ASSERT_EQ(t.strategy_menu_state, 1);
  // The choice is set directly and differs from the level, so the level reaching 2 at the end
  // proves that the timeout applies the choice.
  t.strategy_choice = 2;
  setup->home_coaching = 1;
  game::g_FrameTicks = 2;
  // At two ticks a frame each call takes 70 off the timer. After 58 calls 4096 - 4060 = 36 is
  // left, and the 59th call uses that up.
  for (int frame = 0; frame < 58; ++frame) t.CoachMenus();
  EXPECT_EQ(t.strategy_menu_state, 1) << "4096 - 58 x 70 is still 36";
  t.CoachMenus();
  EXPECT_EQ(t.strategy_menu_state, 3);
  EXPECT_EQ(t.strategy_level, 2);
}

TEST_F(Strategy, WithAMinorPendingOnlyButtonThirteenOpensTheMenu) {
  Build();
  Team& t = HumanHome(0);
  t.StartPeriod(false);
  t.change_window = 1;
  game::TeamController* record = t.controllers[0];
  ASSERT_NE(record, nullptr);
  Player* steered = t.on_ice[2];
  ASSERT_NE(steered, nullptr);
  // The link between controller and skater is kept on both sides, so the test sets both, and later
  // checks that opening the menu clears both and closing it restores both.
  record->player = steered;
  steered->SetController(record);
  t.penalties.pendingMinors = 1;
  Flush();

  HoldKey(2, true);
  t.CoachMenus();
  EXPECT_EQ(t.strategy_menu_state, 0);
  EXPECT_EQ(Posted(core::kEvtStrategyProposed), nullptr);
  HoldKey(2, false);

  input::Controller* pad = record->device;
  ASSERT_NE(pad, nullptr);
  Press(pad, input::kButtonCoach);
  t.CoachMenus();
  EXPECT_EQ(t.strategy_menu_owner, record);
  // The menu remembers the slot of the skater its owner was steering, so it can hand him back. A
  // menu opened by function key has 255 here instead.
  EXPECT_EQ(t.menu_slot, 2);
  EXPECT_EQ(record->player, nullptr) << "the owner lets go of his skater";
  EXPECT_EQ(steered->controller, nullptr);
  ASSERT_NE(Posted(core::kEvtStrategyProposed), nullptr);

  // The button that opened the menu must be cleared, or it would still be down when the next one
  // is tested.
  pad->ClearState();
  Flush();
  Press(pad, input::kButtonDown);
  t.CoachMenus();
  EXPECT_EQ(t.strategy_choice, 1);
  EXPECT_NE(Posted(core::kEvtStrategySelection), nullptr);

  pad->ClearState();
  Flush();
  gc().situation = 1;
  Press(pad, input::kButtonCoach);
  t.CoachMenus();
  EXPECT_EQ(t.strategy_menu_owner, nullptr);
  EXPECT_EQ(t.strategy_level, 1);
  EXPECT_EQ(record->player, steered) << "in live play the owner steers his skater again";
  EXPECT_EQ(steered->controller, record);
  EXPECT_NE(Posted(core::kEvtStrategyFinished), nullptr);
}

// Parameter 3 sits in bits 4 and 5 of a row word, so 0x20 decodes to 2 and 0x10 to 1. It is the
// number of leading skaters to send ahead.
TEST_F(Strategy, TheLeadingSkatersAreSentAheadByParameterThree) {
  // Level 0's row has parameter 3 = 2, level 1's has 1.
  fake.teams[7].coach_rows = {0x20, 0x10, 0};
  fake.teams[5].coach_rows = {0x20, 0x10, 0};
  Build();
  Home().StartPeriod(false);
  Away().StartPeriod(false);
  Home().end_flag = 0;
  Away().end_flag = 1;
  // Home skaters spread towards +y (slot 4 deepest), away skaters towards -y (slot 4
  // deepest as well), the two teams mixed.
  for (int s = 0; s < 5; ++s) {
    // Home runs from 0 to 4000 and away from 550 down to -3450. With opposite end flags, slot 4
    // leads on both sides, followed by slot 3.
    Home().on_ice[s]->y = game::ToFixed(1000 * s);
    Away().on_ice[s]->y = game::ToFixed(500 - 1000 * s + 50);
  }
  struct Case {
    const char* what;
    std::uint8_t level;
    bool human_leader;
    bool first, second;
  };
  const Case cases[] = {
      {"parameter 3 = 2", 0, false, true, true},
      {"parameter 3 = 1", 1, false, true, false},
      {"a human steers the leader", 0, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The positions were written straight into the players, so repeated passes let the registry's
    // order settle before the leaders are looked for.
    for (int pass = 0; pass < 15; ++pass) game::g_ObjectRegistry->SortPass();
    game::TeamController record;
    for (Team* t : game::g_Teams) {
      for (Player* p : t->on_ice) {
        if (p == nullptr) continue;
        p->requests = 0;
        p->timer0 = 0;
        p->SetController(nullptr);
      }
      t->strategy_level = c.level;
    }
    Player* leaders[2][2] = {{Home().on_ice[4], Home().on_ice[3]}, {Away().on_ice[4], Away().on_ice[3]}};
    for (int side = 0; side < 2; ++side) {
      // A leader steered by a human is passed over, and the skater behind him is still sent ahead.
      if (c.human_leader) leaders[side][0]->SetController(&record);
      game::g_Teams[side]->FlagLeadingSkaters();
      EXPECT_EQ(leaders[side][0]->requests, c.first ? 0x4u : 0u) << "side " << side;
      EXPECT_EQ(leaders[side][0]->timer0, c.first ? 10240 : 0);
      EXPECT_EQ(leaders[side][1]->requests, c.second ? 0x4u : 0u) << "side " << side;
      EXPECT_EQ(Home().on_ice[1]->requests, 0u) << "nobody further back";
      // The controller record lives only for this pass of the outer loop, so the skater must let
      // go of it before it goes out of scope.
      leaders[side][0]->SetController(nullptr);
    }
  }
}

}  // namespace
