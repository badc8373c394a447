// "RulePass" and its stoppages: the whistle and its waits, the skip button, the job
// slots, the faceoff spots and preparation, the draw that resumes play, the penalty
// shot, and the controller's side of fights.
#include <gtest/gtest.h>

#include <utility>

#include "core/event_catalogue.h"
#include "game/game_controller.h"
#include "game/referee.h"
#include "input/controller.h"
#include "support/puck_scenario.h"

namespace {

using game::ToFixed;
using simtest::PuckScenario;
using simtest::ScriptedRandom;

// Runs "RulePass" as a live frame does, then the clocks, then delivers the events.
class RulesFixture : public PuckScenario {
 protected:
  // RulePass runs before UpdateClocks, so a limit that a clock crosses in one frame is acted on in
  // the next, and a clock that RulePass starts has already lost one step when the frame ends.
  // Events come last, so a test can read their counts as soon as this returns.
  void RuleFrame() {
    game::g_FrameTicks = 2;
    game::g_TimerStep = -68;
    ++gc().frame_counter;
    gc().RulePass();
    gc().UpdateClocks();
    events->Deliver();
  }
};

// gtest names a suite after its fixture class, so these three give separate suites that share
// RuleFrame.
class Stoppages : public RulesFixture {};
class Faceoff : public RulesFixture {};
class PenaltyShot : public RulesFixture {};

// Each row sets a situation by hand, runs RulePass once and checks what the whistle leaves: the
// wait on stoppage_clock, the dot, and the frozen period clock and puck. UpdateClocks is not
// called, so the waits are compared at their full starting value.
TEST_F(Stoppages, WhistleTable) {
  struct Row {
    const char* name;
    std::uint16_t situation;
    int period;
    int home, away;
    std::int32_t puck_x, puck_y;  // whole units; the stoppage point of situation 8 too
    std::int32_t dot_x, dot_y;
    // In these rows 0 is centre ice, 1 and 2 are the dots at y -6000 and 6000, and 3 and 4 are the
    // dots nearer the middle at positive and negative y.
    std::uint16_t spot;
    std::int32_t wait;
    int period_over;
  };
  const Row rows[] = {
      {"injured player in a zone: the zone dot on his side", 8, 1, 0, 0, -10, 3000, -2400, 3300, 3, ToFixed(2), 0},
      {"injured player in the neutral zone", 8, 1, 0, 0, 10, 2000, 2400, 2300, 3, ToFixed(2), 0},
      {"goal in regulation: 10 s to a centre faceoff", 4, 1, 1, 0, 0, 8700, 0, 0, 0, ToFixed(10), 0},
      {"goal in overtime ends the period", 4, 4, 1, 0, 0, 8700, 0, 0, 0, 1, 1},
      {"offside: the neutral dot on the puck's side", 32, 1, 0, 0, 500, -2500, 2400, -2300, 4, ToFixed(2), 0},
      {"penalty: by the stoppage end flag", 16, 1, 0, 0, 500, 7000, 2400, 2200, 3, ToFixed(2), 0},
      {"two-line pass: the zone dot of the other half", 64, 1, 0, 0, -500, 100, -2400, -3300, 4, ToFixed(2), 0},
      {"puck held at 9000: its own end's dot", 128, 1, 0, 0, 100, 9000, 2400, 6000, 2, ToFixed(2), 0},
      {"icing at 9000: the far dot", 256, 1, 0, 0, 100, 9000, 2400, -6000, 1, ToFixed(2), 0},
      {"period end, period 1", 1024, 1, 1, 0, 0, 0, 0, 0, 0, ToFixed(2), 1},
      {"period end, period 3 equal", 1024, 3, 1, 1, 0, 0, 0, 0, 0, ToFixed(2), 1},
      {"period end, period 3 decided", 1024, 3, 2, 1, 0, 0, 0, 0, 0, 1, 1},
      {"fight: no wait of its own", 2048, 1, 0, 0, -100, 0, -2400, -2200, 4, 0, 0},
      {"opening skate-out", 8192, 1, 0, 0, 0, 0, 0, 0, 0, ToFixed(300), 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // A whistle leaves a running wait and step 1 behind, so each row starts from a new scenario.
    Rebuild();
    game::g_PeriodNumber = static_cast<std::int16_t>(r.period);
    game::g_Teams[0]->goals = static_cast<std::uint16_t>(r.home);
    game::g_Teams[1]->goals = static_cast<std::uint16_t>(r.away);
    // The clock has to be running here, or the kStopped check below would not show that the
    // whistle stopped it.
    game::g_PeriodClock->Start();
    PlacePuck(r.puck_x, r.puck_y, 0, ToFixed(20), 0);
    gc().stoppage_x = ToFixed(r.puck_x);
    gc().stoppage_y = ToFixed(r.puck_y);
    // Situation 4 goes with a raised goal flag. The whistle lowers it again in regulation, which
    // is checked below; the overtime row leaves the flag unchecked.
    gc().goal_scored = r.situation == 4 ? 1 : 0;
    gc().situation = r.situation;
    gc().RulePass();
    ASSERT_NE(gc().stoppage_clock, nullptr);
    EXPECT_EQ(gc().stoppage_clock->GetValue(), r.wait);
    EXPECT_EQ(gc().faceoff_x, ToFixed(r.dot_x));
    EXPECT_EQ(gc().faceoff_y, ToFixed(r.dot_y));
    EXPECT_EQ(gc().faceoff_spot, r.spot);
    EXPECT_EQ(game::g_PeriodOver, r.period_over);
    EXPECT_EQ(gc().stoppage_step, 1);
    // The whistle also arms the guard against the skip button and widens the action range to 6000;
    // the draw later brings the range back to 3000.
    EXPECT_EQ(game::g_SkipGuard, 3072);
    EXPECT_EQ(game::g_ActionRange, ToFixed(6000));
    EXPECT_EQ(game::g_PeriodClock->GetState(), game::GameClock::kStopped);
    EXPECT_EQ(gc().clock_at_stoppage, game::g_PeriodClock->GetValue());
    // The state word carries flags such as kHidden beside the basic state, so it is masked before
    // the comparison.
    EXPECT_EQ(puck().state & game::Puck::kStateMask, game::Puck::kDead);
    if (r.situation == 4 && r.period <= 3) {
      EXPECT_EQ(gc().goal_scored, 0);
    }
  }
  // Out of play: the end flag of the team that played it last picks the dot.
  Rebuild();
  // The flag matters here: for y below -5700 ChooseStoppageSpot gives -6000 with flag 0 but -2200
  // with flag 1. The puck's x of -100 picks the dot at -2400.
  game::g_Teams[1]->end_flag = 1;
  gc().out_of_play_team = 1;
  gc().out_of_play_y = -ToFixed(6000);
  PlacePuck(-100, 0, 0, 0, 0);
  gc().situation = 512;
  gc().RulePass();
  EXPECT_EQ(gc().stoppage_end_flag, 1);
  EXPECT_EQ(gc().faceoff_x, -ToFixed(2400));
  EXPECT_EQ(gc().faceoff_y, -ToFixed(2200));
  EXPECT_EQ(gc().faceoff_spot, 4);
}

// A whistle takes the puck from its carrier and lets it slide on at half his speed, 12 to 6, in
// both speed and base_speed. The carrier's side is kept as the last to touch it.
TEST_F(Stoppages, CarriedPuckGoesDeadAtHalfItsCarriersSpeed) {
  game::Player* p = Skater(0, 1, 0, 1000);
  Take(p);
  p->speed = ToFixed(12);
  gc().situation = 32;
  gc().RulePass();
  EXPECT_EQ(puck().carrier, nullptr);
  EXPECT_EQ(puck().speed, ToFixed(6));
  EXPECT_EQ(puck().base_speed, ToFixed(6));
  EXPECT_EQ(gc().last_touch_team, 0);
}

TEST_F(Stoppages, WaitOverrideIsUsedOnceThenTheWaitEndsInAFaceoffPreparation) {
  game::g_StoppageWaitOverride = ToFixed(5);
  // This flag, not the value, makes the override count. The whistle lowers it, so the 5 s left in
  // the value no longer affect the next stoppage, which gets its usual 2 s.
  game::g_StoppageWaitOverrideSet = -1;
  gc().situation = 32;
  gc().RulePass();
  EXPECT_EQ(gc().stoppage_clock->GetValue(), ToFixed(5));
  EXPECT_EQ(game::g_StoppageWaitOverrideSet, 0);
  // The frame limit keeps a wait that fails to end from hanging the test; the checks after the
  // loop then report it.
  int frames = 0;
  while (gc().situation == 32 && frames++ < 400) RuleFrame();
  EXPECT_EQ(gc().situation, 2);
  EXPECT_EQ(gc().stoppage_step, 2);
  EXPECT_EQ(gc().stoppage_clock, nullptr);
  EXPECT_TRUE(puck().IsHidden());
  // The next whistle has its own wait again.
  gc().situation = 32;
  gc().stoppage_clock = nullptr;
  gc().RulePass();
  EXPECT_EQ(gc().stoppage_clock->GetValue(), ToFixed(2));
  // In overtime a decided score closes the period when the wait ends.
  Rebuild();
  // With a 0:1 score in period 4 the end of the offside wait leads to no faceoff: the step is
  // still 1 after the loop, where the first part of this test reached 2.
  game::g_PeriodNumber = 4;
  game::g_Teams[1]->goals = 1;
  gc().situation = 32;
  frames = 0;
  while (gc().situation == 32 && frames++ < 400) RuleFrame();
  EXPECT_EQ(game::g_PeriodOver, 1);
  EXPECT_EQ(gc().stoppage_step, 1);
}

TEST_F(Stoppages, SkipButtonOnlyAfterTheGuard) {
  input::Controller* pad = input::GetController(0);
  // The opening skate-out waits 300 s, far longer than the 400 frames below, so the end event can
  // come only from the button. Job 4 takes 1904 off the guard at each visit: 3072, then 1168, then
  // 0.
  gc().situation = 8192;
  RuleFrame();
  ASSERT_EQ(game::g_SkipGuard, 3072);
  int frames = 0;
  bool early = false;
  while (events->Count(core::kEvtEndScript) == 0 && frames++ < 400) {
    Press(pad, input::kButtonPass);
    // Read before the frame, because the frame itself may bring the guard to 0. A skip in that
    // same frame would therefore count as early too.
    const bool guarded = game::g_SkipGuard != 0;
    RuleFrame();
    // Kept once true, so that a skip seen too soon is not lost when later frames run without the
    // guard.
    early = early || (guarded && events->Count(core::kEvtEndScript) != 0);
  }
  EXPECT_FALSE(early);
  EXPECT_EQ(events->Count(core::kEvtEndScript), 1);
  EXPECT_EQ(game::g_SkipGuard, 0);
}

TEST_F(Stoppages, SkipButtonDuringAPeriodEnd) {
  // The second wait of a period end: 199 when the game is decided, else the ice is
  // cleared and 172 posted.
  for (bool decided : {true, false}) {
    SCOPED_TRACE(decided);
    Rebuild();
    // One skater stands on the ice so that clearing it shows: the count must fall to 0 in the
    // undecided game and stay 1 in the decided one.
    Skater(0, 1, 0, 0);
    game::g_PeriodNumber = 3;
    game::g_Teams[0]->goals = decided ? 1 : 0;
    gc().situation = 1024;
    // Period over, stage 1 and a running clock together put RulePass straight into the second
    // wait, without playing through the first one.
    game::g_PeriodOver = 1;
    game::g_PeriodEndStage = 1;
    game::g_SkipGuard = 100;
    // 16 s outlast the 200 frames of the loop, so the event that ends it comes from the button and
    // not from the clock.
    gc().stoppage_clock = new game::GameClock(ToFixed(16), 0, game::kRealTimeRate);
    gc().stoppage_clock->Start();
    RuleFrame();
    EXPECT_EQ(game::g_SkipGuard, 0);
    EXPECT_EQ(game::g_StartButtonDelay, 6144 - 68);  // set, then the poll's first step
    int frames = 0;
    // Adding both counts stops the loop at whichever event comes first, so a wrong one is caught
    // by the two checks below and does not use up the frame limit.
    while (events->Count(core::kEvtSkipGameEnd) + events->Count(core::kEvtEndScript) == 0 && frames++ < 200) {
      Press(input::GetController(0), input::kButtonPass);
      RuleFrame();
    }
    EXPECT_EQ(events->Count(core::kEvtSkipGameEnd), decided ? 1 : 0);
    EXPECT_EQ(events->Count(core::kEvtEndScript), decided ? 0 : 1);
    EXPECT_EQ(game::g_Teams[0]->on_ice_count, decided ? 1 : 0);
    if (decided) {
      EXPECT_EQ(game::g_StartButtonDelay, 0);
    }
  }
}

// The job counter moves on once in four frames and wraps after 7, so 32 frames bring eight
// changes, the last one back to 0.
TEST_F(Stoppages, JobSlotsEveryFourFrames) {
  gc().situation = 1;
  gc().frame_counter = 0;
  gc().job_counter = 0;
  game::g_SkipGuard = 1000;
  game::g_FaceoffCountdown = 3000;
  // A countdown that is already negative must be left alone by job 4, while the guard of 1000 is
  // smaller than the step of 1904 and so tests the stop at 0.
  game::g_TakeCountdown = -5;
  std::vector<int> jobs;
  for (int frame = 0; frame < 32; ++frame) {
    const std::uint16_t before = gc().job_counter;
    RuleFrame();
    if (gc().job_counter != before) jobs.push_back(gc().job_counter);
    // True on each frame while slot 4 is current, not just the first, so the values also have to
    // hold still until the next slot: the job may run only once in its four frames.
    if (gc().job_counter == 4 && jobs.size() == 4) {
      // Job 4: the positive countdowns move by 28 * -68; the skip guard stops at 0.
      EXPECT_EQ(game::g_SkipGuard, 0);
      EXPECT_EQ(game::g_FaceoffCountdown, 3000 - 1904);
      EXPECT_EQ(game::g_TakeCountdown, -5);
    }
  }
  EXPECT_EQ(jobs, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 0}));
}

// Follows one faceoff from line-up to draw. The preparation first runs on a 60 s clock with bit
// 4096 set in the situation; the release removes that bit and replaces the wait with 5 s, and the
// end of those resumes play.
TEST_F(Faceoff, PreparationTimeline) {
  gc().situation = 2;
  gc().faceoff_x = ToFixed(2400);
  gc().faceoff_y = ToFixed(2300);
  gc().faceoff_spot = 3;
  gc().pending_calls = 0x300;
  gc().faceoff_release = 0;  // held for the presentation
  gc().RulePass();
  // First frame: line-up, the puck placed hidden, a referee, the 60 s wait.
  ASSERT_NE(gc().referee, nullptr);
  EXPECT_EQ(gc().situation, 2 | 4096);
  EXPECT_EQ(gc().stoppage_step, 3);
  // The calls set to 0x300 above are dropped by the line-up, so they do not carry over into the
  // faceoff.
  EXPECT_EQ(gc().pending_calls, 0);
  EXPECT_EQ(gc().stoppage_clock->GetValue(), ToFixed(60));
  EXPECT_EQ(puck().x, ToFixed(2400));
  EXPECT_EQ(puck().y, ToFixed(2300));
  EXPECT_TRUE(puck().IsHidden());
  // The first 4 s belong to line changes; a held faceoff then waits.
  game::g_Teams[0]->change_window = 1;
  while (gc().stoppage_clock->GetValue() >= ToFixed(56)) RuleFrame();
  EXPECT_EQ(game::g_Teams[0]->change_window, 1);
  // The loop ends when UpdateClocks takes the clock below 56 s, which is after that frame's
  // RulePass. The window is therefore still open above and closes only in this further frame.
  RuleFrame();
  EXPECT_EQ(game::g_Teams[0]->change_window, 0);
  EXPECT_EQ(gc().situation, 2 | 4096);
  // An open line menu stops the clock until it closes.
  game::g_Teams[1]->line_menu_state = 1;
  RuleFrame();
  // Read after one frame with the menu open, since it is RulePass that stops the clock; from then
  // on the value may not move.
  const std::int32_t stopped_at = gc().stoppage_clock->GetValue();
  RuleFrame();
  EXPECT_EQ(gc().stoppage_clock->GetValue(), stopped_at);
  game::g_Teams[1]->line_menu_state = 0;
  // Released: 5 s to the drop, event 44.
  gc().faceoff_release = -1;
  RuleFrame();
  EXPECT_EQ(gc().situation, 2);
  // RulePass sets 5 s and UpdateClocks takes one frame's 2184 off before the frame ends.
  EXPECT_EQ(gc().stoppage_clock->GetValue(), ToFixed(5) - 2184);
  // Event 44 is posted at the release, not at the line-up, so a held faceoff does not announce
  // itself early.
  EXPECT_EQ(events->Count(core::kEvtFaceoffSet), 1);
  // The standing referee drops the puck below 0.625 s.
  gc().referee->state = game::Referee::kStanding;
  while (gc().stoppage_clock->GetValue() >= ToFixed(5) / 8) {
    RuleFrame();
    if (gc().stoppage_clock->GetValue() >= ToFixed(5) / 8) {
      // The clock is still above the limit here, so dropping now would be too early. Once it falls
      // below, the drop again needs one more RulePass, which is the single frame after the loop.
      ASSERT_EQ(gc().referee->state, game::Referee::kStanding);
    }
  }
  RuleFrame();
  EXPECT_EQ(gc().referee->state, game::Referee::kDropping);
  // The wait's end: the draw, play resumes.
  log.clear();
  int frames = 0;
  while (gc().situation != 1 && frames++ < 50) RuleFrame();
  EXPECT_EQ(gc().situation, 1);
  EXPECT_EQ(gc().stoppage_step, 4);
  EXPECT_EQ(gc().stoppage_clock, nullptr);
  EXPECT_EQ(events->Count(core::kEvtFaceoffResolved), 1);
  // The countdown starts at the draw and still has its full 6144, as job 4 has not yet taken
  // anything off.
  EXPECT_EQ(game::g_FaceoffCountdown, 6144 - 0);
  EXPECT_EQ(game::g_ActionRange, ToFixed(3000));
  // The line change window that closed after the first 4 s opens again when play resumes.
  EXPECT_EQ(game::g_Teams[0]->change_window, 1);
  // The log was cleared just before the last wait, so an exact match proves both the order of the
  // two presentation calls and that the draw makes no others.
  EXPECT_EQ(log, (std::vector<std::string>{"DeleteReplayClip", "Camera GAME_PLAY 1"}));
}

// Spot 5 takes the same preparation path without the parts of a draw: no referee, a visible puck
// and neither faceoff event. At the end of the wait play goes live with the shot active and its
// own clock made.
TEST_F(Faceoff, PenaltyShotSpotHasNoRefereeAndStartsTheShot) {
  gc().situation = 2;
  gc().faceoff_spot = 5;
  gc().penalty_shot_side = 0;
  gc().penalty_shot_slot = 0;
  gc().RulePass();
  EXPECT_EQ(gc().referee, nullptr);
  EXPECT_FALSE(puck().IsHidden());
  int frames = 0;
  while (gc().situation != 1 && frames++ < 2000) RuleFrame();
  EXPECT_EQ(gc().situation, 1);
  EXPECT_EQ(gc().penalty_shot_active, 1);
  ASSERT_NE(game::g_PenaltyShotClock, nullptr);
  EXPECT_EQ(events->Count(core::kEvtFaceoffSet), 0);
  EXPECT_EQ(events->Count(core::kEvtFaceoffResolved), 0);
}


// The rows sit on both sides of the limits. Up to 2800 from centre the dot is at 2200 on the side
// of y, with 0 counted as negative. Beyond that, flag 0 keeps 2200 at positive y but gives -3400
// at negative y, then -6000 past 5700; flag 1 mirrors this. A puck x of 0 picks the left dot,
// -2400.
TEST_F(Faceoff, ChooseStoppageSpotByPuckAndEndFlag) {
  struct Row {
    std::uint8_t end;
    std::int32_t puck_x, y;
    std::int32_t dot_x, dot_y;
    std::uint16_t spot;
  };
  const Row rows[] = {
      {0, 100, 2801, 2400, 2200, 3},    {1, 100, 2801, 2400, 3400, 3},   {1, -100, 5701, -2400, 6000, 2},
      {1, -100, 5700, -2400, 3400, 3},  {0, 0, 9000, -2400, 2200, 3},    {1, 0, -2801, -2400, -2200, 4},
      {0, 1, -2801, 2400, -3400, 4},    {0, 1, -5701, 2400, -6000, 1},   {0, 1, -5700, 2400, -3400, 4},
      {0, 1, 2800, 2400, 2200, 3},      {1, 1, 0, 2400, -2200, 4},       {0, -1, -2800, -2400, -2200, 4},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.y * 10 + r.end);
    gc().stoppage_end_flag = r.end;
    // Only the puck's x is set, because the method takes y as its argument.
    puck().x = ToFixed(r.puck_x);
    gc().ChooseStoppageSpot(ToFixed(r.y));
    EXPECT_EQ(gc().faceoff_x, ToFixed(r.dot_x));
    EXPECT_EQ(gc().faceoff_y, ToFixed(r.dot_y));
    EXPECT_EQ(gc().faceoff_spot, r.spot);
  }
}

// A penalty shot pending for a side overrides the position passed in: the 7000 is ignored and the
// spot is centre ice, 5 for the home side and 6 for the away side. The shooter's slot and end flag
// are copied over, and the defenders' pulled goalie is put back.
TEST_F(Faceoff, PenaltyShotIsTakenFromCentreIce) {
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    game::Team& shooting = *game::g_Teams[side];
    game::Team& defending = *game::g_Teams[1 - side];
    shooting.end_flag = static_cast<std::uint32_t>(side);
    defending.end_flag = static_cast<std::uint32_t>(1 - side);
    game::SetGoalieState(1 - side, game::kGoaliePulled);
    gc().penalty_shot_side = static_cast<std::uint8_t>(side);
    gc().penalty_shot_slot = 2;
    // Values other than 0, so that the zeros expected below must have been written by the call.
    gc().faceoff_x = gc().faceoff_y = ToFixed(5);
    gc().ChooseStoppageSpot(ToFixed(7000));
    EXPECT_EQ(gc().faceoff_x | gc().faceoff_y, 0);
    EXPECT_EQ(gc().faceoff_spot, side == 0 ? 5 : 6);
    EXPECT_EQ(shooting.shooter_slot, 2);
    EXPECT_EQ(gc().stoppage_end_flag, side);
    EXPECT_EQ(game::GoalieState(1 - side), 0);
  }
}

// Both goalies are marked as pulled, but only the away team has a delayed pull, so just the away
// setting returns to 0; the home team's 3 stays.
TEST_F(Faceoff, DelayedPullIsRecalledAtTheStoppage) {
  game::g_Teams[1]->delayed_pull = 1;
  setup->away_goalie_pulled = 3;
  setup->home_goalie_pulled = 3;
  gc().ChooseStoppageSpot(0);
  EXPECT_EQ(setup->away_goalie_pulled, 0);
  EXPECT_EQ(setup->home_goalie_pulled, 3);
}

TEST_F(Faceoff, NeutralAndZoneSpots) {
  // An injured player at y = 3000 is faced off at 3300 on his side (the zone spot of
  // the mirrored y); at y = 2000 at the neutral 2300.
  gc().ZoneSpotOppositeSide(ToFixed(-10), -ToFixed(3000));
  EXPECT_EQ(gc().faceoff_x, -ToFixed(2400));
  EXPECT_EQ(gc().faceoff_y, ToFixed(3300));
  EXPECT_EQ(gc().faceoff_spot, 3);
  gc().ZoneSpotOppositeSide(0, ToFixed(3000));
  EXPECT_EQ(gc().faceoff_y, -ToFixed(3300));
  EXPECT_EQ(gc().faceoff_spot, 4);
  gc().NeutralSpotOnPuckSide(ToFixed(10), ToFixed(2000));
  EXPECT_EQ(gc().faceoff_x, ToFixed(2400));
  EXPECT_EQ(gc().faceoff_y, ToFixed(2300));
  EXPECT_EQ(gc().faceoff_spot, 3);
  // These are raw fixed-point values, less than one whole unit from centre. The sign alone decides
  // the side, so the dot is still the one at -2400, -2300.
  gc().NeutralSpotOnPuckSide(-1, -1);
  EXPECT_EQ(gc().faceoff_x, -ToFixed(2400));
  EXPECT_EQ(gc().faceoff_y, -ToFixed(2300));
  EXPECT_EQ(gc().faceoff_spot, 4);
}

// The draw count tells whether chance was used. A control of 80 against 50 gives strengths 5 and
// 3, so no random bit is taken, while 50 against 50 ties at 3 and takes one.
TEST_F(Faceoff, ResolveFaceoffResumesPlay) {
  struct Row {
    bool home, away;
    std::int32_t home_control, away_control;
    int draws;
  };
  // Equal strengths (or nobody on either side) take one random bit; otherwise none.
  // Outside the draw a taker with work word 6 set has strength puck control / 16.
  const Row rows[] = {{true, true, 80, 50, 0},
                      {true, true, 50, 50, 1},
                      {true, false, 50, 50, 0},
                      {false, true, 50, 50, 0},
                      {false, false, 50, 50, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.home * 10 + r.away + r.home_control);
    // The takers of the previous row must leave first, or a row meant to have one side empty would
    // still find a player there.
    game::g_Teams[0]->ClearIce();
    game::g_Teams[1]->ClearIce();
    game::Player* home = r.home ? Skater(0, 0, 0, -100) : nullptr;
    game::Player* away = r.away ? Skater(1, 0, 0, 100) : nullptr;
    for (auto [p, control] : {std::pair{home, r.home_control}, std::pair{away, r.away_control}}) {
      if (p == nullptr) continue;
      p->puck_control = control;
      p->action_word = 1;
    }
    events->Clear();
    gc().situation = 2;
    gc().penalty_shot_side = 0;
    // A side and slot are filled in to show that the draw resets both to 255, the value for no
    // penalty shot.
    gc().penalty_shot_slot = 3;
    puck().tumble_mode = game::Puck::kSpinning;
    game::g_PeriodClock->Set(ToFixed(700), 0, game::kGameTimeRate);
    ScriptedRandom words{1};
    gc().ResolveFaceoff();
    EXPECT_EQ(words.draws(), r.draws);
    EXPECT_EQ(gc().situation, 1);
    EXPECT_EQ(gc().penalty_shot_side, 255);
    EXPECT_EQ(gc().penalty_shot_slot, 255);
    EXPECT_EQ(gc().clock_at_faceoff, ToFixed(700));
    EXPECT_EQ(puck().tumble_mode, game::Puck::kTumbleFlat);
    if (home != nullptr) {
      // Both takers are locked out of the puck for the same time, whoever wins the draw.
      EXPECT_EQ(home->puck_lockout_timer, 2252);
      EXPECT_EQ(home->action_word, 0);
    }
    if (away != nullptr) {
      EXPECT_EQ(away->puck_lockout_timer, 2252);
    }
    events->Deliver();
    EXPECT_EQ(events->Count(core::kEvtFaceoffResolved), 1);
  }
}

TEST_F(Faceoff, PuckOutOfPlayAndInjuryStops) {
  struct Row {
    std::uint16_t situation;
    std::uint8_t penalty_pending;
    std::uint16_t after;
    int posted;
  };
  // Live play turns into situation 512, with the event only when no penalty is pending. A faceoff
  // in preparation is left alone, even the puck's speed. In the offside stoppage the puck stops
  // but the situation stays 32.
  const Row rows[] = {{1, 0, 512, 1}, {1, 1, 512, 0}, {2, 0, 2, 0}, {2 | 4096, 0, 2 | 4096, 0}, {32, 0, 32, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.situation);
    events->Clear();
    gc().situation = r.situation;
    gc().penalty_pending = r.penalty_pending;
    PlacePuck(0, 0, 0, ToFixed(40), 0);
    gc().PuckOutOfPlay();
    EXPECT_EQ(gc().situation, r.after);
    EXPECT_EQ(puck().speed, r.situation & 2 ? ToFixed(40) : 0);
    events->Deliver();
    EXPECT_EQ(events->Count(core::kEvtPuckOutOfPlay), r.posted);
  }
  game::Player* p = Skater(0, 1, 1200, -3400);
  // Unlike PuckOutOfPlay, this replaces the 32 left by the last row. The player's own position is
  // stored, which the whistle of situation 8 uses to choose the dot.
  gc().FreezePuckAt(*p);
  EXPECT_EQ(gc().situation, 8);
  EXPECT_EQ(gc().stoppage_x, ToFixed(1200));
  EXPECT_EQ(gc().stoppage_y, ToFixed(-3400));
}

TEST_F(PenaltyShot, OverWhenTheShooterSkatesAwayOrTheClockRunsOut) {
  // A shooter who leaves centre ice before touching the puck ends the shot.
  game::Player* shooter = Skater(0, 0, 0, -1600);
  PlacePuck(0, 0, 0, 0, 0);
  gc().penalty_shot_side = 0;
  gc().penalty_shot_slot = 0;
  game::g_Teams[0]->shooter_slot = 0;
  gc().StartPenaltyShot();
  EXPECT_EQ(gc().situation, 1);
  // The shooter is 1600 from centre and nobody has taken the puck, so the first check ends the
  // shot. Its cleanup must clear the side, the clock and the team's shooter slot, or the shot
  // would still look pending.
  EXPECT_TRUE(gc().PenaltyShotMonitor());
  EXPECT_EQ(gc().situation, 128);
  EXPECT_EQ(gc().penalty_shot_side, 255);
  EXPECT_EQ(game::g_PenaltyShotClock, nullptr);
  EXPECT_EQ(game::g_Teams[0]->shooter_slot, 255);

  // The 30 s run out.
  shooter->SetPosition(0, -ToFixed(100), 0);
  gc().situation = 1;
  gc().penalty_shot_side = 0;
  gc().penalty_shot_slot = 0;
  gc().StartPenaltyShot();
  int frames = 0;
  while (gc().penalty_shot_active != 0 && frames++ < 1000) RuleFrame();
  // The lower bound matters: with the shooter now only 100 from centre, the shot must last until
  // its clock runs out and not end early by another rule.
  EXPECT_GE(frames, 800);
  EXPECT_EQ(gc().situation, 128);

  // A missing shooter ends it at once.
  gc().situation = 1;
  // No skater was put on the ice for this side, so the slot finds nobody.
  gc().penalty_shot_side = 1;
  gc().penalty_shot_slot = 4;
  gc().StartPenaltyShot();
  EXPECT_TRUE(gc().PenaltyShotMonitor());
  EXPECT_EQ(gc().situation, 128);
}

// The end flag gives the attacked end: positive y for 0, negative for 1. Headings run 1024 to a
// full turn with 256 towards positive y, so 600 points back from the positive end and 300 does
// not. At y 2700 the shooter has not yet crossed the line and may turn freely.
TEST_F(PenaltyShot, TurningBackOverTheBlueLine) {
  struct Row {
    std::uint8_t end;
    std::int32_t y;
    std::int32_t heading;
    bool over;
  };
  const Row rows[] = {{0, 3000, 600, true}, {0, 3000, 300, false}, {0, 2700, 600, false},
                      {1, -3000, 400, true}, {1, -3000, 700, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.y + r.heading);
    Rebuild();
    game::Player* shooter = Skater(0, 0, 0, r.y);
    PlacePuck(0, 0, 0, 0, 0);
    gc().penalty_shot_side = 0;
    gc().penalty_shot_slot = 0;
    gc().stoppage_end_flag = r.end;
    gc().StartPenaltyShot();
    Take(shooter);
    // The puck was placed at centre ice, so it is moved to the shooter to agree with his having
    // it.
    puck().SetPosition(shooter->x, shooter->y, 0);
    shooter->heading = static_cast<std::uint16_t>(r.heading);
    EXPECT_EQ(gc().PenaltyShotMonitor(), r.over);
    EXPECT_EQ(gc().situation, r.over ? 128 : 1);
  }
}

// The monitor advances by one step per call: the shooter's take leads to step 1 and the goalie's
// to step 2, and only the call after that ends the shot. The change of possession alone still
// returns false.
TEST_F(PenaltyShot, StepsFromTheTakeToTheShot) {
  game::Player* shooter = Skater(0, 0, 0, -100);
  game::Player* goalie = Skater(1, 5, 0, 8200);
  PlacePuck(0, 0, 0, 0, 0);
  gc().penalty_shot_side = 0;
  gc().penalty_shot_slot = 0;
  gc().stoppage_end_flag = 0;
  gc().StartPenaltyShot();
  EXPECT_FALSE(gc().PenaltyShotMonitor());
  Take(shooter);
  EXPECT_FALSE(gc().PenaltyShotMonitor());
  EXPECT_EQ(gc().penalty_shot_step, 1);
  // The goalie takes it from him: the shot is at its last step, and over.
  Take(goalie);
  puck().SetPosition(0, ToFixed(7000), 0);
  EXPECT_FALSE(gc().PenaltyShotMonitor());
  EXPECT_EQ(gc().penalty_shot_step, 2);
  EXPECT_TRUE(gc().PenaltyShotMonitor());
  EXPECT_EQ(gc().situation, 128);
  // A free puck moving at the net keeps the shot going.
  Rebuild();
  Skater(0, 0, 0, -100);
  gc().penalty_shot_side = 0;
  gc().penalty_shot_slot = 0;
  gc().StartPenaltyShot();
  // Jumping to the last step leaves the puck's movement to decide: heading 256 goes towards the
  // net at positive y, 768 away from it.
  gc().penalty_shot_step = 2;
  PlacePuck(0, 6000, 0, ToFixed(30), 256);
  EXPECT_FALSE(gc().PenaltyShotMonitor());
  PlacePuck(0, 6000, 0, ToFixed(30), 768);  // away from the net
  EXPECT_TRUE(gc().PenaltyShotMonitor());
}

TEST_F(PenaltyShot, AGoalIsCreditedExactlyOnce) {
  Skater(0, 0, 0, -100);
  PlacePuck(0, 8700, 0, ToFixed(30), 256);
  gc().penalty_shot_side = 0;
  gc().penalty_shot_slot = 0;
  gc().stoppage_end_flag = 0;
  gc().StartPenaltyShot();
  gc().penalty_shot_step = 2;
  gc().SetGoalFlag(ToFixed(8700));
  ASSERT_EQ(gc().goal_scored, 1);
  RuleFrame();  // the zone rules wait for the shot; the shot ends with play live
  EXPECT_EQ(gc().penalty_shot_active, 0);
  EXPECT_EQ(gc().penalty_shot_side, 255);
  // A scored shot ends with situation 1, where a missed one ends with 128.
  EXPECT_EQ(gc().situation, 1);
  // Runs on well past the shot, so that a goal flag left standing would show up as a second event
  // or a second goal.
  for (int frame = 0; frame < 400; ++frame) RuleFrame();
  EXPECT_EQ(events->Count(core::kEvtGoal), 1);
  EXPECT_EQ(game::g_Teams[0]->goals, 1);
}

// Built on PuckScenario without RuleFrame: these tests call the controller's methods directly and
// no frame passes between them.
class FightControl : public PuckScenario {};

// The record and the counter are dirtied first, so the zeros prove that the reset clears them
// whether fighting is on or off.
TEST_F(FightControl, ResetFightsByOption) {
  for (std::uint8_t option : {0, 1}) {
    setup->fighting = option;
    gc().fights[2].centre_x = ToFixed(5);
    gc().fight_counter = 9;
    gc().ResetFights();
    EXPECT_EQ(gc().fights_allowed, option);
    EXPECT_EQ(gc().fight_counter, 0);
    EXPECT_EQ(gc().fights[2].centre_x, 0);
  }
}

TEST_F(FightControl, FirstFightStopsPlayAtItsCentre) {
  game::Player* home = Skater(0, 3, 4000, 100);
  game::Player* away = Skater(1, 3, 3800, 300);
  PlacePuck(-500, 900, 0, ToFixed(30), 0);
  gc().fights_allowed = 1;
  {
    ScriptedRandom words{4};  // low bits clear: fights stay allowed
    // The fighters are passed away side first, yet the record must file each under his own side;
    // the later call uses the other order.
    gc().StartFight(away, home);
  }
  EXPECT_EQ(gc().fight_started, 1);
  EXPECT_EQ(gc().fights_allowed, 1);
  EXPECT_EQ(gc().fights[0].home, home);
  EXPECT_EQ(gc().fights[0].away, away);
  // The midpoint (3900, 200) is too near the boards: in by an eighth of the x sum.
  EXPECT_EQ(gc().fights[0].centre_x, ToFixed(3900) - ToFixed(7800) / 8);
  EXPECT_EQ(gc().fights[0].centre_y, ToFixed(200));
  EXPECT_EQ(gc().fights[0].facing, 64);  // the home fighter is right of the centre
  EXPECT_EQ(gc().situation, 2048);
  EXPECT_EQ(game::g_SkipGuard, 32767);
  EXPECT_EQ(puck().state, game::Puck::kDead | game::Puck::kHidden);
  EXPECT_EQ(puck().x, gc().fights[0].centre_x);
  EXPECT_EQ(puck().speed, 0);
  EXPECT_EQ(gc().fight_count, 1);

  // A later fight: low bits set end the fighting; the stoppage is not set up again.
  gc().situation = 16;
  {
    ScriptedRandom words{2};
    gc().StartFight(home, away);
  }
  EXPECT_EQ(gc().fights_allowed, 0);
  // Situation 16 was set just before, so its survival shows that the second fight left the running
  // stoppage alone while still being counted.
  EXPECT_EQ(gc().situation, 16);
  EXPECT_EQ(gc().fight_count, 2);
}

TEST_F(FightControl, CentreMovesInFromTheEndsAndFacesTheHomeFighter) {
  game::Player* home = Skater(0, 3, -1000, 7800);
  game::Player* away = Skater(1, 3, -1000, 8000);
  gc().fights[0].home = home;
  gc().fights[0].away = away;
  gc().FightCentre(0);
  EXPECT_EQ(gc().fights[0].centre_x, -ToFixed(1000));
  // Here the shift is an eighth of the midpoint, not of the sum as for x: 7900 less 987.5. The x
  // of -1000 is far enough from the boards to stay.
  EXPECT_EQ(gc().fights[0].centre_y, ToFixed(7900) - ToFixed(7900) / 8);
  EXPECT_EQ(gc().fights[0].facing, 576);
  // A later record faces the home fighter.
  gc().fights[1].home = home;
  gc().fights[1].away = away;
  home->SetPosition(0, 0, 0);
  away->SetPosition(ToFixed(200), 0, 0);
  gc().FightCentre(1);
  // The centre lies at x 100 and the home fighter at 0, so he is to its left, and 512 is half a
  // turn from heading 0.
  EXPECT_EQ(gc().fights[1].facing, 512);
  gc().FightCentre(5);  // no such record: nothing
}

TEST_F(FightControl, OnlyFiveFightsAreRecorded) {
  game::Player* home = Skater(0, 3, 0, 100);
  game::Player* away = Skater(1, 3, 0, 300);
  ScriptedRandom words{0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 6; ++i) gc().StartFight(home, away);
  // The count goes on past the five records, so it must not be used as an index into fights
  // without a limit.
  EXPECT_EQ(gc().fight_count, 6);
  for (const auto& f : gc().fights) EXPECT_EQ(f.home, home);
}

// Refusal is for the pair: a pending penalty, or a full box on just one side, gives 0 before
// either fighter is charged.
TEST_F(FightControl, NoFightPenaltiesWhileAPenaltyIsPendingOrTheBoxIsFull) {
  game::Player* home = Skater(0, 3, 0, 100);
  game::Player* away = Skater(1, 3, 0, 300);
  gc().penalty_pending = 1;
  EXPECT_EQ(gc().AssessFightPenalties(home, away), 0);
  gc().penalty_pending = 0;
  // The away side already serves three minors: its box is full.
  game::PenaltyQueue& box = away->team->penalties;
  for (int n : {0, 1, 2}) box.Add(away->team->roster[n], 0);
  away->team->StartPendingPenalties();
  EXPECT_EQ(gc().AssessFightPenalties(home, away), 0);
  // The three served minors changed the roster states as well as the queue, so both are put back
  // before the case with room.
  for (int n : {0, 1, 2}) away->team->roster[n]->state = game::TeamRosterEntry::kOnBench;
  box.Init();
  // Room on both sides: each fighter gets a fighting major, pending until the call.
  EXPECT_EQ(gc().AssessFightPenalties(home, away), 1);
  for (game::Player* fighter : {home, away}) {
    // Exactly 1 also shows that the two refused calls queued nothing for the home fighter, whose
    // queue was not reset.
    EXPECT_EQ(fighter->team->penalties.pendingMajors, 1);
    EXPECT_NE(fighter->entry->state & game::TeamRosterEntry::kMajor, 0);
  }
}

}  // namespace
