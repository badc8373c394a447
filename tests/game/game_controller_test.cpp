// GameController: its tasks, construction and destruction, the per-frame passes,
// the pause and start-button polls, and the decision at a period end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/task_man.h"
#include "game/game_controller.h"
#include "game/goal_net.h"
#include "game/object_registry.h"
#include "game/puck.h"
#include "game/referee.h"
#include "game/rink.h"
#include "game/sim_events.h"
#include "game/team.h"
#include "support/match_fixture.h"

namespace {

using game::GameController;
using game::ToFixed;
using simtest::MatchFixture;

class GameControllerTest : public MatchFixture {};

TEST_F(GameControllerTest, TaskTable) {
  struct Row {
    const char* name;
    int list;
    std::uint32_t mask;
    int priority;
  };
  const Row rows[GameController::kTaskCount] = {
      {"MovePass", 0, 0x01, 122},     {"AIUpdateTick", 0, 0x03, 121}, {"PlayGamePre", 1, 0x03, 120},
      {"ClientGame", 1, 0x02, 110},   {"RulePass", 0, 0x01, 118},     {"ThinkPass", 0, 0x01, 114},
      {"AnimPass", 0, 0x03, 116},     {"UpdateClocks", 1, 0x01, 112}, {"DrawPass", 1, 0x01, 110},
      {"PlayGamePost", 1, 0x01, 108}, {"AIEndFrame", 1, 0x03, -127},  {"Check-NOJOY", 0, 0x01, 124},
  };
  GameController& gc = Build();
  for (int i = 0; i < GameController::kTaskCount; ++i) {
    const core::Task* t = gc.task(i);
    ASSERT_NE(t, nullptr) << rows[i].name;
    EXPECT_STREQ(t->name, rows[i].name);
    EXPECT_EQ(t->list, rows[i].list) << rows[i].name;
    EXPECT_EQ(t->mode_mask, rows[i].mask) << rows[i].name;
    EXPECT_EQ(t->priority, rows[i].priority) << rows[i].name;
    EXPECT_EQ(t->state & 1, 1) << rows[i].name;  // created active
    EXPECT_EQ(t->context, &gc) << rows[i].name;
  }
}

TEST_F(GameControllerTest, BuildsAndTearsDownInOrder) {
  GameController& gc = Build(5);
  EXPECT_EQ(game::g_GameController, &gc);
  // The nets take registry slots 0 and 1, the puck slot 2, before any player.
  EXPECT_EQ(game::g_ObjectRegistry->GetActor(0), game::g_GoalNets->nets[0]);
  EXPECT_EQ(game::g_ObjectRegistry->GetActor(1), game::g_GoalNets->nets[1]);
  EXPECT_EQ(game::g_ObjectRegistry->GetActor(2), game::g_Puck);
  EXPECT_EQ(log, (std::vector<std::string>{"claim net 68", "claim net 4", "claim puck 1", "ReplayInit"}));
  EXPECT_EQ(game::g_Teams[0]->opponent, game::g_Teams[1]);
  EXPECT_EQ(game::g_Teams[1]->opponent, game::g_Teams[0]);
  EXPECT_EQ(gc.phase, GameController::kCreated);
  EXPECT_EQ(gc.pause_controller, 255);
  EXPECT_EQ(gc.faceoff_release, -1);
  EXPECT_EQ(game::g_PeriodNumber, 1);
  EXPECT_EQ(game::g_PeriodClock->GetValue(), ToFixed(300));
  EXPECT_EQ(game::g_PeriodClock->GetState(), game::GameClock::kStopped);
  EXPECT_EQ(game::g_MatchClock->GetValue(), ToFixed(30000));
  EXPECT_EQ(game::g_MatchClock->GetState(), game::GameClock::kRunning);
  EXPECT_EQ(game::g_LineFatigueLimit, 2730);

  // Start the game so that players hold registry and snapshot slots too.
  core::g_EvtMan->Post(core::g_EvtMan->NewEvent(122));
  events->Deliver();
  game::g_AITickCount = 1;
  gc.PlayGamePre();
  ASSERT_EQ(gc.phase, GameController::kPlaying);
  gc.skate_out_pending = 1;
  gc.situation = 2;  // the skate-out ends at once: every slot is filled
  gc.SkateOutPlayers();
  EXPECT_EQ(slots->PresentCount(), 15);

  log.clear();
  Destroy();
  // Nets first, then the players with their teams, the puck last.
  ASSERT_EQ(log.size(), 15u);
  EXPECT_EQ(log[0], "release 15");
  EXPECT_EQ(log[1], "release 16");
  EXPECT_EQ(log.back(), "release 13");
  EXPECT_EQ(game::g_GameController, nullptr);
  EXPECT_EQ(game::g_Teams[0], nullptr);
  EXPECT_EQ(game::g_Teams[1], nullptr);
  EXPECT_EQ(game::g_Puck, nullptr);
  EXPECT_EQ(game::g_GoalNets, nullptr);
  EXPECT_EQ(game::g_ObjectRegistry, nullptr);
  EXPECT_EQ(game::g_RinkGeometry, nullptr);
  EXPECT_EQ(game::g_PeriodClock, nullptr);
  EXPECT_EQ(game::g_MatchClock, nullptr);
  EXPECT_EQ(game::g_SkateOutClock, nullptr);
  EXPECT_EQ(slots->PresentCount(), 0);
}

TEST_F(GameControllerTest, FrameTicks) {
  GameController& gc = Build();
  // A frame whose Update list did not run: no ticks, and no phase change.
  gc.PlayGamePre();
  EXPECT_EQ(game::g_FrameTicks, 0);
  EXPECT_EQ(gc.phase, GameController::kCreated);
  EXPECT_EQ(gc.frame_counter, 0);
  // Two AI ticks make four frame ticks.
  gc.AIUpdateTick();
  gc.AIUpdateTick();
  gc.PlayGamePre();
  EXPECT_EQ(game::g_FrameTicks, 4);
  EXPECT_EQ(game::g_AITickCount, 0);
  EXPECT_EQ(gc.phase, GameController::kPlaying);
  EXPECT_EQ(game::g_TimerStep, -68);
  EXPECT_EQ(gc.frame_counter, 1);
  gc.AIEndFrame();
  EXPECT_EQ(game::g_FrameTicks, 0);
  gc.MovePass();
  EXPECT_EQ(game::g_FrameTicks, 2);
  // AIEndFrame clears the ticks in every phase.
  gc.phase = GameController::kBetweenPeriods;
  gc.AIEndFrame();
  EXPECT_EQ(game::g_FrameTicks, 0);
}

TEST_F(GameControllerTest, PlayGamePrePhaseTable) {
  using core::NetRole;
  struct Case {
    const char* name;
    std::uint8_t phase;
    NetRole role;
    std::uint8_t phase_after;
    std::int16_t period_after;
    std::uint8_t fe_entry_state;
    std::vector<std::int32_t> commands;
    std::uint16_t frames;
  };
  const Case cases[] = {
      {"game over", GameController::kGameOver, NetRole::kNone, GameController::kGameOver, 1, 6, {}, 0},
      {"game over on a server", GameController::kGameOver, NetRole::kServer, GameController::kGameOver, 1, 6, {25}, 0},
      {"quitting", GameController::kQuitting, NetRole::kNone, GameController::kQuitting, 1, 6, {}, 0},
      {"resuming", GameController::kResuming, NetRole::kNone, GameController::kPlaying, 1, 3, {}, 1},
      {"created", GameController::kCreated, NetRole::kNone, GameController::kPlaying, 1, 3, {}, 1},
      {"between periods", GameController::kBetweenPeriods, NetRole::kNone, GameController::kPlaying, 2, 3, {}, 1},
      {"between periods on a server", GameController::kBetweenPeriods, NetRole::kServer, GameController::kPlaying, 2, 3, {25}, 1},
      {"playing", GameController::kPlaying, NetRole::kNone, GameController::kPlaying, 1, 3, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameController& gc = Build();
    setup->fe_entry_state = 3;
    network.role = c.role;
    network.commands.clear();
    gc.phase = c.phase;
    game::g_AITickCount = 1;
    game::g_TimerStep = 0;
    gc.PlayGamePre();
    EXPECT_EQ(gc.phase, c.phase_after);
    EXPECT_EQ(game::g_PeriodNumber, c.period_after);
    EXPECT_EQ(setup->fe_entry_state, c.fe_entry_state);
    EXPECT_EQ(network.commands, c.commands);
    EXPECT_EQ(gc.frame_counter, c.frames);
    EXPECT_EQ(game::g_TimerStep, c.frames != 0 ? -68 : 0);
    if (c.phase == GameController::kBetweenPeriods) {
      // The clock waits, set, for the period's first faceoff.
      EXPECT_EQ(game::g_PeriodClock->GetState(), game::GameClock::kStopped);
      EXPECT_EQ(game::g_PeriodClock->GetValue(), gc.period_length);
    }
    Destroy();
    network.role = core::NetRole::kNone;
  }
}

TEST_F(GameControllerTest, PauseGraceAndSources) {
  GameController& gc = Build();
  // The first 30 polls are ignored, Escape included; the press stays latched.
  PressEscape();
  for (int frame = 0; frame < 30; ++frame) ASSERT_EQ(gc.PollPauseInput(), 0) << frame;
  // Escape: pause controller 19 and event 33 with flags bit 0 clear.
  EXPECT_EQ(gc.PollPauseInput(), 1);
  EXPECT_EQ(gc.pause_controller, 19);
  events->Deliver();
  ASSERT_EQ(events->Count(33), 1);
  EXPECT_EQ(events->Last(33)->flags & 1, 0);
  EXPECT_EQ(gc.PollPauseInput(), 0);  // taken once

  // The pause button of keyboard player 1.
  Press(input::GetController(1), input::kButtonPause);
  EXPECT_EQ(gc.PollPauseInput(), 1);
  EXPECT_EQ(gc.pause_controller, 1);
  input::GetController(1)->ClearState();
  events->Deliver();
  EXPECT_EQ(events->Count(33), 2);
  // With the pause menu already open: no further event.
  presentation->pause_menu_open = true;
  Press(input::GetController(2), input::kButtonPause);
  events->Clear();
  EXPECT_EQ(gc.PollPauseInput(), 1);
  EXPECT_EQ(gc.pause_controller, 2);
  input::GetController(2)->ClearState();
  events->Deliver();
  EXPECT_EQ(events->Count(33), 0);
  // Escape is the open menu's own (it goes back a page there): left pending for it.
  PressEscape();
  EXPECT_EQ(gc.PollPauseInput(), 0);
  EXPECT_EQ(controllers->Keyboard().TakeEscapePress(), 1u);
  presentation->pause_menu_open = false;
  // A network client asks the server with command 17 instead.
  network.role = core::NetRole::kClient;
  PressEscape();
  EXPECT_EQ(gc.PollPauseInput(), 1);
  EXPECT_EQ(network.commands, (std::vector<std::int32_t>{17}));
  events->Deliver();
  EXPECT_EQ(events->Count(33), 0);
  network.role = core::NetRole::kNone;
  // While the render bridge holds input, a pending Escape is swallowed.
  presentation->input_held = true;
  PressEscape();
  EXPECT_EQ(gc.PollPauseInput(), 0);
  presentation->input_held = false;
  EXPECT_EQ(gc.PollPauseInput(), 0);
}

TEST_F(GameControllerTest, AttractModeEndsOnAnyKeyButNotFunctionKeys) {
  GameController& gc = Build();
  setup->game_kind = core::kGameKindExhibition | core::kGameKindDemo;
  gc.pause_grace = 0;
  EXPECT_EQ(gc.PollPauseInput(), 0);
  EXPECT_TRUE(log.back() == "ReplayInit");
  // F5 is not enough.
  controllers->Keyboard().OnKeyDown(0x74, 0x3Fu << 16);
  controllers->Keyboard().Update();
  EXPECT_EQ(gc.PollPauseInput(), 0);
  EXPECT_EQ(setup->game_kind & 0x0F, 0);
  // Left Alt neither (scan code 56 gives the key code 164).
  controllers->Keyboard().OnKeyDown(18, 56u << 16);
  controllers->Keyboard().Update();
  EXPECT_EQ(gc.PollPauseInput(), 0);
  EXPECT_EQ(setup->game_kind & 0x0F, 0);
  // The letter A is.
  controllers->Keyboard().OnKeyDown('A', 30u << 16);
  controllers->Keyboard().Update();
  EXPECT_EQ(gc.PollPauseInput(), 0);
  EXPECT_EQ(setup->game_kind & core::kGameKindDemoBrokenOff, core::kGameKindDemoBrokenOff);
  EXPECT_EQ(setup->fe_entry_state, 6);
  EXPECT_EQ(log.back(), "RequestFrontEnd");
}

TEST_F(GameControllerTest, AQuickMatchWithAPlayerOnASideIsPlayedNotWatched) {
  GameController& gc = Build();
  setup->game_kind = core::kGameKindExhibition | core::kGameKindDemo;
  setup->controller_slots[1].team_side = core::kSideAway;
  gc.pause_grace = 0;
  controllers->Keyboard().OnKeyDown('A', 30u << 16);
  controllers->Keyboard().Update();
  EXPECT_EQ(gc.PollPauseInput(), 0);
  EXPECT_EQ(setup->game_kind & core::kGameKindDemoBrokenOff, core::kGameKindDemo);
  EXPECT_NE(log.back(), "RequestFrontEnd");
}

TEST_F(GameControllerTest, FindStartButtonController) {
  GameController& gc = Build();
  // Mode 1: the pause button; outside live play the shot buttons post 88 and 89.
  EXPECT_EQ(game::FindStartButtonController(1), 19u);
  gc.situation = 16;
  Press(input::GetController(0), input::kButtonWristShot);
  Press(input::GetController(1), input::kButtonSlapShot);
  Press(input::GetController(2), input::kButtonPause);
  EXPECT_EQ(game::FindStartButtonController(1), 2u);
  events->Deliver();
  EXPECT_EQ(events->Count(88), 1);
  EXPECT_EQ(events->Count(89), 1);
  events->Clear();
  gc.situation = 1;
  Press(input::GetController(0), input::kButtonWristShot);
  EXPECT_EQ(game::FindStartButtonController(1), 2u);
  events->Deliver();
  EXPECT_EQ(events->Count(88), 0);

  // Mode 0: the pass button, then a delay of 6144 that falls by 68 per call.
  game::g_TimerStep = -68;
  game::g_StartButtonDelay = 0;
  EXPECT_EQ(game::FindStartButtonController(0), 19u);
  Press(input::GetController(1), input::kButtonPass);
  EXPECT_EQ(game::FindStartButtonController(0), 1u);
  EXPECT_EQ(game::g_StartButtonDelay, 6144);
  int calls = 0;
  while (game::FindStartButtonController(0) == 19u && calls < 200) ++calls;
  EXPECT_EQ(calls, 90);  // 6144 / 68 = 90.4: answered on the 91st call
}

TEST_F(GameControllerTest, PassesSkipAnAbsentRefereeAndDropAFinishedOne) {
  GameController& gc = Build();
  game::g_AITickCount = 1;
  gc.PlayGamePre();
  ASSERT_EQ(gc.phase, GameController::kPlaying);
  ASSERT_EQ(gc.referee, nullptr);
  gc.MovePass();
  gc.AnimPass();
  gc.ThinkPass();
  gc.DrawPass();
  EXPECT_EQ(presentation->applies, 1);

  static int moves = 0;
  static int activity_result = 1;
  moves = 0;
  gc.referee = new game::Referee(0, 0);
  gc.referee->movement = [](game::Referee&) -> std::int32_t { return ++moves; };
  gc.referee->activity = [](game::Referee&) -> std::int32_t { return activity_result; };
  gc.MovePass();
  EXPECT_EQ(moves, 1);
  gc.ThinkPass();
  ASSERT_NE(gc.referee, nullptr);  // still busy
  activity_result = 0;
  gc.ThinkPass();
  EXPECT_EQ(gc.referee, nullptr);  // left and deleted
}

TEST_F(GameControllerTest, GameEndDecisionTable) {
  // One predicate decides: phase 0 exactly when GameEndsAtPeriodEnd holds. Short
  // overtime only shortens later periods; the league's tie rule settles equal
  // overtime scores.
  GameController& gc = Build();
  for (int period = 1; period <= 5; ++period) {
    for (bool equal : {true, false}) {
      for (int short_ot = 0; short_ot <= 1; ++short_ot) {
        for (bool ties : {false, true}) {
          SCOPED_TRACE(::testing::Message() << "period " << period << (equal ? " equal" : " unequal")
                                            << " short " << short_ot << " ties " << ties);
          game::g_PeriodNumber = static_cast<std::int16_t>(period);
          game::g_Teams[0]->goals = 2;
          game::g_Teams[1]->goals = equal ? 2 : 1;
          setup->short_overtime = static_cast<std::uint8_t>(short_ot);
          league.ties = ties;
          gc.situation = 1024;
          const bool ends = period >= 3 && (!equal || (period >= 4 && ties));
          EXPECT_EQ(gc.GameEndsAtPeriodEnd(), ends);
          EXPECT_EQ(gc.PhaseAfterPeriodEnd(), ends ? GameController::kGameOver : GameController::kBetweenPeriods);
          // Through the pass: the period end's second wait is over.
          gc.phase = GameController::kPlaying;
          game::g_PeriodOver = 1;
          game::g_PeriodEndStage = 1;
          gc.stoppage_clock = new game::GameClock(1, 0, game::kRealTimeRate);
          gc.stoppage_clock->Start();
          game::g_FrameTicks = 2;
          gc.stoppage_clock->Advance();
          setup->fe_entry_state = 3;
          gc.PlayGamePost();
          EXPECT_EQ(gc.phase, ends ? GameController::kGameOver : GameController::kBetweenPeriods);
          EXPECT_EQ(setup->fe_entry_state, ends ? 6 : 3);
          EXPECT_EQ(gc.GameEndsAtPeriodEnd(), ends);
        }
      }
    }
  }
  // Outside a period end nothing is decided.
  gc.situation = 1;
  EXPECT_FALSE(gc.GameEndsAtPeriodEnd());
}

TEST_F(GameControllerTest, ShortOvertimeFixesLaterPeriodsAtFiveMinutes) {
  setup->game_kind |= core::kGameKindSeason;
  GameController& gc = Build(20);
  EXPECT_EQ(setup->short_overtime, 1);
  for (int period = 2; period <= 4; ++period) {
    gc.phase = GameController::kBetweenPeriods;
    game::g_AITickCount = 1;
    gc.PlayGamePre();
  }
  EXPECT_EQ(game::g_PeriodNumber, 4);
  EXPECT_EQ(gc.period_length, ToFixed(300));
  EXPECT_EQ(game::g_PeriodClock->GetValue(), ToFixed(300));
}

TEST_F(GameControllerTest, InjuryReleaseDoesNotLeakIntoTheNextMatch) {
  Build();
  core::GameEvent* e = core::g_EvtMan->NewEvent(42);
  core::g_EvtMan->Post(e);
  events->Deliver();
  EXPECT_EQ(game::g_InjuryRelease, 1);
  game::g_StoppageWaitOverrideSet = -1;
  Destroy();
  Build();
  EXPECT_EQ(game::g_InjuryRelease, 0);
  EXPECT_EQ(game::g_StoppageWaitOverrideSet, 0);
}

}  // namespace

// While the teams exist, freeing remote controllers makes both teams drop the controllers
// whose slots no longer name them.
TEST_F(GameControllerTest, FreedRemotesLeaveTheTeams) {
  Build();
  ASSERT_EQ(controllers->AssignRemote(7, 9, 0, 1), 0);
  ASSERT_EQ(controllers->AssignRemote(8, 10, 0, 1), 0);
  setup->controller_slots[0].team_side = 0;
  setup->controller_slots[1].team_side = 1;
  game::g_Teams[0]->AttachController(9, 1, 128);
  game::g_Teams[1]->AttachController(10, 2, 128);
  controllers->FreeRemotesOfOwner(7);
  EXPECT_EQ(game::g_Teams[0]->controller_count, 0);
  EXPECT_EQ(game::g_Teams[1]->controller_count, 1);
  controllers->FreeAllRemotes();
  EXPECT_EQ(game::g_Teams[1]->controller_count, 0);
}

// One scheduler frame of live play: the clocks advance once by the frame's ticks and the
// snapshot is applied once, but not while a replay clip plays; only a network client polls
// for pause in AnimPass (its RulePass does not run).
TEST_F(GameControllerTest, LiveFrameAdvancesClocksOnceAndHonoursItsGuards) {
  GameController& gc = Build();
  core::TaskMan::SetMode(0x01);  // takes effect between the lists of the first frame
  for (int frame = 0; frame < 3 && gc.phase != GameController::kPlaying; ++frame) Tick();
  ASSERT_EQ(gc.phase, GameController::kPlaying);
  gc.situation = 1;
  game::g_PeriodClock->Start();  // as the first faceoff does
  for (game::Team* team : game::g_Teams) team->StartClocks();
  const std::int32_t period = game::g_PeriodClock->GetValue();
  const std::int32_t zone[2] = {game::g_Teams[0]->zone_clock->GetValue(), game::g_Teams[1]->zone_clock->GetValue()};
  const int applies = presentation->applies;
  game::g_Puck->y = ToFixed(5000);  // in the zone the team with end flag 0 attacks
  Tick();
  EXPECT_EQ(game::g_PeriodClock->GetValue(), period + 2 * game::kGameTimeRate);
  for (int side = 0; side < 2; ++side) {
    const bool attacking = game::g_Teams[side]->end_flag == 0;
    EXPECT_EQ(game::g_Teams[side]->zone_clock->GetValue(), zone[side] + (attacking ? 2 * 2184 : 0)) << side;
  }
  EXPECT_EQ(presentation->applies, applies + 1);
  presentation->replay_state = core::ReplayState::kReplayClip;
  gc.DrawPass();
  EXPECT_EQ(presentation->applies, applies + 1);
  presentation->replay_state = core::ReplayState::kLive;
  gc.DrawPass();
  EXPECT_EQ(presentation->applies, applies + 2);

  gc.pause_grace = 0;
  PressEscape();
  gc.AnimPass();  // not a client: the Escape stays for RulePass
  EXPECT_TRUE(network.commands.empty());
  network.role = core::NetRole::kClient;
  gc.AnimPass();
  EXPECT_EQ(network.commands, (std::vector<std::int32_t>{17}));
  network.role = core::NetRole::kNone;
}

// A network client takes the period clock from the server's frames but runs the match's
// running clock itself, by the frame's ticks: the captions and the score box's messages
// are timed by it and leave the screen when their time is up, as on the server.
TEST_F(GameControllerTest, AClientFrameRunsTheRunningClockAndLeavesThePeriodClockToTheServer) {
  network.role = core::NetRole::kClient;
  GameController& gc = Build();
  core::TaskMan::SetMode(0x02);
  for (int frame = 0; frame < 3 && gc.phase != GameController::kPlaying; ++frame) Tick();
  ASSERT_EQ(gc.phase, GameController::kPlaying);
  game::g_PeriodClock->Start();
  const std::int32_t match = game::g_MatchClock->GetValue(), period = game::g_PeriodClock->GetValue();
  Tick();
  EXPECT_EQ(game::g_MatchClock->GetValue(), match + 2 * game::kGameTimeRate);
  EXPECT_EQ(game::g_PeriodClock->GetValue(), period);
  // Not while the pause menu is up.
  core::TaskMan::SetMode(0x08);
  Tick();
  Tick();
  EXPECT_EQ(game::g_MatchClock->GetValue(), match + 2 * game::kGameTimeRate);
}
