// The simulation's events: the controller's listener and its waits, the intermission
// task, the client frame, the controller bytes and the bounded lookups.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "core/evt_man.h"
#include "core/task_man.h"
#include "game/game_controller.h"
#include "game/player.h"
#include "game/sim_events.h"
#include "game/team.h"
#include "support/match_fixture.h"

namespace {

using game::GameController;
using game::ToFixed;
using simtest::MatchFixture;

class SimEventsTest : public MatchFixture {
 protected:
  GameController& Started() {
    GameController& gc = Build();
    game::g_AITickCount = 1;
    gc.PlayGamePre();  // the game starts
    for (game::Team* team : game::g_Teams) team->LineUpStep();  // as the skate-out ends
    events->Deliver();  // the game's start events
    events->Clear();
    return gc;
  }
  void Send(std::int32_t type, std::uint16_t team = 0, std::uint8_t flags = 0) {
    core::GameEvent* e = core::g_EvtMan->NewEvent(type);
    e->team = team;
    e->flags = flags;
    core::g_EvtMan->Post(e);
    events->Deliver();
  }
};

TEST_F(SimEventsTest, WaitEventsTable) {
  struct Case {
    const char* name;
    std::int32_t type;
    std::uint16_t v;
    bool stoppage_clock;
    std::int32_t step;
    std::int32_t clock_after;  // -1: no stoppage clock / unchanged
    std::int32_t override_set, override_value;
    std::int32_t faceoff_release;
  };
  const Case cases[] = {
      {"160 sets the wait", 160, 25, true, 1, 163825, 0, 0, -1},
      {"160 without a stoppage clock", 160, 25, false, 1, -1, 0, 0, -1},
      {"161 at the whistle", 161, 10, true, 1, 65530, 0, 0, -1},
      {"161 during running play waits for the next whistle", 161, 10, true, 4, ToFixed(9), -1, 65530, -1},
      {"161 at another step", 161, 10, true, 2, ToFixed(9), 0, 0, -1},
      {"162 releases the faceoff, then as 161", 162, 5, true, 1, 32765, 0, 0, -1},
      {"163 ends the wait and holds the faceoff", 163, 0, true, 1, 1, 0, 0, 0},
      {"163 outside the whistle only holds", 163, 0, true, 3, ToFixed(9), 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameController& gc = Build();
    if (c.stoppage_clock) {
      gc.stoppage_clock = new game::GameClock(ToFixed(9), 0, game::kRealTimeRate);
    }
    gc.stoppage_step = c.step;
    gc.faceoff_release = -1;
    Send(c.type, c.v);
    if (c.clock_after < 0) {
      EXPECT_EQ(gc.stoppage_clock, nullptr);
    } else {
      ASSERT_NE(gc.stoppage_clock, nullptr);
      EXPECT_EQ(gc.stoppage_clock->GetValue(), c.clock_after);
      if (c.clock_after != ToFixed(9)) {
        EXPECT_EQ(gc.stoppage_clock->GetState(), game::GameClock::kRunning);
        EXPECT_EQ(gc.stoppage_clock->GetRate(), game::kRealTimeRate);
      }
    }
    EXPECT_EQ(game::g_StoppageWaitOverrideSet, c.override_set);
    EXPECT_EQ(game::g_StoppageWaitOverride, c.override_value);
    EXPECT_EQ(gc.faceoff_release, c.faceoff_release);
    Destroy();
  }
}

TEST_F(SimEventsTest, QuitAndSkateOut) {
  GameController& gc = Build();
  Send(164, 35);
  EXPECT_EQ(gc.skate_out_delay, 35);
  EXPECT_EQ(gc.skate_out_pending, 1);
  // A network client notes the delay but leaves the skate-out to the server.
  gc.skate_out_pending = 0;
  network.role = core::NetRole::kClient;
  Send(164, 12);
  EXPECT_EQ(gc.skate_out_delay, 12);
  EXPECT_EQ(gc.skate_out_pending, 0);
  network.role = core::NetRole::kNone;
  setup->fe_entry_state = 3;
  Send(167);
  EXPECT_EQ(gc.phase, GameController::kQuitting);
  EXPECT_EQ(setup->fe_entry_state, 6);
}

TEST_F(SimEventsTest, IntermissionTaskRunsOnce) {
  GameController& gc = Started();
  // Without a human controller record nobody goes to the intermission task.
  Send(165);
  EXPECT_EQ(gc.intermission_task, nullptr);
  EXPECT_EQ(log.back(), "ClearSaved");

  AttachHuman(0, 1, 0);
  gc.stoppage_clock = new game::GameClock(ToFixed(9), 0, game::kRealTimeRate);
  Send(165);
  ASSERT_NE(gc.intermission_task, nullptr);
  EXPECT_EQ(gc.pause_controller, 19);
  EXPECT_EQ(gc.stoppage_clock->GetValue(), 10);
  EXPECT_EQ(gc.intermission_task->mode_mask, 0x11u);
  EXPECT_EQ(gc.intermission_task->priority, 100);
  EXPECT_STREQ(gc.intermission_task->name, "GOTO_NTRMSN");
  // Event 165 also switches the scheduler to the intermission mode.
  const int captures = presentation->captures;
  for (int frame = 0; frame < 3; ++frame) Tick();
  events->Deliver();
  EXPECT_EQ(events->Count(166), 1);
  EXPECT_EQ(events->Last(166)->flags & 1, 0);
  EXPECT_EQ(gc.intermission_task, nullptr);
  EXPECT_EQ(presentation->captures, captures + 1);
}

TEST_F(SimEventsTest, ClientPassAsksForStartOnlyWhileTheClockStands) {
  GameController& gc = Started();
  network.role = core::NetRole::kClient;
  game::g_TimerStep = -68;
  game::g_StartButtonDelay = 0;
  // The clock runs: the pass press is taken but nothing is sent.
  game::g_PeriodClock->Start();
  Press(input::GetController(0), input::kButtonPass);
  game::ClientGamePass(gc);
  EXPECT_TRUE(network.commands.empty());
  EXPECT_EQ(presentation->applies, 1);
  // A stoppage: the next press (after the delay) sends command 26.
  game::g_PeriodClock->Stop();
  game::g_StartButtonDelay = 0;
  game::ClientGamePass(gc);
  EXPECT_EQ(network.commands, (std::vector<std::int32_t>{26}));
  // Between periods a client shows nothing and asks nothing.
  gc.phase = GameController::kBetweenPeriods;
  game::g_StartButtonDelay = 0;
  game::ClientGamePass(gc);
  EXPECT_EQ(network.commands.size(), 1u);
  EXPECT_EQ(presentation->applies, 2);
  // After the game a client still asks.
  gc.phase = GameController::kGameOver;
  game::g_StartButtonDelay = 0;
  game::ClientGamePass(gc);
  EXPECT_EQ(network.commands.size(), 2u);
}

TEST_F(SimEventsTest, ControllerBytes) {
  Started();
  game::Player* human = game::g_Teams[0]->on_ice[1];
  game::Player* computer = game::g_Teams[1]->on_ice[2];
  AttachHuman(0, 3, 0);
  human->controller = game::g_Teams[0]->controllers[0];
  core::GameEvent* e = game::PostGameEvent(108, 0, human, 250);
  game::SetEventControllers(e, human, computer);
  core::GameEvent* f = game::PostGameEvent(108, 0, nullptr, 250);
  game::SetEventControllers(f, nullptr, human);
  game::SetEventControllers(nullptr, human, human);  // ignored
  events->Deliver();
  ASSERT_EQ(events->Count(108), 2);
  EXPECT_EQ(events->events()[0].controller_a, 2);  // settings slot 3, minus 1
  EXPECT_EQ(events->events()[0].controller_b, 255);
  EXPECT_EQ(events->events()[0].x, human->x);
  EXPECT_EQ(events->events()[1].controller_a, 255);
  EXPECT_EQ(events->events()[1].controller_b, 2);
  EXPECT_EQ(events->events()[1].game_time, game::g_PeriodClock->GetValue());
}

TEST_F(SimEventsTest, LookupsAreBounded) {
  Started();
  // Partner positions: nobody plays 9, so its partner, the centre, answers.
  const game::Player* centre = game::g_Teams[1]->PlayerAtPosition(0);
  ASSERT_NE(centre, nullptr);
  EXPECT_EQ(game::GetPlayerFigure(1, 9), centre->snapshot->figure);
  EXPECT_EQ(game::GetPlayerEventNumber(1, 9), centre->roster_index);
  // Position 3 is played: its own player answers.
  const game::Player* left_d = game::g_Teams[0]->PlayerAtPosition(3);
  EXPECT_EQ(game::GetPlayerFigure(0, 3), left_d->snapshot->figure);
  // Nobody at 3, but a player at 4: his figure.
  game::g_Teams[0]->RemoveFromIce(left_d->slot);
  EXPECT_EQ(game::GetPlayerFigure(0, 3), game::g_Teams[0]->PlayerAtPosition(4)->snapshot->figure);
  for (int bad : {-1, 16, 200}) {
    EXPECT_EQ(game::GetPlayerFigure(0, bad), 0u) << bad;
    EXPECT_EQ(game::GetPlayerEventNumber(0, bad), -1) << bad;
  }
  for (int bad : {-1, 30, 255}) {
    EXPECT_EQ(game::GetTeamRosterSlot(1, bad), nullptr) << bad;
    EXPECT_EQ(game::GetOnIceFigure(1, bad), 0u) << bad;
    EXPECT_EQ(game::GetOnIceSkaterFigure(0, bad), 0u) << bad;
  }
  EXPECT_EQ(game::GetTeamRosterSlot(7, 0), game::g_Teams[1]->roster[0]);
  EXPECT_EQ(game::GetOnIceFigure(1, centre->roster_index), centre->snapshot->figure);
  EXPECT_EQ(game::GetOnIceFigure(1, 19), 0u);  // the backup goalie sits on the bench
}

TEST_F(SimEventsTest, PenalizedPlayerFromEvent50IsBounded) {
  Started();
  // The last call listed home 1 and 12, away 2 and 13 (all on the ice).
  const std::int32_t table[game::kPenalisedTableSize] = {1, 128 + 2, 12, 128 + 13, -1, -1};
  std::copy(std::begin(table), std::end(table), std::begin(game::g_PenalisedPlayerTable));
  struct Case {
    std::uint8_t flags;
    int side;
    int roster_index;  // -1: nobody heads for his target
  };
  const Case cases[] = {
      {72, 1, 13},                // (72 >> 1) - 35 = 1: the second away entry
      {73, 1, 13},                // bit 0 is not part of the choice
      {68, 0, 12},                // (68 >> 1) - 33 = 1
      {66, 0, 1},   {70, 0, -1},  // 2: there is no third home entry
      {64, 0, -1},                // -1: ignored
      {130, 1, -1},               // 65 - 35 = 30: past the table, ignored
      {255, 1, -1},               // 127 - 35 = 92: ignored
      {0, 0, -1},                 // -33: ignored
  };
  constexpr std::uint32_t kMovingToTarget = 0x1000000;
  for (const Case& c : cases) {
    for (game::Team* t : game::g_Teams) {
      for (game::Player* p : t->on_ice) {
        if (p != nullptr) p->requests = 0;
      }
    }
    Send(50, 0, c.flags);
    for (int side = 0; side < 2; ++side) {
      for (const game::Player* p : game::g_Teams[side]->on_ice) {
        if (p == nullptr) continue;
        const bool marked = (p->requests & kMovingToTarget) != 0;
        EXPECT_EQ(marked, side == c.side && p->roster_index == c.roster_index)
            << int{c.flags} << " side " << side << " n " << int{p->roster_index};
      }
    }
  }
}

}  // namespace
