// The skating animation: the motion class follows speeds and turns and picks the
// clip by hand and puck; the clips' speed each frame; the end of the turn clips.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/action_codes.h"
#include "game/anim_controller.h"
#include "game/anim_library.h"
#include "game/game_controller.h"
#include "game/player.h"
#include "game/team.h"
#include "support/sim_fixture.h"
#include "support/skater_scenario.h"

namespace {

using game::Player;
using game::ToFixed;

// Each test writes a player's fields by hand, calls one update or handler and reads back the
// class, clip or speed it chose, so no clip has to play in real time.
class SkatingAnimation : public simtest::SkaterScenario {};

// Each row sets one class and its inputs, runs a single update and checks the class it leaves.
// Many rows sit just on either side of a limit: standing with target 10 stays in class 0, with
// target 11 it goes to class 1.
TEST_F(SkatingAnimation, MotionClassTransitions) {
  struct Row {
    const char* what;
    std::int32_t from;
    std::int32_t target, speed;  // whole units a tick
    std::uint16_t desired;       // heading and facing are 0
    std::int32_t to;
    // The fields from here on have defaults, so a row writes them only up to the last one it
    // changes. The values go by position, so a new field belongs at the end.
    std::uint16_t situation = 1;
    bool backwards = false;
    // Goes straight into the controller's last_result, as if its clip had just looped or ended.
    int channel = 0;
    bool burst = false;
    bool human = false;
    std::int32_t home_dy = 5000;  // the home point's distance up the ice
    std::int32_t limit = 40;      // the speed limit
    std::int16_t action = game::AC_SKATE_FORWARD;
  };
  // A full turn is 1024, so a desired heading above 512 is a turn the other way: 824 is 200 one
  // way and gives class 5, while 200 gives class 6. The pairs 129 and 895, 300 and 724, 470 and
  // 554 mirror each other in the same way.
  const Row rows[] = {
      {"stopped: starts gliding", 0, 20, 20, 0, 3, 2},
      {"stopped: too slow to glide", 0, 20, 15, 0, 0, 2},
      {"gliding on", 3, 11, 0, 0, 3, 2},
      {"gliding stops", 3, 10, 10, 0, 0, 2},
      {"stopped play: any other class stands", 7, 30, 30, 0, 0, 2},
      {"backwards, stopping fast", 13, 0, 40, 0, 14, 1, true},
      {"backwards, stopping slow", 13, 0, 20, 0, 15, 1, true},
      {"backwards, turning about", 15, 40, 30, 512, 14, 1, true},
      {"backwards, on", 14, 40, 30, 0, 13, 1, true},
      {"backwards, the turn clip runs", 16, 40, 30, 0, 16, 1, true, 0, false, false, 5000, 40, game::AC_SKATE_180_LEFT},
      {"backwards, the turn is over", 17, 40, 30, 0, 13, 1, true},
      {"backwards from a forward class", 2, 40, 30, 0, 13, 1, true},
      {"standing: side step right", 0, 11, 0, 129, 10},
      {"standing: side step left", 0, 11, 0, 895, 9},
      {"standing: stride", 0, 11, 0, 0, 1},
      {"standing: not yet", 0, 10, 0, 0, 0},
      {"striding: slows to a stand", 1, 10, 12, 0, 0},
      {"striding: the clip looped with no target", 1, 0, 20, 0, 0, 1, false, game::kAnimStepLooped},
      {"striding: stop right", 1, 30, 30, 554, 11},
      {"striding: stop left", 1, 30, 30, 470, 12},
      {"striding: inline turn", 1, 30, 30, 724, 7},
      {"striding: inline turn, facing past", 1, 30, 30, 300, 8},
      {"striding: crossover", 1, 30, 30, 824, 5},
      {"striding: crossover, facing past", 1, 30, 30, 200, 6},
      {"striding on", 1, 30, 30, 0, 1},
      {"bursting near home", 1, 30, 30, 0, 2, 1, false, 0, true, false, 1500},
      {"bursting far from home", 1, 30, 30, 0, 4, 1, false, 0, true, false, 5000},
      {"human bursting below the limit", 1, 30, 30, 0, 1, 1, false, 0, true, true, 5000},
      {"human bursting at the limit", 1, 40, 30, 0, 4, 1, false, 0, true, true, 5000},
      {"fast stride held", 2, 40, 30, 0, 2},
      {"fast stride: below the limit", 2, 30, 30, 0, 1},
      {"fast stride: a turn", 2, 40, 30, 200, 1},
      {"one-hand fast: below the limit", 4, 30, 30, 0, 1},
      {"one-hand fast held", 4, 40, 30, 100, 4},
      {"one-hand fast: hard turn", 4, 40, 30, 500, 12},
      {"one-hand fast: crossover", 4, 40, 30, 824, 5},
      {"crossover held", 5, 30, 30, 964, 5},
      {"crossover done", 5, 30, 30, 974, 1},
      {"inline turn done when the clip ends", 7, 30, 30, 984, 1, 1, false, game::kAnimStepEnded},
      {"inline turn waits for its clip", 7, 30, 30, 984, 7},
      {"crossover held, other way", 6, 30, 30, 60, 6},
      {"crossover done, other way", 6, 30, 30, 50, 1},
      {"inline turn done, other way", 8, 30, 30, 40, 1, 1, false, game::kAnimStepEnded},
      {"inline turn waits, other way", 8, 30, 30, 40, 8},
      {"side step ends at speed", 9, 60, 54, 0, 1},
      {"side step goes on", 10, 60, 53, 0, 10},
      {"stop done", 11, 30, 30, 311, 0},
      {"stop goes on", 12, 30, 30, 312, 12},
      {"glide ends", 3, 30, 30, 0, 0},
      {"backwards class, forward again", 13, 30, 30, 0, 0},
      // A class no rule knows starts again from standing.
      {"class 18 stands", 18, 0, 0, 0, 0},
      {"class 18 moves on", 18, 11, 0, 0, 1},
  };
  // One controller serves all rows, because a row only needs the player's pointer to be set or
  // null.
  game::TeamController human;
  for (const Row& r : rows) {
    Player* p = Skater(0, 0, 0, 0, 0);
    match->situation = r.situation;
    // The clip is set first, so that the class and last_result written below are what the update
    // sees.
    p->SetAnimState(r.action, 0, 1, 1.0f);
    p->motion_class = r.from;
    p->base_speed = ToFixed(r.target);
    p->speed = ToFixed(r.speed);
    p->speed_limit = ToFixed(r.limit);
    p->desired_heading = r.desired;
    p->skating_backwards = r.backwards ? 1 : 0;
    p->anim_controller->last_result = r.channel;
    p->burst_speed = r.burst ? ToFixed(3) : 0;
    p->controller = r.human ? &human : nullptr;
    // The skater stands at the origin, so this is also his distance from home: when he bursts
    // without a controller, 1500 leads to class 2 and 5000 to class 4.
    p->second_target_y = ToFixed(r.home_dy);
    PuckTo(0, 5000);
    Refresh();
    p->UpdateSkatingAnimation();
    EXPECT_EQ(p->motion_class, r.to) << r.what;
    // The controller is a local of this test, so no player may keep a pointer to it.
    p->controller = nullptr;
    Rebuild();
  }
}

// Classes come in mirrored pairs, and hand 0 swaps the left and right clip of hand 1. The carrying
// columns repeat the free ones, so for these classes the puck changes nothing; only the fast
// stride at the end depends on it.
TEST_F(SkatingAnimation, ClipsOfTheTurningClassesFollowHandAndPuck) {
  using game::ActionCode;
  struct Row {
    std::int32_t motion_class;
    std::uint16_t desired;  // keeps the class
    ActionCode clip[4];     // free with hand 1, free with hand 0, carrying with hand 1, carrying with hand 0
  };
  const Row rows[] = {
      {5,
       924,
       {game::AC_SKATE_CROSSOVER_RIGHT, game::AC_SKATE_CROSSOVER_LEFT, game::AC_SKATE_CROSSOVER_RIGHT,
        game::AC_SKATE_CROSSOVER_LEFT}},
      {6,
       100,
       {game::AC_SKATE_CROSSOVER_LEFT, game::AC_SKATE_CROSSOVER_RIGHT, game::AC_SKATE_CROSSOVER_LEFT,
        game::AC_SKATE_CROSSOVER_RIGHT}},
      {7,
       924,
       {game::AC_TURN_INLINE_RIGHT, game::AC_TURN_INLINE_LEFT, game::AC_TURN_INLINE_RIGHT, game::AC_TURN_INLINE_LEFT}},
      {8,
       100,
       {game::AC_TURN_INLINE_LEFT, game::AC_TURN_INLINE_RIGHT, game::AC_TURN_INLINE_LEFT, game::AC_TURN_INLINE_RIGHT}},
      {9, 0, {game::AC_STEP_SIDE_RIGHT, game::AC_STEP_SIDE_LEFT, game::AC_STEP_SIDE_RIGHT, game::AC_STEP_SIDE_LEFT}},
      {10, 0, {game::AC_STEP_SIDE_LEFT, game::AC_STEP_SIDE_RIGHT, game::AC_STEP_SIDE_LEFT, game::AC_STEP_SIDE_RIGHT}},
      {11, 512, {game::AC_STOP_RIGHT, game::AC_STOP_LEFT, game::AC_STOP_RIGHT, game::AC_STOP_LEFT}},
      {12, 512, {game::AC_STOP_LEFT, game::AC_STOP_RIGHT, game::AC_STOP_LEFT, game::AC_STOP_RIGHT}},
  };
  for (const Row& r : rows) {
    for (int column = 0; column < 4; ++column) {
      Player* p = Skater(0, 0, 0, 0, 0);
      if (column >= 2) Take(p);
      // The column's low bit is the hand and the next one the puck: column 3 is carrying with hand
      // 0, which for class 5 means the left crossover.
      p->entry->handedness = (column & 1) == 0 ? 1 : 0;
      p->motion_class = r.motion_class;
      p->base_speed = p->speed = ToFixed(20);
      p->desired_heading = r.desired;
      p->UpdateSkatingAnimation();
      // A changed class would make the clip check below meaningless, so this one stops the test.
      ASSERT_EQ(p->motion_class, r.motion_class);
      EXPECT_EQ(p->current_action, r.clip[column]) << "class " << r.motion_class << " column " << column;
      // Starts afresh, or the puck taken in columns 2 and 3 would still be held in the next row's
      // free columns.
      Rebuild();
    }
  }
  // The fast strides: the carrier skates forward whatever his hand.
  Player* p = Skater(0, 0, 0, 0, 0);
  p->motion_class = 2;
  // Class 2 holds only while the target speed reaches the limit, so both are 20; a lower target
  // would drop him to class 1.
  p->base_speed = p->speed_limit = ToFixed(20);
  p->UpdateSkatingAnimation();
  EXPECT_EQ(p->current_action, game::AC_SKATE_2HAND_FAST);
  Take(p);
  // The same skater in the same class: only the puck has changed since the last update.
  p->UpdateSkatingAnimation();
  EXPECT_EQ(p->current_action, game::AC_SKATE_FORWARD);
}

TEST_F(SkatingAnimation, AnimationSpeedByClip) {
  Player* p = Skater(0, 0, 0, 0, 0);
  p->SetAnimState(game::AC_SKATE_FORWARD, 0, 1, 1.0f);
  EXPECT_EQ(p->AnimationSpeed(), 1.0f);
  // One raw unit, a 65536th of a whole step: it is enough that the burst is not zero.
  p->burst_speed = 1;
  EXPECT_EQ(p->AnimationSpeed(), 0.75f);  // bursting: longer strides
  p->burst_speed = 0;
  // A wrist shot: double speed when turned away from the aim or outside the zone.
  p->SetAnimState(game::AC_STAND_READY, 0, 1, 1.0f);
  EXPECT_EQ(p->AnimationSpeed(), 0.0f);
  p->requests |= game::kRequestShotWindup;
  // The windup request is not enough by itself; the move must fit too, as the check with 23 below
  // shows.
  p->move_param = 26;
  p->y = ToFixed(3000);
  p->facing = p->target_facing = 0;
  EXPECT_EQ(p->AnimationSpeed(), 1.0f);
  p->target_facing = 200;
  EXPECT_EQ(p->AnimationSpeed(), 2.0f);
  // He faces the aim again, so the double speed that follows comes from his place alone.
  p->target_facing = 0;
  p->y = ToFixed(2000);
  EXPECT_EQ(p->AnimationSpeed(), 2.0f);
  // The request still stands and he is still outside the zone, so the move alone brings the speed
  // to 0.
  p->move_param = 23;
  EXPECT_EQ(p->AnimationSpeed(), 0.0f);
  // A goalie getting up fast after a signal: 10 or 20 by the word's low bit.
  Player* g = Skater(0, game::kGoalieSlot, 0, -8000);
  g->SetAnimState(game::AC_TRANS_DOWN_TO_STAND_GOALIE, 0, 1, 1.0f);
  g->move_kind = 32;
  g->anim_controller->last_result = game::kAnimStepEvent;
  {
    // Each call draws a word of its own: 1 gives 20 and 0 gives 10, so two calls in a row may
    // differ.
    simtest::ScriptedRandom words{1, 0};
    EXPECT_EQ(g->AnimationSpeed(), 20.0f);
    EXPECT_EQ(g->AnimationSpeed(), 10.0f);
  }
  // The signal is still set; without this move it counts for nothing.
  g->move_kind = 0;
  EXPECT_EQ(g->AnimationSpeed(), 0.0f);
}

TEST_F(SkatingAnimation, TurnClipsEndIntoBackwardOrForwardSkating) {
  Player* p = Skater(0, 0, 0, 0, 100);
  p->SetAnimState(game::AC_SKATE_180_LEFT, 0, 1, 1.0f);
  p->OnTurnAnim(game::kAnimStepEvent);  // only the end counts
  EXPECT_EQ(p->current_action, game::AC_SKATE_180_LEFT);
  p->OnTurnAnim(game::kAnimStepEnded);
  EXPECT_EQ(p->current_action, game::AC_SKATE_BACKWARDS);
  EXPECT_EQ(p->motion_class, 13);
  // The turn clip ends half a turn on: 100 + 512 = 612.
  EXPECT_EQ(p->facing, 612);
  EXPECT_EQ(p->target_facing, 612);
  // The spin angle holds the same heading in 16.16, so it has to move along with the facing.
  EXPECT_EQ(p->spin_angle, 612 << 16);
  p->SetAnimState(game::AC_STEP_SIDE_RIGHT, 0, 1, 1.0f);
  // A side step ends in the forward stride, class 1, where the turn clip led to the backwards
  // class 13.
  p->motion_class = 9;
  p->OnTurnAnim(game::kAnimStepEnded);
  EXPECT_EQ(p->current_action, game::AC_SKATE_FORWARD);
  EXPECT_EQ(p->motion_class, 1);
}

}  // namespace
