// The choice of a player's action from his request word, human control taking over,
// and the computer's decision: the play script's behaviour turned into an action, the
// carrier's quick pass, the blue-line requests and the scripted-request bookkeeping.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/event_catalogue.h"
#include "game/action_codes.h"
#include "game/game_controller.h"
#include "game/player.h"
#include "game/team.h"
#include "support/sim_fixture.h"
#include "support/skater_scenario.h"

namespace {

using game::Player;
using game::PlayerAction;
using game::ToFixed;
using simtest::ScriptedRandom;

std::string Name(PlayerAction a) { return game::PlayerActionName(a); }

class ActionSelection : public simtest::SkaterScenario {
 protected:
  // A row: the request word, whether he carries the puck, the offsides option, his
  // faceoff role and the situation; the action and result expected.
  struct Row {
    std::uint32_t requests;
    std::string expected;
    std::int32_t result;
    bool carries = false;
    std::uint8_t offsides = 0;
    std::int32_t faceoff_role = 2;
    std::uint16_t situation = 1;
  };
  void Check(int slot, const std::vector<Row>& rows) {
    for (const Row& r : rows) {
      Player* p = Skater(0, slot, 0, 0);
      if (r.carries) Take(p);
      Options(r.offsides, 1);
      match->situation = r.situation;
      p->requests = r.requests;
      p->faceoff_role = r.faceoff_role;
      p->action = nullptr;
      const std::int32_t result = game::SelectPlayerAction(*p);
      EXPECT_EQ(Name(p->action), r.expected) << std::hex << "requests 0x" << r.requests;
      EXPECT_EQ(result, r.result) << std::hex << "requests 0x" << r.requests;
      Rebuild();
    }
  }
};

TEST_F(ActionSelection, GoalieRows) {
  Check(game::kGoalieSlot, {
                               {0x10000000 | 0x2000000, "ClimbOff", 0},
                               {0x2000000 | 0x1000000, "Falling", 0},
                               {0x1000000 | 0x400000, "GoToFaceoff", 0},
                               {0x400000 | 0x200000, "GoalieSave", 0},
                               {0x200000 | 0x100000, "GoaliePushOut", 0},
                               {0x100000 | 0x80000, "WingFaceoff", 0},
                               {0x80000 | 0x40000, "GoalieLateral", 0},
                               {0x40000 | 0x20000, "GoalieCover", 0},
                               {0x20000 | 0x10000, "WarmUp", 0},
                               {0x10000 | 0x8000, "GoalieGoAfterPuck", 0},
                               {0x8000 | 0x1000, "GoalieReaction", 0},
                               {0x1000 | 0x400, "AfterPass", 0},
                               {0x400 | 0x80, "GoaliePokeCheck", 0},
                               // Human control keeps him unless the players are changing.
                               {0x80 | 0x40, "none", 1},
                               {0x80 | 0x40, "GoToBench", 0, false, 0, 2, 0x400},
                               {0x80, "GoToBench", 0},
                               {0x80, "GoalieThink", 0, true},
                               {0x1 | 0x2 | 0x100, "none", 1},
                           });
}

TEST_F(ActionSelection, CarrierRows) {
  Check(0, {
               {0x40 | 0x80, "none", 1, true},
               {0x80 | 0x8, "CarrierLineChange", 0, true},
               {0x8, "HoldBlueLine", 0, true, 1},
               {0x8, "HoldBlueLine", 0, true, 0},
               // The point is never held with the puck: 0x10 becomes a blue-line hold.
               {0x10, "HoldBlueLine", 0, true, 1},
               {0x4 | 0x20 | 0x1, "none", 1, true},
           });
  // In the last seconds of a period the carrier's shooting decision starts a shot.
  {
    Player* p = Skater(0, 0, 0, 0);
    Take(p);
    game::g_PeriodClock->Set(ToFixed(3), 0, game::g_PeriodClock->GetRate());
    ClockRunning(true);
    p->requests = 0x1;
    p->action = nullptr;
    ScriptedRandom words{0, 0, 0};
    EXPECT_EQ(game::SelectPlayerAction(*p), 0);
    EXPECT_EQ(Name(p->action), "ShotWindup");
    EXPECT_NE(p->requests & game::kRequestShotWindup, 0u);
    Rebuild();
  }
  // Short of the blue line with a team-mate past it, the carrier waits there and the
  // team-mate is sent back; without the offside rule he carries on.
  for (const std::uint8_t offsides : {1, 0}) {
    SCOPED_TRACE(testing::Message() << "offsides " << int{offsides});
    Player* c = Skater(0, 0, 0, 2000);
    Player* mate = Skater(0, 2, 2000, 3500);
    PuckTo(0, 2000);
    Take(c);
    Refresh();
    Options(offsides, 1);
    c->requests = 0x1;
    c->action = nullptr;
    EXPECT_EQ(game::SelectPlayerAction(*c), offsides != 0 ? 0 : 1);
    EXPECT_EQ(Name(c->action), offsides != 0 ? "HoldBlueLine" : "none");
    EXPECT_EQ((mate->requests & game::kRequestHoldBlueLine) != 0, offsides != 0);
    Rebuild();
  }
  // The pursuit and cover requests are dropped, the point hold turned into the line hold.
  Player* p = Skater(0, 0, 0, 0);
  Take(p);
  p->requests = 0x4 | 0x20 | 0x1;
  game::SelectPlayerAction(*p);
  EXPECT_EQ(p->requests, 0x1u);
  p->requests = 0x10;
  game::SelectPlayerAction(*p);
  EXPECT_EQ(p->requests, 0x8u);
  // A scripted breakaway carries the puck up the ice and forgets the script.
  p->requests = 0x1;
  p->RequestScripted(49);
  p->ai_behaviour = 5;
  EXPECT_EQ(game::SelectPlayerAction(*p), 0);
  EXPECT_EQ(Name(p->action), "CarryUpIce");
  EXPECT_EQ(p->ai_behaviour, 0);
}

TEST_F(ActionSelection, NonCarrierRows) {
  Check(1, {
               {0x80 | 0x40, "GoToBench", 0},
               {0x40 | 0x20, "none", 1},
               {0x20 | 0x10, "CoverOpponent", 0},
               {0x10 | 0x8, "HoldPoint", 0, false, 1},
               {0x10 | 0x8, "none", 1, false, 0},
               {0x8, "HoldBlueLine", 0, false, 1},
               // Standing still at centre he is in no danger of going offside.
               {0x1, "none", 1, false, 1},
               // Pursuit without its timer is over.
               {0x4, "none", 1},
               {0x2, "none", 1},
           });
}

TEST_F(ActionSelection, BusySkaterRows) {
  Check(0, {
               {0x10000000 | 0x8000000, "ClimbOff", 0},
               {0x8000000 | 0x4000000, "ClimbOn", 0},
               {0x4000000 | 0x2000000, "InjuredDown", 0},
               {0x2000000 | 0x1000000, "Falling", 0},
               {0x1000000 | 0x200000, "GoToFaceoff", 0},
               {0x200000 | 0x100000, "ShotWindup", 0},
               {0x100000 | 0x80000, "WingFaceoff", 0},
               {0x100000, "CentreFaceoff", 0, false, 0, 1},
               {0x80000 | 0x20000, "BodyCheck", 0},
               {0x20000 | 0x10000, "WarmUp", 1},  // warm-up laps still let the computer decide
               {0x10000 | 0x4000, "Stoppage", 0},
               {0x4000 | 0x2000, "Celebration", 0},
               {0x2000 | 0x1000, "CarryUpIce", 0},
               {0x1000 | 0x800, "AfterPass", 0},
               {0x800 | 0x400, "HookOrBlock", 0},
               {0x400 | 0x200, "Poke", 0},
               {0x200 | 0x100, "OneTimer", 0},
               {0x100 | 0x80 | 0x40, "FightThink", 0},
               {0x40000000, "none", 1},
           });
}

TEST_F(ActionSelection, HumanControlTakesOverOnlyWithAControllerAndNoBusyRequest) {
  game::TeamController human;
  Player* p = Skater(0, 0, 0, 0);
  p->requests = 0x1 | 0x40;
  EXPECT_EQ(p->StartHumanControl(), 0);  // nobody steers him: the mark goes
  EXPECT_EQ(p->requests, 0x1u);
  p->controller = &human;
  p->ai_behaviour = 3;
  EXPECT_EQ(p->StartHumanControl(), 1);
  EXPECT_EQ(Name(p->action), "HumanSkater");
  EXPECT_EQ(p->requests, 0x41u);
  EXPECT_EQ(p->ai_behaviour, 0);
  p->action = nullptr;
  p->requests = 0x100 | 0x40;
  EXPECT_EQ(p->StartHumanControl(), 0);  // fighting: the fight is served first
  EXPECT_EQ(Name(p->action), "none");
  Player* g = Skater(0, game::kGoalieSlot, 0, -8000);
  g->controller = &human;
  EXPECT_EQ(g->StartHumanControl(), 1);
  EXPECT_EQ(Name(g->action), "GoalieHuman");
  p->controller = g->controller = nullptr;
}

class AIDecision : public simtest::SkaterScenario {
 protected:
  void SetUp() override {
    SkaterScenario::SetUp();
    ClockRunning(true);
    match->frame_counter = 2;  // side 0's frame
  }
};

TEST_F(AIDecision, BusyPlayersAndPassTargetsAreLeftAlone) {
  UseBehaviour(6);
  Player* p = Skater(0, 1, 0, 0);
  Player* q = Skater(0, 2, 500, 0);
  p->requests = 0x4;
  puck().SetPassTarget(q);
  q->requests = 0x1;
  EXPECT_EQ(game::DecidePlayerAI(*p), 1);
  EXPECT_EQ(game::DecidePlayerAI(*q), 1);
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(Name(p->action), "none");
  EXPECT_EQ(Name(q->action), "none");
}

TEST_F(AIDecision, ADeadPuckPlacesThePlayersThenTheyThinkOn) {
  // The stoppage positioning runs and clears the behaviour; then the decision goes on
  // as in play: the goalie thinks, and the script chooses on the side's frames only.
  UseBehaviour(6);
  ClockRunning(false);
  Player* p = Skater(0, 1, 0, 0);
  Player* g = Skater(0, game::kGoalieSlot, 0, -8000);
  p->ai_behaviour = 6;
  match->frame_counter = 1;  // side 1's frame: the cleared behaviour skates him to his place
  EXPECT_EQ(game::DecidePlayerAI(*p), 1);
  EXPECT_EQ(Name(p->action), "UpdateSkating");
  EXPECT_EQ(p->ai_behaviour, 0);
  EXPECT_TRUE(runs.empty());
  match->frame_counter = 2;  // his side's frame: the script runs and its result is kept
  EXPECT_EQ(game::DecidePlayerAI(*p), 1);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(p->ai_behaviour, runs.back().behaviour);
  g->ai_behaviour = 3;
  EXPECT_EQ(game::DecidePlayerAI(*g), 0);
  EXPECT_EQ(Name(g->action), "GoalieThink");
  EXPECT_EQ(g->ai_behaviour, 0);
}

TEST_F(AIDecision, GoaliesThinkAndTheAnimationTestStandsStill) {
  UseBehaviour(6);
  Player* g = Skater(0, game::kGoalieSlot, 0, -8000);
  EXPECT_EQ(game::DecidePlayerAI(*g), 0);
  EXPECT_EQ(Name(g->action), "GoalieThink");
  const std::int32_t saved = game::g_PlayerAnimTest;
  game::g_PlayerAnimTest = 1;
  Player* p = Skater(0, 1, 0, 0);
  p->base_speed = ToFixed(5);
  EXPECT_EQ(game::DecidePlayerAI(*p), 0);
  game::g_PlayerAnimTest = saved;
  EXPECT_EQ(p->base_speed, 0);
  EXPECT_EQ(Name(p->action), "none");
  EXPECT_TRUE(runs.empty());
}

TEST_F(AIDecision, TheCarrierSometimesLooksForAQuickPass) {
  // The draws say when he looks: one word (mod 5 = 1), a second while timer 3 runs
  // (mod 30 = 1). Looking, he shoots in a period's last seconds; otherwise the pass
  // search finds nobody here (he is alone) and the behaviour goes on.
  struct Row {
    std::uint8_t difficulty;
    std::int16_t possession_timer;
    std::vector<std::uint32_t> words;
    bool last_seconds;
    bool shoots;
  };
  const std::vector<Row> rows = {
      {1, 0, {6}, false, false},      {1, 0, {0xFFFFFFFBu}, false, false},  // the unsigned word
      {1, 0, {5}, true, false},                                             // not looking
      {1, 500, {6, 31}, true, false},                                       // 1 in 30 more; timer 3 runs: he holds on
      {1, 500, {6, 30}, true, false}, {1, 0, {6}, true, true},
      {0, 0, {}, true, false},  // the easiest level draws nothing
  };
  for (const Row& r : rows) {
    UseBehaviour(8);
    if (r.last_seconds) game::g_PeriodClock->Set(ToFixed(3), 0, game::g_PeriodClock->GetRate());
    ClockRunning(true);
    match->frame_counter = 1;  // not his side's frame: no script
    Player* p = Skater(0, 0, 0, 0);
    Take(p);
    Options(0, r.difficulty);
    p->possession_timer = r.possession_timer;
    {
      ScriptedRandom words;
      for (std::uint32_t w : r.words) words.Push(w);
      if (r.shoots) {
        for (int i = 0; i < 3; ++i) words.Push(0);
      }
      EXPECT_EQ(game::DecidePlayerAI(*p), 1);
      EXPECT_EQ(words.left(), 0u);
    }
    EXPECT_EQ((p->requests & game::kRequestShotWindup) != 0, r.shoots) << r.words.size();
    Rebuild();
  }
}

TEST_F(AIDecision, TheScriptRunsOnlyOnItsSidesFrames) {
  UseBehaviour(12);
  Player* home = Skater(0, 1, -1000, 0);
  Player* away = Skater(1, 1, 1000, 0);
  home->ai_behaviour = away->ai_behaviour = 6;
  game::DecidePlayerAI(*home);
  game::DecidePlayerAI(*away);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].side, 0);
  EXPECT_EQ(runs[0].slot, 1);
  EXPECT_EQ(runs[0].behaviour, 12);
  EXPECT_EQ(Name(home->action), "PickOpponentToCover");
  EXPECT_EQ(Name(away->action), "StopAndFace");  // the stored behaviour bridges the frame
  match->frame_counter = 3;
  game::DecidePlayerAI(*away);
  EXPECT_EQ(runs.size(), 2u);
  EXPECT_EQ(away->ai_behaviour, 12);
}

TEST_F(AIDecision, BehavioursBecomeActions) {
  // He stands off the puck: a shot start only clears the behaviour, a wind-up or a
  // dump-in still sets its kind and the shot request; the pass searches find nothing.
  struct Row {
    int behaviour;
    std::string action;
    std::int32_t start_kind;  // -1 nothing started; 0 a shot start; else the kind it set
    std::int32_t y = 0;
    std::vector<std::uint32_t> words = {};
    std::int16_t possession_timer = 0;
    bool at_target = false;
  };
  const std::vector<Row> rows = {
      {0, "UpdateSkating", -1},
      {1, "none", 0},
      {1, "none", -1, 0, {}, 300},  // timer 3 running: no shot
      {11, "none", 0},
      {2, "UpdateSkating", -1},
      {2, "StopAndFace", -1, 0, {}, 0, true},
      {5, "UpdateSkating", -1},
      {5, "UpdateSkating", -1, 0, {}, 300},
      {3, "UpdateSkating", -1},
      {4, "none", 0, 4000, {4}},
      {4, "none", 4, 4000, {3}},
      {4, "none", 4, 3000},  // not beyond 3800: no draw
      {10, "none", 0, 4400, {12}},
      {10, "none", 26, 4400, {8 | 3}},
      {10, "none", 26, 4200},
      {6, "StopAndFace", -1},
      {7, "UpdateSkating", -1},
      {8, "none", -1},
      {9, "none", -1},
      {13, "none", -1},
      {12, "PickOpponentToCover", -1},
      {14, "none", -1},
  };
  for (const Row& r : rows) {
    UseBehaviour(r.behaviour);
    ClockRunning(true);
    match->frame_counter = 2;
    Player* p = Skater(0, 1, 0, r.y);
    PuckTo(-3000, r.y - 2000);
    Refresh();
    p->possession_timer = r.possession_timer;
    p->move_param = 9;
    p->target_x = r.at_target ? p->x : ToFixed(3000);
    p->target_y = p->y;
    {
      ScriptedRandom words;
      for (std::uint32_t w : r.words) words.Push(w);
      EXPECT_EQ(game::DecidePlayerAI(*p), 1);
      EXPECT_EQ(words.left(), 0u) << "behaviour " << r.behaviour;
    }
    EXPECT_EQ(Name(p->action), r.action) << "behaviour " << r.behaviour;
    if (r.start_kind >= 0) {
      EXPECT_EQ(p->ai_behaviour, 0) << "behaviour " << r.behaviour;
    }
    if (r.start_kind > 0) {
      EXPECT_EQ(p->move_param, r.start_kind) << "behaviour " << r.behaviour;
      EXPECT_NE(p->requests & game::kRequestShotWindup, 0u) << "behaviour " << r.behaviour;
    } else if (r.behaviour != 14) {
      EXPECT_EQ(p->move_param, 9) << "behaviour " << r.behaviour;
    }
    if (r.at_target) {
      EXPECT_EQ(p->current_action, game::AC_GLIDE_READY);
    }
    if (r.behaviour == 14) {
      EXPECT_EQ(p->move_param, 0);
    }
    if (r.behaviour == 3) {
      EXPECT_EQ(p->burst_wanted, 1);
    }
    if (r.behaviour == 7) {
      // The guard point: 5/16 of the way from the puck to his own net.
      EXPECT_NEAR(p->target_y, ToFixed(r.y - 2000) + ToFixed(-8600 - (r.y - 2000)) / 16 * 5, ToFixed(200));
      EXPECT_EQ(p->second_target_y, p->target_y);
    }
    Rebuild();
  }
  // A behaviour no script should give does nothing.
  ClockRunning(true);
  Player* p = Skater(0, 1, 0, 0);
  match->frame_counter = 3;
  p->ai_behaviour = 200;
  EXPECT_EQ(game::DecidePlayerAI(*p), 1);
  EXPECT_EQ(Name(p->action), "none");
}

TEST_F(AIDecision, FaceNearestTeammateAlternatesBetweenTheTwoNearest) {
  Player* p = Skater(0, 0, 0, 0);
  Skater(0, 1, 1000, 0);   // nearest: heading 0
  Skater(0, 2, 0, 1500);   // second: heading 256
  Skater(0, 3, -3000, 0);  // farther
  Refresh();
  match->frame_counter = 0x10;
  p->FaceNearestTeammate();
  EXPECT_EQ(p->target_facing, 0);
  match->frame_counter = 0x20;
  p->FaceNearestTeammate();
  EXPECT_EQ(p->target_facing, 256);
  p->target_facing = 700;
  p->speed = ToFixed(15);  // too fast to look around
  p->FaceNearestTeammate();
  EXPECT_EQ(p->target_facing, 700);
}

TEST_F(AIDecision, CrossingTheBlueLineRaisesTheScriptedRequests) {
  struct Row {
    const char* what;
    std::uint32_t end;
    std::int16_t blue_line_request_lock;
    bool delayed;  // a delayed offside pending for his attacking zone
    bool beyond_at_delay;
    bool mate_offside;  // a team-mate still beyond the tag-up line
    std::int32_t result;
    std::int32_t code;  // the blue-line code (0 none)
    bool breakaway;
    bool delayed_entry;
  };
  const Row rows[] = {
      {"breakaway", 0, 0, false, false, false, 126, 1, true, false},
      {"breakaway at end 1", 1, 0, false, false, false, 126, 1, true, false},
      {"breakaway timer running", 0, 500, false, false, false, 0, 0, false, false},
      {"delay, onside", 0, 0, true, false, false, 100, 2, false, true},
      {"delay, mates to tag up", 0, 0, true, false, true, 100, 5, false, true},
      {"delay, he was offside", 0, 0, true, true, false, 75, 5, false, true},
  };
  for (const Row& r : rows) {
    UseRules(r.end);
    const std::int32_t sign = r.end == 0 ? 1 : -1;
    Player* p = Skater(0, 0, 0, sign * 2900);
    p->prev_y = ToFixed(sign * 2700);
    Take(p);
    if (r.mate_offside) Skater(0, 1, 1000, sign * 4000);
    p->blue_line_request_lock = r.blue_line_request_lock;
    if (r.delayed) {
      match->pending_calls = static_cast<std::uint16_t>(0x200 | (r.end == 0 ? 0x100 : 0x80));
      match->offside_delay_beyond[0] = r.beyond_at_delay ? 1 : 0;
    }
    std::int32_t result = 0;
    {
      ScriptedRandom words{5};
      result = p->CheckBlueLineCrossing();
      EXPECT_EQ(words.left(), r.result == 0 ? 0u : 1u) << r.what;
    }
    events->Deliver();
    EXPECT_EQ(result, r.result) << r.what;
    EXPECT_EQ(p->BlueLineCrossingCode(), r.code) << r.what;
    EXPECT_EQ(events->Count(core::kEvtBreakaway), r.breakaway ? 1 : 0) << r.what;
    EXPECT_EQ(events->Count(core::kEvtDelayedOffsideEntry), r.delayed_entry ? 1 : 0) << r.what;
    if (r.result != 0) {
      const simtest::RecordedEvent* action = events->Last(core::kEvtPuckAction);
      ASSERT_NE(action, nullptr) << r.what;
      EXPECT_EQ(action->value, r.result);
      EXPECT_EQ(action->flags & 1, 0);
    } else {
      EXPECT_EQ(events->Count(core::kEvtPuckAction), 0) << r.what;
      EXPECT_EQ(p->decision_timer, 2 * 2048 + 4) << r.what;  // 5 mod 3 = 2
    }
    if (r.breakaway) {
      const simtest::RecordedEvent* e = events->Last(core::kEvtBreakaway);
      ASSERT_EQ(e->payload.size(), 3u);
      EXPECT_EQ(e->payload[0], 1u);  // the home side
      EXPECT_EQ(e->payload[1], p->PlayerId());
      EXPECT_EQ(e->payload[2], 0u);  // no controller
      EXPECT_EQ(e->slots & 0xFF, p->roster_index);
      EXPECT_EQ(p->blue_line_request_lock, 10240);
      // The puck takes the carrier's code in the rules.
      puck().RuleStep();
      EXPECT_EQ(puck().blue_line_code, 1);
    }
    Rebuild();
  }
  // No crossing: already beyond, or a goalie.
  Player* p = Skater(0, 0, 0, 3000);
  p->prev_y = ToFixed(2900);
  EXPECT_EQ(p->CheckBlueLineCrossing(), 0);
  EXPECT_EQ(p->BlueLineCrossingCode(), 0);
}

TEST_F(AIDecision, ScriptedRequestsStayWhileThePlayLasts) {
  struct Row {
    const char* what;
    std::int32_t code;
    bool carries;
    std::int32_t y, puck_y;
    int mates_offside;
    bool puck_ours;
    int last_side;
    std::int32_t result;
    std::int32_t code_after;
  };
  const Row rows[] = {
      {"carrier on the rush", 52, true, 3000, 3000, 0, true, 0, 0, 51},
      {"carrier, two mates offside", 51, true, 3000, 3000, 2, true, 0, 1, 51},
      {"carrier behind the goal line", 51, true, 8700, 8700, 0, true, 0, 1, 51},
      {"carrier in his own end", 51, true, -1600, -1600, 0, true, 0, 1, 51},
      {"mate of the carrier", 51, false, 1000, 3000, 0, true, 0, 0, 52},
      {"the other team has it", 51, false, 1000, 3000, 0, false, 1, 1, 51},
      {"waiting to tag up", 53, false, 1000, 3000, 1, false, 1, 0, 53},
      {"tag-up, his team touched it", 53, false, 1000, 3000, 1, true, 0, 1, 53},
      // Code 53 stays while the other team has the puck, whoever is still offside.
      {"nobody left offside", 53, false, 1000, 3000, 0, false, 1, 0, 53},
  };
  for (const Row& r : rows) {
    Player* p = Skater(0, 0, 0, r.y);
    Player* other = Skater(1, 0, 2000, r.puck_y);
    for (int k = 0; k < r.mates_offside; ++k) Skater(0, 1 + k, -1000, 4000);
    PuckTo(0, r.puck_y);
    if (r.carries)
      Take(p);
    else if (r.puck_ours)
      puck().possessing_team = p->team;
    else
      Take(other);
    puck().last_carrier_side = r.last_side;
    p->RequestScripted(r.code);
    EXPECT_EQ(p->UpdateScriptedRequest(), r.result) << r.what;
    EXPECT_EQ((p->requests & game::kRequestScripted) != 0, r.result == 0) << r.what;
    EXPECT_EQ(p->scripted_code, r.code_after) << r.what;
    Rebuild();
  }
}

}  // namespace
