// Periods and manpower: the game and period starts, the clock warnings, the two waits
// of a period end and the decision with them, the power play's events, the penalty
// call, the goalie pulls of computer teams and the skate-out.
#include <gtest/gtest.h>

#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "game/game_controller.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/sim_events.h"
#include "game/team.h"
#include "support/match_fixture.h"

namespace {

using game::GameClock;
using game::GameController;
using game::ToFixed;
using simtest::MatchFixture;
using simtest::ScriptedRandom;

class PeriodsFixture : public MatchFixture {
 protected:
  void SetUp() override {
    MatchFixture::SetUp();
    Build(20);
    match->phase = GameController::kPlaying;
    game::g_FrameTicks = 2;
    game::g_TimerStep = -68;
  }
  void TearDown() override {
    game::g_PlayerAnimTest = 0;
    game::g_TimerStep = 0;
    MatchFixture::TearDown();
  }
  GameController& gc() { return *match; }
  // Penalties being served: the side's first n dressed players are marked.
  // The side serves n minors (roster entries 0..n-1), nothing else.
  static void SetPenalties(int side, int n) {
    game::Team& team = *game::g_Teams[side];
    for (game::TeamRosterEntry* entry : team.roster) {
      if (entry != nullptr) entry->state = 1;
    }
    team.penalties.Init();
    for (int i = 0; i < n; ++i) team.penalties.Add(team.roster[i], 0);
    team.StartPendingPenalties();
  }
  // A delayed (pending) minor for roster entry n of the side.
  static void Pend(int side, int n) {
    ASSERT_TRUE(game::g_Teams[side]->penalties.Add(game::g_Teams[side]->roster[n], 0));
  }
  // One frame of the passes the period end uses: the rules, the clocks, the period check.
  std::int32_t PeriodFrame() {
    gc().RulePass();
    gc().UpdateClocks();
    const std::int32_t result = gc().CheckPeriodClock();
    events->Deliver();
    return result;
  }
};

class Periods : public PeriodsFixture {};
class Manpower : public PeriodsFixture {};

TEST_F(Periods, StartGameAndStartPeriod) {
  gc().StartGame();
  EXPECT_EQ(gc().situation, 8192);
  EXPECT_EQ(game::g_Teams[0]->end_flag, 0u);
  EXPECT_EQ(game::g_Teams[1]->end_flag, 1u);
  EXPECT_NE(game::g_PeriodClock->GetState(), GameClock::kRunning);
  events->Deliver();
  // The intro and the start, no strategy proposal: period 1 is played at level 0.
  ASSERT_EQ(events->events().size(), 2u);
  EXPECT_EQ(events->events()[0].type, core::kEvtGameIntro);
  EXPECT_EQ(events->events()[1].type, core::kEvtGameStart);
  EXPECT_EQ(game::g_Teams[0]->strategy_level, 0);
  EXPECT_EQ(game::g_Teams[1]->strategy_level, 0);

  // A network client shows its settings camera instead of the intro.
  events->Clear();
  network.role = core::NetRole::kClient;
  gc().StartGame();
  events->Deliver();
  EXPECT_EQ(events->Count(core::kEvtGameIntro), 0);
  EXPECT_EQ(events->Count(core::kEvtGameStart), 1);
  network.role = core::NetRole::kNone;

  events->Clear();
  game::g_PeriodOver = 1;
  gc().pending_calls = 0x300;
  gc().StartPeriod();
  EXPECT_EQ(game::g_PeriodNumber, 2);
  EXPECT_EQ(gc().situation, 2);
  EXPECT_EQ(gc().stoppage_step, 2);
  EXPECT_EQ(gc().pending_calls, 0);
  EXPECT_EQ(gc().faceoff_release, 0);
  EXPECT_EQ(game::g_PeriodOver, 0);
  EXPECT_EQ(game::g_PeriodClock->GetValue(), ToFixed(1200));
  EXPECT_EQ(game::g_PeriodClock->GetState(), GameClock::kStopped);
  EXPECT_EQ(game::g_Teams[0]->end_flag, 1u);  // ends changed
  events->Deliver();
  EXPECT_EQ(events->Count(core::kEvtPeriodStart), 1);

  // Short overtime: 300 s from the fourth period on, and the ends stay.
  setup->short_overtime = 1;
  gc().StartPeriod();
  EXPECT_EQ(game::g_Teams[0]->end_flag, 0u);
  gc().StartPeriod();
  EXPECT_EQ(game::g_PeriodNumber, 4);
  EXPECT_EQ(game::g_PeriodClock->GetValue(), ToFixed(300));
  EXPECT_EQ(game::g_Teams[0]->end_flag, 0u);
  gc().StartPeriod();
  EXPECT_EQ(game::g_PeriodClock->GetValue(), ToFixed(300));
}

TEST_F(Periods, ClockWarningsOncePerPeriodOnTheirFrames) {
  // From 130.0 s the clock loses 4368 a frame; each warning comes on the first
  // frame below its line.
  const std::int32_t start = ToFixed(130);
  const auto first_frame_below = [start](std::int32_t line) { return (start - line) / 4368 + 1; };
  for (int period : {2, 3}) {
    SCOPED_TRACE(period);
    game::g_PeriodNumber = static_cast<std::int16_t>(period);
    gc().situation = 1;
    gc().clock_now = start;
    game::g_PeriodClock->Set(start, 0, game::kGameTimeRate);
    game::g_PeriodClock->Start();
    events->Clear();
    int seen[3] = {-1, -1, -1};
    for (int frame = 1; frame <= 1900; ++frame) {
      game::g_PeriodClock->Advance();
      gc().CheckPeriodClock();
      events->Deliver();
      const int types[3] = {core::kEvtTwoMinutesLeft, core::kEvtOneMinuteLeft, core::kEvtTwentySecondsLeft};
      for (int i = 0; i < 3; ++i) {
        if (events->Count(types[i]) == 1 && seen[i] < 0) seen[i] = frame;
      }
    }
    EXPECT_EQ(events->Count(core::kEvtTwoMinutesLeft), period == 3 ? 1 : 0);
    EXPECT_EQ(events->Count(core::kEvtOneMinuteLeft), 1);
    EXPECT_EQ(events->Count(core::kEvtTwentySecondsLeft), 1);
    if (period == 3) {
      EXPECT_EQ(seen[0], first_frame_below(ToFixed(121)));
    }
    EXPECT_EQ(seen[1], first_frame_below(ToFixed(61)));
    EXPECT_EQ(seen[2], first_frame_below(ToFixed(21)));
  }
}

TEST_F(Periods, PeriodEndTable) {
  struct Row {
    const char* name;
    bool overtime_goal;
    int period;
    int home, away;
    bool ties;
    bool decided;
    std::int32_t first_wait;  // 1: none (expires at once)
    std::int32_t second_wait;
  };
  const Row rows[] = {
      {"clock, period 2", false, 2, 1, 0, false, false, ToFixed(2), ToFixed(16)},
      {"clock, period 3 unequal", false, 3, 2, 1, false, true, 1, ToFixed(10)},
      {"clock, period 3 equal", false, 3, 1, 1, false, false, ToFixed(2), ToFixed(16)},
      {"clock, overtime equal with ties", false, 4, 1, 1, true, true, ToFixed(2), ToFixed(10)},
      {"overtime goal", true, 4, 1, 2, false, true, ToFixed(1) / 2, ToFixed(10)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Destroy();
    Build(20);
    game::g_FrameTicks = 2;
    events->Clear();
    network.commands.clear();
    gc().phase = GameController::kPlaying;
    gc().situation = 1;
    game::g_PeriodNumber = static_cast<std::int16_t>(r.period);
    game::g_Teams[0]->goals = static_cast<std::uint16_t>(r.home);
    game::g_Teams[1]->goals = static_cast<std::uint16_t>(r.away);
    league.ties = r.ties;
    game::g_PeriodClock->Set(r.overtime_goal ? ToFixed(100) : 4000, 0, game::kGameTimeRate);
    game::g_PeriodClock->Start();
    if (r.overtime_goal) {
      // The goal's whistle in overtime ends the period at once.
      gc().situation = 4;
      gc().RulePass();
      EXPECT_EQ(game::g_PeriodOver, 1);
    }
    int frames = 0;
    while (gc().situation != 1024 && frames++ < 10) PeriodFrame();
    ASSERT_EQ(gc().situation, 1024);
    ASSERT_EQ(events->Count(core::kEvtPeriodEnd), 1);
    EXPECT_EQ(events->Last(core::kEvtPeriodEnd)->flags & 1, r.decided ? 1 : 0);
    EXPECT_EQ(network.commands, (std::vector<std::int32_t>{28}));
    // The first wait: created by the whistle after the clock ran out, or by the period end.
    if (!r.overtime_goal) {
      ASSERT_EQ(gc().stoppage_clock, nullptr);
      gc().RulePass();
    }
    ASSERT_NE(gc().stoppage_clock, nullptr);
    EXPECT_EQ(gc().stoppage_clock->GetValue(), r.first_wait);
    // The second wait, with the end of the game when it is decided.
    frames = 0;
    while (game::g_PeriodEndStage == 0 && frames++ < 200) PeriodFrame();
    ASSERT_EQ(game::g_PeriodEndStage, 1);
    EXPECT_EQ(gc().stoppage_clock->GetValue(), r.second_wait);
    std::int32_t result = 1;
    frames = 0;
    while (result != 0 && frames++ < 1200) result = PeriodFrame();
    ASSERT_EQ(result, 0);
    EXPECT_EQ(gc().stoppage_clock, nullptr);
    EXPECT_EQ(gc().PhaseAfterPeriodEnd(), r.decided ? GameController::kGameOver : GameController::kBetweenPeriods);
    ASSERT_EQ(events->Count(core::kEvtGameOver), r.decided ? 1 : 0);
    if (r.decided) {
      const simtest::RecordedEvent& over = *events->Last(core::kEvtGameOver);
      EXPECT_EQ(over.team, r.home == r.away ? 1 : 0);
      EXPECT_EQ(over.flags & 1, r.home <= r.away ? 1 : 0);
    }
    EXPECT_EQ(network.commands.size(), 1u);
  }
}

TEST_F(Periods, AnimationTestModeNeverEndsAPeriod) {
  game::g_PlayerAnimTest = 1;
  gc().situation = 1;
  game::g_PeriodClock->Set(ToFixed(1), 0, game::kGameTimeRate);
  game::g_PeriodClock->Start();
  for (int frame = 0; frame < 300; ++frame) {
    game::g_PeriodClock->Advance();
    ASSERT_EQ(gc().CheckPeriodClock(), 1);
  }
  EXPECT_EQ(gc().situation, 1);
  EXPECT_GT(game::g_PeriodClock->GetValue(), ToFixed(199));
}

TEST_F(Periods, SkateOutDrawsTheNextPlayersWait) {
  // r = word % 3 as a signed word: 1.0, 0.5 or 0.25 s, and at once for a negative r
  // (a shift by a negative count would be undefined).
  const struct {
    std::uint32_t word;
    std::int32_t wait;
  } rows[] = {{3, 0x10000}, {4, 0x8000}, {5, 0x4000}, {0xFFFFFFFFu, 0}, {0xFFFFFFFEu, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.word);
    Destroy();
    Build(20);
    game::g_FrameTicks = 2;
    ScriptedRandom random{row.word};
    gc().StartGame();
    gc().skate_out_pending = 1;
    game::g_SkateOutClock = new GameClock(0, 0, game::kRealTimeRate);
    gc().SkateOutPlayers();
    EXPECT_EQ(random.draws(), 1);
    EXPECT_EQ(game::g_Teams[0]->on_ice_count, 1);
    EXPECT_EQ(game::g_Teams[1]->on_ice_count, 1);
    EXPECT_EQ(game::g_SkateOutClock->GetValue(), row.wait);
    EXPECT_EQ(game::g_SkateOutClock->GetState(), GameClock::kRunning);
  }
  // Once both teams have six the skate-out ends and the wait takes the cue's delay.
  Destroy();
  Build(20);
  game::g_FrameTicks = 2;
  ScriptedRandom random;
  for (int i = 0; i < 6; ++i) random.Push(0xFFFFFFFFu);
  gc().StartGame();
  gc().skate_out_pending = 1;
  gc().skate_out_delay = 12;
  gc().stoppage_clock = new GameClock(ToFixed(300), 0, game::kRealTimeRate);
  game::g_SkateOutClock = new GameClock(0, 0, game::kRealTimeRate);
  for (int frame = 0; frame < 10 && gc().skate_out_pending != 0; ++frame) {
    game::g_SkateOutClock != nullptr ? (void)game::g_SkateOutClock->Advance() : (void)0;
    gc().SkateOutPlayers();
  }
  EXPECT_EQ(gc().skate_out_pending, 0);
  EXPECT_EQ(game::g_SkateOutClock, nullptr);
  EXPECT_EQ(game::g_Teams[0]->on_ice_count, 6);
  EXPECT_EQ(game::g_Teams[1]->on_ice_count, 6);
  EXPECT_EQ(gc().stoppage_clock->GetValue(), 12 * 6553);
}

// A team serving minors skates out a forward short for each, two at most, whether the
// players come out one at a time in the skate-out or all at once at a period start's
// faceoff (the skate-out once filled all six slots, and a penalised team played its
// penalty out at full strength).
TEST_F(Manpower, SkateOutLeavesThePenalisedTeamShort) {
  const struct {
    int minors;
    int on_ice;
  } rows[] = {{0, 6}, {1, 5}, {2, 4}, {3, 4}};
  for (const bool one_at_a_time : {true, false}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(testing::Message() << (one_at_a_time ? "skate-out, " : "period start, ") << row.minors);
      Destroy();
      Build(20);
      game::g_FrameTicks = 2;
      ScriptedRandom random;
      for (int i = 0; i < 12; ++i) random.Push(0xFFFFFFFFu);
      SetPenalties(1, row.minors);
      gc().StartGame();
      if (!one_at_a_time) gc().situation = game::kSituationFaceoffPreparation;
      gc().skate_out_pending = 1;
      game::g_SkateOutClock = new GameClock(0, 0, game::kRealTimeRate);
      for (int frame = 0; frame < 12 && gc().skate_out_pending != 0; ++frame) {
        game::g_SkateOutClock != nullptr ? (void)game::g_SkateOutClock->Advance() : (void)0;
        gc().SkateOutPlayers();
      }
      EXPECT_EQ(gc().skate_out_pending, 0);
      EXPECT_EQ(game::g_Teams[0]->on_ice_count, 6);
      EXPECT_EQ(game::g_Teams[1]->on_ice_count, row.on_ice);
      for (const game::Player* p : game::g_Teams[1]->on_ice) {
        if (p != nullptr) {
          EXPECT_EQ(p->entry->state & game::TeamRosterEntry::kMinor, 0);
        }
      }
    }
  }
}

TEST_F(Manpower, UpdateManpowerTable) {
  struct Row {
    const char* name;
    std::int8_t old;
    int home_penalties, away_penalties;
    std::uint16_t situation;
    std::int32_t now;
    int event;  // 0 none
    std::uint16_t team;
    int flag;
  };
  const Row rows[] = {
      {"even stays even", 0, 0, 0, 16, 0, 0, 0, 0},
      {"side 1 gets the advantage", 0, 1, 0, 16, -1, 47, 0, 1},
      {"side 0 gets the advantage", 0, 0, 1, 16, 1, 47, 0, 0},
      {"counts are capped at 2", 0, 3, 0, 16, -2, 47, 0, 1},
      {"side 0's power play ends", 1, 0, 0, 16, 0, 48, 0, 0},
      {"side 1's power play ends at a goal", -1, 0, 0, 4, 0, 48, 1, 1},
      {"five on three stays a power play", 1, 0, 2, 16, 2, 0, 0, 0},
      {"+1 straight to -1 is a new power play", 1, 1, 0, 16, -1, 47, 0, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    events->Clear();
    gc().manpower = r.old;
    gc().situation = r.situation;
    SetPenalties(0, r.home_penalties);
    SetPenalties(1, r.away_penalties);
    gc().UpdateManpower();
    events->Deliver();
    EXPECT_EQ(gc().manpower, r.now);
    EXPECT_EQ(game::g_Teams[0]->manpower, r.now);
    EXPECT_EQ(game::g_Teams[1]->manpower, -r.now);
    ASSERT_EQ(events->events().size(), r.event != 0 ? 1u : 0u);
    if (r.event == 0) continue;
    const simtest::RecordedEvent& e = events->events()[0];
    EXPECT_EQ(e.type, r.event);
    EXPECT_EQ(e.team, r.team);
    EXPECT_EQ(e.flags & 1, r.flag);
    if (r.event == 48) {
      EXPECT_EQ(e.payload[core::PowerPlayEndedEvent::kAwayHadAdvantage], std::uint32_t(r.flag));
    }
  }
}

TEST_F(Manpower, PowerPlayTimeIsThePenalizedSidesFirstPenalty) {
  SetPenalties(0, 1);
  SetPenalties(1, 1);
  game::g_FrameTicks = 2;
  game::g_Teams[0]->penalties.StartClocks();
  for (int frame = 0; frame < 300; ++frame) game::g_Teams[0]->penalties.AnyExpired();
  const std::pair<std::int8_t, std::int32_t> rows[] = {{1, ToFixed(120)}, {-2, ToFixed(120) - 300 * 2 * 2184}, {0, 0}};
  for (const auto& [manpower, left] : rows) {
    gc().manpower = manpower;
    gc().UpdatePowerPlayTime();
    EXPECT_EQ(game::g_PowerPlayTimeLeft, left) << int{manpower};
  }
}

TEST_F(Manpower, PenaltyCallPayloadAndDelayedCalls) {
  // Nothing delayed: nothing called, the pending flag cleared.
  gc().situation = 32;
  gc().penalty_pending = 1;
  gc().CallDelayedPenalties();
  events->Deliver();
  EXPECT_EQ(events->Count(core::kEvtPenalties), 0);
  EXPECT_EQ(gc().penalty_pending, 0);
  EXPECT_EQ(game::g_PenaltyCallEvent, nullptr);

  // Side 1 has more delayed penalties: its end flag picks the faceoff side.
  game::g_Teams[0]->end_flag = 0;
  game::g_Teams[1]->end_flag = 1;
  Pend(0, 1);
  Pend(1, 1);
  Pend(1, 2);
  gc().manpower = -1;
  game::g_PeriodNumber = 2;
  game::g_ClockMinutes = 7;
  game::g_ClockSeconds = 31;
  gc().penalty_pending = 1;
  gc().CallDelayedPenalties();
  EXPECT_EQ(gc().situation, 16);
  EXPECT_EQ(gc().stoppage_end_flag, 1);
  EXPECT_EQ(gc().penalty_pending, 0);
  EXPECT_NE(game::g_PenaltyCallEvent, nullptr);
  EXPECT_EQ(game::g_Teams[1]->DelayedPenaltyCount(), 0);  // announced
  EXPECT_EQ(game::g_Teams[1]->PenaltyCount(), 2);
  events->Deliver();
  ASSERT_EQ(events->Count(core::kEvtPenalties), 1);
  const simtest::RecordedEvent& e = *events->Last(core::kEvtPenalties);
  using W = core::PenaltiesEvent;
  EXPECT_EQ(e.payload[W::kManpower], 0xFFFFFFFFu);
  EXPECT_EQ(e.payload[W::kCalledCount], 1u);  // b - a + manpower = 3 - 1 - 1
  EXPECT_EQ(e.payload[W::kPeriod], 2u);
  EXPECT_EQ(e.payload[W::kMinutes], 7u);
  EXPECT_EQ(e.payload[W::kSeconds], 31u);
  EXPECT_EQ(e.team, 4);  // a + b
  EXPECT_EQ(e.flags & 1, 1);
  EXPECT_EQ(e.value, 0);

  // A goal or a fight keeps its own situation.
  for (std::uint16_t situation : {std::uint16_t{4}, std::uint16_t{2048}}) {
    events->Clear();
    Pend(0, situation == 4 ? 3 : 4);
    gc().situation = situation;
    gc().CallDelayedPenalties();
    events->Deliver();
    EXPECT_EQ(gc().situation, situation);
    EXPECT_EQ(events->Count(core::kEvtPenalties), situation == 4 ? 1 : 0);
    if (situation == 4) {
      // Only side 0 writes a record: a equals b, so the flag names side 1.
      EXPECT_EQ(events->Last(core::kEvtPenalties)->team, 2);  // a + b
      EXPECT_EQ(events->Last(core::kEvtPenalties)->flags & 1, 1);
    }
  }
}

TEST_F(Manpower, PenaltiesAfterAFight) {
  gc().situation = 2048;
  gc().stoppage_clock = new GameClock(0, 0, game::kRealTimeRate);
  game::g_SkipGuard = 32767;
  game::g_FightTimeStamp = game::g_MatchClock->GetValue();
  game::g_FrameTicks = 2;
  for (int i = 0; i < 30; ++i) game::g_MatchClock->Advance();
  gc().CallPenaltiesAfterFight();
  EXPECT_EQ(gc().situation, 16);
  EXPECT_EQ(gc().stoppage_clock, nullptr);
  EXPECT_EQ(game::g_SkipGuard, 0);
  EXPECT_EQ(game::g_Teams[0]->change_window, 1);
  EXPECT_EQ(game::g_Teams[1]->change_window, 1);
  EXPECT_EQ(game::g_PenaltyCallEvent, nullptr);
  EXPECT_EQ(game::g_FightTimeStamp, 30 * 2 * 2184);  // the fight's duration
  events->Deliver();
  EXPECT_EQ(events->Count(core::kEvtPenalties), 1);
}

TEST_F(Manpower, AStaleCallEventIsNeverWritten) {
  // The whistle posts 49 and lets it go once the step is over; the bus recycles the
  // record. A penalty that ends later starts a power play without touching it.
  gc().situation = 512;
  Pend(0, 1);
  gc().RulePass();
  EXPECT_EQ(game::g_PenaltyCallEvent, nullptr);
  events->Deliver();
  ASSERT_EQ(events->Count(core::kEvtPenalties), 1);
  events->Clear();
  game::PostGameEvent(core::kEvtPuckOutOfPlay, 0, nullptr, 0);  // may reuse the record
  // The advantage passes to the home side.
  SetPenalties(1, 2);
  gc().UpdateManpower();
  events->Deliver();
  ASSERT_EQ(events->events().size(), 2u);
  EXPECT_EQ(events->events()[0].type, core::kEvtPuckOutOfPlay);
  EXPECT_EQ(events->events()[0].value, 0);
  EXPECT_EQ(events->events()[1].type, core::kEvtPowerPlayStarted);
}

TEST_F(Manpower, GoaliePullsOfComputerTeams) {
  struct Row {
    const char* name;
    int side;
    int period;
    std::int32_t clock;
    std::int32_t faceoff_y;
    int home, away;
    std::uint16_t kind;
    std::int8_t manpower;
    std::uint8_t state;
  };
  const Row rows[] = {
      {"side 0 trails by one late, attacking half", 0, 3, ToFixed(80), ToFixed(2200), 1, 2, 0, 0, 3},
      {"side 0 defending half", 0, 3, ToFixed(80), -ToFixed(2200), 1, 2, 0, 0, 0},
      {"side 0 centre ice is not its half", 0, 3, ToFixed(80), 0, 1, 2, 0, 0, 0},
      {"side 0 not yet late", 0, 3, ToFixed(90), ToFixed(2200), 1, 2, 0, 0, 0},
      {"side 0 second period", 0, 2, ToFixed(80), ToFixed(2200), 1, 2, 0, 0, 0},
      {"side 0 short-handed", 0, 3, ToFixed(80), ToFixed(2200), 1, 2, 0, -1, 0},
      {"side 0 two behind", 0, 3, ToFixed(80), ToFixed(2200), 0, 2, 0, 0, 0},
      {"side 0 two behind, 0x800", 0, 3, ToFixed(80), ToFixed(2200), 0, 2, 0x800, 0, 3},
      {"side 1 trails by one late, attacking half", 1, 3, ToFixed(80), -ToFixed(2200), 3, 2, 0, 0, 3},
      {"side 1 centre ice is not its half", 1, 3, ToFixed(80), 0, 3, 2, 0, 0, 0},
      {"side 1 two behind, 0x1000", 1, 3, ToFixed(80), -ToFixed(6000), 4, 2, 0x1000, 0, 3},
      {"side 1 on the power play", 1, 3, ToFixed(80), -ToFixed(2200), 3, 2, 0, 1, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    game::g_PeriodNumber = static_cast<std::int16_t>(r.period);
    game::g_PeriodClock->Set(r.clock, 0, game::kGameTimeRate);
    gc().faceoff_y = r.faceoff_y;
    game::g_Teams[0]->goals = static_cast<std::uint16_t>(r.home);
    game::g_Teams[1]->goals = static_cast<std::uint16_t>(r.away);
    setup->game_kind = r.kind;
    gc().manpower = r.manpower;
    setup->home_goalie_pulled = setup->away_goalie_pulled = 0;
    gc().DecideGoaliePulls();
    EXPECT_EQ(game::GoalieState(r.side), r.state);
  }
  // A human team keeps its own choice, except that a delayed-penalty pull ends.
  AttachHuman(0, 1, 0);
  setup->home_goalie_pulled = 3;
  game::g_PeriodNumber = 1;
  gc().DecideGoaliePulls();
  EXPECT_EQ(setup->home_goalie_pulled, 3);
  game::g_Teams[0]->delayed_pull = 1;
  gc().DecideGoaliePulls();
  EXPECT_EQ(setup->home_goalie_pulled, 0);
}

TEST_F(Manpower, ControllerSlotsFromOutsideAreBounded) {
  // Only a side of 0 or 1 and a controller that exists attach (0 is a keyboard
  // player; 19 names none).
  setup->controller_slots[0].team_side = 1;
  setup->controller_slots[0].device = 0;
  setup->controller_slots[1].team_side = 7;
  setup->controller_slots[1].device = 0;
  setup->controller_slots[2].team_side = 0;
  setup->controller_slots[2].device = 4000000000u;
  setup->controller_slots[3].team_side = 0;
  setup->controller_slots[3].device = 19;
  gc().RefreshTeamControllers();
  EXPECT_EQ(game::g_Teams[1]->controller_count, 1);
  EXPECT_EQ(game::g_Teams[1]->controllers[0]->settings_slot, 1u);
  EXPECT_EQ(game::g_Teams[0]->controller_count, 0);
}

}  // namespace
