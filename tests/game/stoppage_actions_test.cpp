// Between whistles: the stoppage action's steps, the circling while the clock is
// stopped, the goal celebration and the warm-up laps, with their clip handlers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/action_codes.h"
#include "game/game_controller.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/team.h"
#include "game/team_roster.h"
#include "input/controller.h"
#include "support/sim_fixture.h"
#include "support/skater_scenario.h"

namespace {

using game::Player;
using game::ToFixed;
using simtest::ScriptedRandom;

class Between : public simtest::SkaterScenario {
 protected:
  void SetUp() override {
    SkaterScenario::SetUp();
    ClockRunning(false);
    game::g_Teams[0]->end_flag = 0;
    game::g_Teams[1]->end_flag = 1;
  }
  void TearDown() override {
    match->situation = game::kSituationLivePlay;
    SkaterScenario::TearDown();
  }
  // Runs an action with the given words, all of which it must draw.
  template <typename F>
  void WithWords(std::vector<std::uint32_t> list, F run) {
    ScriptedRandom words;
    for (std::uint32_t w : list) words.Push(w);
    run();
    EXPECT_EQ(words.left(), 0u);
  }
};

using StoppageActions = Between;
using WarmUp = Between;

TEST_F(StoppageActions, StepsWithScriptedWords) {
  Player* p = Skater(0, 1, 0, 0, 256);
  Skater(1, 4, 0, 3000);
  PuckTo(3000, 0);
  Refresh();
  game::Team& team = *game::g_Teams[0];
  team.celebrate_x = ToFixed(1000);
  team.celebrate_y = ToFixed(2000);
  p->requests = game::kRequestStoppage;
  p->speed_limit = ToFixed(30);
  p->base_speed = ToFixed(30);
  // The first call: a point round the gathering point, target speed a third at most.
  WithWords({20, 0}, [&] { EXPECT_EQ(p->StoppageAction(), 1); });
  EXPECT_EQ(p->move_kind, 5);
  EXPECT_EQ(p->target_x, ToFixed(1500));
  EXPECT_EQ(p->target_y, ToFixed(500));
  EXPECT_EQ(p->second_target_y, p->target_y);
  EXPECT_EQ(p->base_speed, ToFixed(10));
  // Step 5: the glide to a stop begins.
  p->speed = ToFixed(16);
  p->skating_backwards = 1;
  WithWords({2}, [&] { p->StoppageAction(); });
  EXPECT_EQ(p->speed, ToFixed(14));
  EXPECT_EQ(p->skating_backwards, 0);
  EXPECT_EQ(p->base_speed, 0);
  EXPECT_EQ(p->current_action, game::AC_SKATE_1HAND_SLOW);
  EXPECT_EQ(p->timer0, 4096);
  EXPECT_EQ(p->move_kind, 7);
  // Step 7, odd word: onto the knees.
  WithWords({1}, [&] { p->StoppageAction(); });
  EXPECT_EQ(p->current_action, game::AC_SKATE_1HAND_SLOW_TO_GLIDE);
  EXPECT_EQ(p->motion_class, 18);
  // Kneeling with the wait over: back up.
  p->SetAnimState(game::AC_GLIDE_STICK_ON_KNEES);
  p->timer0 = 0;
  WithWords({}, [&] { p->StoppageAction(); });
  EXPECT_EQ(p->current_action, game::AC_GLIDE_TO_1HAND_SLOW);
  // Stopped: he turns to the puck, unless his behaviour is his own (4, 7, 10).
  p->speed = 0;
  p->ai_behaviour = 7;
  p->target_facing = 256;
  p->StoppageAction();
  EXPECT_EQ(p->target_facing, 256);
  p->ai_behaviour = 0;
  p->StoppageAction();
  EXPECT_EQ(p->target_facing, 0);
  EXPECT_EQ(p->desired_heading, 0);
  // Even word: a quiet player is done; an aggressive one picks someone to shadow.
  p->SetAnimState(game::AC_SKATE_1HAND_SLOW);
  p->entry->flagB = 0;
  WithWords({0}, [&] { p->StoppageAction(); });
  EXPECT_EQ(p->move_kind, 0);
  EXPECT_EQ(p->requests, game::kRequestGoToFaceoff);
  p->requests = game::kRequestStoppage;
  p->move_kind = 7;
  p->entry->flagB = 1;
  WithWords({0}, [&] { p->StoppageAction(); });
  EXPECT_EQ(p->move_kind, 8);
  // Step 8 counts round the opposing slots from the drawn one: 3 is empty, 4 is not.
  WithWords({3}, [&] { p->StoppageAction(); });
  EXPECT_EQ(p->action_word, 4);
  EXPECT_EQ(p->move_kind, 9);
  // Step 9 shadows him.
  p->StoppageAction();
  EXPECT_EQ(p->target_y, ToFixed(3000));
  // Step 10 ends the stoppage.
  p->move_kind = 10;
  p->StoppageAction();
  EXPECT_EQ(p->move_kind, 0);
  EXPECT_EQ(p->requests, game::kRequestGoToFaceoff);
  // Knocked down: nothing moves on.
  p->requests = game::kRequestStoppage | game::kRequestKnockedDown;
  p->move_kind = 5;
  WithWords({}, [&] { p->StoppageAction(); });
  EXPECT_EQ(p->move_kind, 5);
}

// The glide's own clips wait for their handlers; any other clip (a hit knocked him
// down in the glide and he got up standing ready) ends the stoppage, or he would
// stand there and the faceoff would wait for him for ever.
TEST_F(StoppageActions, AGlideCutShortByAHitStillEnds) {
  Player* p = Skater(0, 1, 0, 0);
  PuckTo(3000, 0);
  Refresh();
  struct Case {
    game::ActionCode clip;
    bool ends;
  };
  for (const Case c : {Case{game::AC_SKATE_1HAND_SLOW_TO_GLIDE, false}, Case{game::AC_GLIDE_TO_1HAND_SLOW, false},
                       Case{game::AC_STAND_READY, true}, Case{game::AC_GET_UP_FROM_BACK, true}}) {
    SCOPED_TRACE(static_cast<int>(c.clip));
    p->requests = game::kRequestStoppage | game::kRequestLeaveIce;
    p->move_kind = 7;
    p->motion_class = 18;
    p->speed = 0;
    p->SetAnimState(c.clip);
    WithWords({}, [&] { p->StoppageAction(); });
    EXPECT_EQ(p->move_kind, c.ends ? 0 : 7);
    EXPECT_EQ(p->requests, c.ends ? game::kRequestGoToFaceoff | game::kRequestLeaveIce
                                  : game::kRequestStoppage | game::kRequestLeaveIce);
    EXPECT_EQ(p->motion_class, c.ends ? 3 : 18);
  }
}

TEST_F(StoppageActions, AnEmptyLineStillGoesToTheShadowStep) {
  Player* p = Skater(0, 1, 0, 0);
  Refresh();
  p->requests = game::kRequestStoppage;
  p->move_kind = 8;
  p->action_word = 2;
  WithWords({4}, [&] { p->StoppageAction(); });
  EXPECT_EQ(p->move_kind, 9);
  EXPECT_EQ(p->action_word, 2);
}

// A person's pads, cleared before and after.
class StoppageActionsByAPerson : public Between {
 protected:
  void SetUp() override {
    Between::SetUp();
    for (int k = 0; k < 3; ++k) input::GetController(k)->ClearState();
  }
  void TearDown() override {
    for (int k = 0; k < 3; ++k) input::GetController(k)->ClearState();
    Between::TearDown();
  }
};

TEST_F(StoppageActionsByAPerson, HoldingADirectionSkatesFreely) {
  AttachHuman(0, 1, 0);
  Player* p = Skater(0, 1, 0, 0);
  game::g_Teams[0]->BindController(p->slot, game::g_Teams[0]->controllers[0]);
  Refresh();
  p->requests = game::kRequestStoppage;
  p->move_kind = 5;
  input::GetController(0)->held[input::kButtonUp] = 1;
  p->StoppageAction();
  EXPECT_EQ(p->move_kind, 5);  // the stoppage steps wait
  input::GetController(0)->ClearState();
  WithWords({0}, [&] { p->StoppageAction(); });
  EXPECT_EQ(p->move_kind, 7);
}

TEST_F(StoppageActions, PositioningCirclesTheZoneOfThePuck) {
  struct Row {
    std::string name;
    std::int32_t x, y, puck_y;
    std::vector<std::uint32_t> words;
    std::int32_t tx, ty;  // whole units
  };
  const Row rows[] = {
      {"centre, below and right: up and right", 1000, -500, 0, {1, 0, 4095}, 500, 4595},
      {"centre, above and left: down and left", -1000, 500, 0, {1, 100, 0}, -600, -500},
      {"attacking zone: round 4300", 1000, 5000, 3000, {1, 0, 0}, -500, 4800},
      {"defending zone: round -4300", -200, -5000, -3000, {1, 0, 0}, 500, -4800},
      // The first draw lands within 600 of him: drawn again.
      {"too near, drawn again", 700, -50, 0, {1, 100, 0, 1000, 2000}, 1500, 2500},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Rebuild();
    ClockRunning(false);
    Player* p = Skater(0, 1, r.x, r.y);
    PuckTo(0, r.puck_y);
    Refresh();
    p->target_x = p->target_y = ToFixed(9000);
    p->burst_max = p->burst_max_puck = ToFixed(5);
    p->skating_backwards = 1;
    WithWords(r.words, [&] { p->StoppagePositioning(); });
    EXPECT_EQ(p->target_x, ToFixed(r.tx));
    EXPECT_EQ(p->target_y, ToFixed(r.ty));
    EXPECT_EQ(p->second_target_x, p->target_x);
    EXPECT_EQ(p->timer0, 6144);
    EXPECT_EQ(p->burst_max, 0);
    EXPECT_EQ(p->skating_backwards, 0);
  }
  // A quarter of the time he waits a little instead; while the wait runs nothing is
  // drawn; at his target the wait ends.
  Rebuild();
  ClockRunning(false);
  Player* p = Skater(0, 1, 0, 0);
  Refresh();
  p->target_x = p->target_y = ToFixed(5000);
  WithWords({4, 0x3FF}, [&] { p->StoppagePositioning(); });
  EXPECT_EQ(p->timer0, 0x1FF);
  EXPECT_EQ(p->target_x, ToFixed(5000));
  WithWords({}, [&] { p->StoppagePositioning(); });
  p->target_x = p->target_y = 0;
  WithWords({0, 7}, [&] { p->StoppagePositioning(); });
  EXPECT_EQ(p->timer0, 7);
}

TEST_F(StoppageActions, PeriodEndLeaveChance) {
  struct Row {
    std::uint32_t word;
    bool half_limit;
    bool leaves;
    bool limits_renewed;
  };
  const Row rows[] = {
      {61, false, true, true},
      {60, false, false, true},
      {63, true, true, false},      // bit 12 clear, already at half: kept
      {0x1000, true, false, true},  // bit 12 set: renewed
  };
  for (const Row& r : rows) {
    Rebuild();
    ClockRunning(false);
    match->situation = game::kSituationPeriodEnd;
    Player* p = Skater(0, 1, 0, 0);
    Refresh();
    p->speed_limit = r.half_limit ? p->base_top_speed / 2 : 12345;
    const std::int32_t before = p->speed_limit;
    WithWords({r.word}, [&] { p->StoppagePositioning(); });
    EXPECT_EQ((p->requests & game::kRequestLeaveIce) != 0, r.leaves) << r.word;
    if (!r.limits_renewed) {
      EXPECT_EQ(p->speed_limit, before) << r.word;
    } else if (!r.half_limit) {
      EXPECT_NE(p->speed_limit, before) << r.word;
    }
    match->situation = game::kSituationLivePlay;
  }
}

// A goal for side 0: the scorer is roster entry `scorer_index`'s player, the
// gathering point at (0, 3000).
class Celebration : public Between {
 protected:
  void Goal(Player* scorer) {
    game::Team& team = *game::g_Teams[0];
    team.celebrate_x = 0;
    team.celebrate_y = ToFixed(3000);
    team.celebrating = 1;
    team.last_touch = scorer != nullptr ? scorer->roster_index : 255;
  }
  void Celebrate(Player* p, std::int32_t step) {
    p->requests = game::kRequestCelebrate;
    p->move_kind = step;
    p->target_x = 0;
    p->target_y = ToFixed(3000);
    p->speed_limit = ToFixed(30);
  }
};

TEST_F(Celebration, TheScorerAndHisTeamMatesThroughAGoal) {
  Player* scorer = Skater(0, 0, 0, 7000, 768);
  Player* mate = Skater(0, 1, 400, 3200);
  Refresh();
  Goal(scorer);
  Celebrate(scorer, 14);
  Celebrate(mate, 12);
  // The scorer on his way celebrates; a team-mate near the point embraces and stops.
  scorer->speed = ToFixed(25);
  WithWords({}, [&] { scorer->CelebrationAction(); });
  EXPECT_EQ(scorer->current_action, game::AC_CELEBRATE);
  EXPECT_LE(scorer->base_speed, ToFixed(15));               // half the limit at most
  EXPECT_EQ(scorer->speed, ToFixed(25) - ToFixed(25) / 8);  // the team celebrates: an eighth off
  mate->speed = ToFixed(3);
  WithWords({}, [&] { mate->CelebrationAction(); });
  EXPECT_EQ(mate->current_action, game::AC_CELEBRATE_SECONDARY);
  EXPECT_EQ(mate->speed, 0);
  EXPECT_EQ(mate->base_speed, 0);
  // The embrace's end: he waits, facing the scorer, while the scorer is on his way.
  mate->OnCelebrateAnim(1);
  EXPECT_EQ(mate->move_kind, 13);
  EXPECT_EQ(mate->current_action, game::AC_SKATE_1HAND_SLOW);
  scorer->requests = 0;  // the scorer's own request word is empty: the mates wait
  WithWords({}, [&] { mate->CelebrationAction(); });
  EXPECT_EQ(mate->current_action, game::AC_STAND_READY);
  EXPECT_NEAR(mate->desired_heading, 273, 4);  // toward (0, 7000) from (400, 3200)
  // The scorer arrives: his extended celebration runs about 10240.
  scorer->requests = game::kRequestCelebrate;
  scorer->SetPosition(0, ToFixed(3100), 0);
  WithWords({2}, [&] { scorer->CelebrationAction(); });
  EXPECT_EQ(scorer->current_action, game::AC_CELEBRATE_EXTEND);
  EXPECT_EQ(scorer->timer0, 10242);
  EXPECT_EQ(scorer->speed, 0);
  // The team-mate sees him there and heads off after a short wait.
  WithWords({5}, [&] { mate->CelebrationAction(); });
  EXPECT_EQ(mate->timer0, 2053);
  EXPECT_EQ(mate->move_kind, 0);
  WithWords({}, [&] { mate->CelebrationAction(); });
  EXPECT_EQ(mate->requests, game::kRequestCelebrate);  // the wait runs
  mate->timer0 = 0;
  mate->CelebrationAction();
  EXPECT_EQ(mate->requests, game::kRequestGoToFaceoff);
  // The extended clip repeats while its time runs, then the scorer goes to the faceoff.
  scorer->OnCelebrateAnim(1);
  EXPECT_EQ(scorer->current_action, game::AC_CELEBRATE_EXTEND);
  EXPECT_EQ(scorer->requests, game::kRequestCelebrate);
  scorer->timer0 = 0;
  scorer->OnCelebrateAnim(1);
  EXPECT_EQ(scorer->requests, game::kRequestGoToFaceoff);
}

TEST_F(Celebration, GameOverSendsThemOffTheIce) {
  Player* scorer = Skater(0, 0, 0, 3000);
  Player* mate = Skater(0, 1, 0, 3000);
  Refresh();
  Goal(scorer);
  match->situation = game::kSituationPeriodEnd;
  const std::int16_t saved_period = game::g_PeriodNumber;
  game::g_PeriodNumber = 3;
  game::g_Teams[0]->goals = game::g_Teams[1]->goals + 1;
  Celebrate(mate, 13);
  WithWords({1}, [&] { mate->CelebrationAction(); });
  EXPECT_EQ(mate->requests, game::kRequestLeaveIce);
  EXPECT_EQ(mate->timer0, 2049);
  Celebrate(scorer, 14);
  scorer->SetAnimState(game::AC_CELEBRATE_EXTEND);
  scorer->timer0 = 0;
  scorer->OnCelebrateAnim(1);
  EXPECT_EQ(scorer->requests, game::kRequestLeaveIce);
  game::g_PeriodNumber = saved_period;
}

TEST_F(Celebration, NoScorerOnTheIceSendsTheTeamMatesToTheFaceoff) {
  Player* mate = Skater(0, 1, 0, 3000);
  Player* gone = Skater(0, 2, 0, 3000);
  Refresh();
  for (bool left : {false, true}) {
    SCOPED_TRACE(left ? "the scorer left the ice" : "lastTouch 255");
    if (left) {
      Goal(gone);
      gone->move_kind = 14;
      game::g_Teams[0]->RemoveFromIce(gone->slot);
    } else {
      Goal(nullptr);
    }
    Celebrate(mate, 13);
    WithWords({3}, [&] { mate->CelebrationAction(); });
    EXPECT_EQ(mate->move_kind, 0);
    EXPECT_EQ(mate->timer0, 2051);
    mate->timer0 = 0;
    mate->CelebrationAction();
    EXPECT_EQ(mate->requests, game::kRequestGoToFaceoff);
  }
}

TEST_F(Celebration, ClipHandlers) {
  Player* p = Skater(0, 1, 0, 0);
  Refresh();
  struct Row {
    std::int16_t ending;
    std::uint32_t requests;
    std::int16_t next;
    std::uint32_t requests_after;
    std::int32_t motion_class;  // -1 unchanged
  };
  using namespace game;
  const Row rows[] = {
      {AC_CELEBRATE, kRequestCelebrate, AC_SKATE_1HAND_SLOW, kRequestCelebrate, -1},
      {AC_GLIDE_TO_1HAND_SLOW, kRequestStoppage, AC_SKATE_1HAND_SLOW, kRequestGoToFaceoff, 3},
      {AC_GLIDE_TO_1HAND_SLOW, 0, AC_SKATE_1HAND_SLOW, 0, 3},
      {AC_SKATE_1HAND_SLOW_TO_GLIDE, kRequestStoppage, AC_GLIDE_STICK_ON_KNEES, kRequestStoppage, -1},
  };
  for (const Row& r : rows) {
    p->SetAnimState(r.ending);
    p->requests = r.requests;
    p->motion_class = 7;
    // Outside the opening skate-out the glides reach the celebration's handler.
    MakeAnimEventFunctor(p, r.ending).Fire(1);
    EXPECT_EQ(p->current_action, r.next) << r.ending;
    EXPECT_EQ(p->requests, r.requests_after) << r.ending;
    EXPECT_EQ(p->motion_class, r.motion_class < 0 ? 7 : r.motion_class) << r.ending;
  }
}

TEST_F(WarmUp, FirstWaypointsOfBothListsAtBothEnds) {
  struct Row {
    int slot;
    std::uint32_t end;
    std::int32_t x, y;
  };
  const Row rows[] = {
      {0, 1, 2500, 5100}, {1, 0, -2500, -5100}, {3, 0, -3400, -4200}, {2, 1, 3400, 4200}, {4, 1, 3400, 4200},
  };
  for (const Row& r : rows) {
    Rebuild();
    game::g_Teams[0]->end_flag = r.end;
    Player* p = Skater(0, r.slot, 0, 0);
    Refresh();
    p->requests = game::kRequestWarmUp;
    p->SetAnimState(game::AC_SKATE_FORWARD);
    WithWords({}, [&] { EXPECT_EQ(p->WarmUpAction(), 1); });
    EXPECT_EQ(p->action_word, 1);
    EXPECT_EQ(p->target_x, ToFixed(r.x)) << r.slot << " " << r.end;
    EXPECT_EQ(p->target_y, ToFixed(r.y)) << r.slot << " " << r.end;
    EXPECT_EQ(p->speed, ToFixed(47));
    EXPECT_EQ(p->base_speed, ToFixed(47));
  }
  // Round the list: at each waypoint the next; the fourth and eighth end backward skating.
  Rebuild();
  game::g_Teams[0]->end_flag = 1;
  Player* p = Skater(0, 0, 0, 0);
  Refresh();
  p->requests = game::kRequestWarmUp;
  p->SetAnimState(game::AC_SKATE_FORWARD);
  const std::int32_t xs[] = {2500, 2100, 0, -2100, -2500, -2200, 0, 2200, 2500};
  for (int i = 0; i < 9; ++i) {
    p->skating_backwards = 1;
    p->WarmUpAction();
    EXPECT_EQ(p->target_x, ToFixed(xs[i])) << i;
    const int k = (i + 1) % 8;
    EXPECT_EQ(p->skating_backwards == 0, k == 3 || k == 7) << i;
    p->SetPosition(p->target_x, p->target_y, 0);
  }
}

TEST_F(WarmUp, TheBoardsHoldHimOnceHeIsClearOfTheBenchDoor) {
  // Round the back of the net at the warm-up speed the turn runs wide: the end boards
  // stop him. Coming out at the door he is left alone, or they would pull him in.
  struct Row {
    std::int32_t x, y;
    std::int32_t held_x, held_y;
  };
  const Row rows[] = {
      {-800, -9950, -800, -9600},    // through the end boards: back on the ice
      {-4950, -1275, -4950, -1275},  // in the door: left where he is
      {0, -5000, 0, -5000},          // in open ice: no contact
  };
  for (const Row& r : rows) {
    Rebuild();
    match->situation = game::kSituationSkateOut;
    Player* p = Skater(0, 2, r.x, r.y, 768);
    Refresh();
    p->requests = game::kRequestWarmUp;
    p->action_word = 3;
    p->target_x = 0;
    p->target_y = ToFixed(-9600);
    p->SetAnimState(game::AC_SKATE_1HAND_SLOW);
    WithWords({}, [&] { p->WarmUpAction(); });
    EXPECT_EQ(p->x, ToFixed(r.held_x)) << r.x << "," << r.y;
    EXPECT_EQ(p->y, ToFixed(r.held_y)) << r.x << "," << r.y;
    EXPECT_EQ(p->speed, ToFixed(47));
  }
}

TEST_F(WarmUp, ListBTricksTakeTheSignedRemainder) {
  // The cup is carried (the skating clips leave it be), the turn leaves him skating
  // backwards; the glide and a negative remainder end in the skating clips.
  struct Row {
    std::uint32_t word;
    bool cup, backwards;
  };
  using namespace game;
  const Row rows[] = {
      {2, true, false},             // 2
      {13, false, true},            // 5
      {15, false, false},           // 7: the glide
      {0xFFFFFFFDu, false, false},  // -3: nothing
      {0x80000003u, false, false},  // -5 signed, where unsigned would give 3 (the cup)
      {0x80000004u, false, false},  // -4 signed, where unsigned would give 4 (the turn)
  };
  for (const Row& r : rows) {
    Rebuild();
    match->situation = kSituationSkateOut;
    Player* p = Skater(0, 3, 0, 0, 768);
    Refresh();
    p->SetAnimState(AC_SKATE_1HAND_SLOW);
    WithWords({r.word}, [&] { p->WarmUpAction(); });
    EXPECT_EQ(p->current_action == AC_SKATE_WITH_CUP, r.cup) << std::hex << r.word;
    EXPECT_EQ(p->skating_backwards != 0, r.backwards) << std::hex << r.word;
  }
  // Away from the first and fifth waypoints nothing is drawn.
  Rebuild();
  Player* q = Skater(0, 3, 0, 0, 768);
  Refresh();
  q->SetAnimState(AC_SKATE_1HAND_SLOW);
  q->action_word = 1;
  q->SetPosition(q->target_x, q->target_y, 0);
  WithWords({}, [&] { q->WarmUpAction(); });
  EXPECT_EQ(q->action_word, 2);
}

TEST_F(WarmUp, HandlersDuringTheSkateOut) {
  using namespace game;
  match->situation = kSituationSkateOut;
  Player* p = Skater(0, 1, 0, 0);
  Player* g = Skater(0, kGoalieSlot, 0, -8000);
  Refresh();
  for (std::uint32_t word : {5u, 0xFFFFFFFBu}) {
    p->SetAnimState(AC_SKATE_1HAND_SLOW_TO_GLIDE);
    WithWords({word}, [&] { MakeAnimEventFunctor(p, AC_SKATE_1HAND_SLOW_TO_GLIDE).Fire(1); });
    EXPECT_EQ(p->current_action, AC_GLIDE_STICK_ON_KNEES);
    EXPECT_EQ(p->timer0, word == 5u ? 2050 : 2046);
  }
  p->SetAnimState(AC_GLIDE_TO_1HAND_SLOW);
  MakeAnimEventFunctor(p, AC_GLIDE_TO_1HAND_SLOW).Fire(1);
  EXPECT_EQ(p->current_action, AC_SKATE_1HAND_SLOW);
  EXPECT_EQ(p->motion_class, 3);
  p->SetAnimState(AC_SKATE_WITH_CUP);
  MakeAnimEventFunctor(p, AC_SKATE_WITH_CUP).Fire(1);
  EXPECT_EQ(p->current_action, AC_SKATE_1HAND_SLOW);
  for (std::int16_t code : {AC_SCRAPE_GOALIE, AC_STRETCH_GOALIE}) {
    g->SetAnimState(code);
    g->requests = kRequestGoalieReaction | kRequestWarmUp;
    MakeAnimEventFunctor(g, code).Fire(1);
    EXPECT_EQ(g->current_action, AC_CROUCH_GOALIE);
    EXPECT_EQ(g->motion_class, 2);
    EXPECT_EQ(g->requests, kRequestWarmUp);
  }
}

TEST_F(WarmUp, AGlideLastsIntoLivePlay) {
  // A skater left kneeling in the glide (motion class 18) when play starts skates on.
  Player* p = Skater(0, 1, 0, 0);
  Refresh();
  p->SetAnimState(game::AC_SKATE_1HAND_SLOW_TO_GLIDE);
  p->motion_class = 18;
  p->speed = ToFixed(20);
  ClockRunning(true);
  for (int i = 0; i < 30; ++i) SkaterFrame();
  EXPECT_GE(p->motion_class, 0);
  EXPECT_LT(p->motion_class, 18);
  EXPECT_NE(p->current_action, game::AC_SKATE_1HAND_SLOW_TO_GLIDE);
}

}  // namespace
