// The simulation's goals heard by the league: a goal the game credits goes over the
// event bus to the statistics recorder, which books it on the right team and player
// lines (goals, assists, strength, plus/minus, one-timer, breakaway, empty net) and
// logs it under the scoring team's league side. Hits, penalty shots and injuries take
// the same way to the team and player lines of their own side.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "core/game_setup.h"
#include "game/action_codes.h"
#include "game/anim_library.h"
#include "game/game_controller.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/team.h"
#include "game/team_roster.h"
#include "league/evt_man_source.h"
#include "league/league.h"
#include "league/stats_recorder.h"
#include "support/sim_fixture.h"
#include "support/skater_scenario.h"

namespace {

using game::Player;
using game::Team;
using game::ToFixed;
using league::GameInjury;
using league::GoalieGameLine;
using league::GoalLogEntry;
using league::SkaterGameLine;
using league::TeamGameStats;

class SimRecorderRoundTrip : public simtest::SkaterScenario {
 protected:
  void SetUp() override {
    SkaterScenario::SetUp();
    saved_one_timer_ = game::g_LastShotOneTimer;
    game::g_LastShotOneTimer = 0;
  }
  void TearDown() override {
    recorder_.Detach();
    game::g_LastShotOneTimer = saved_one_timer_;
    SkaterScenario::TearDown();
  }

  // The game tables of this match: a line for every dressed player of both teams, the
  // recorder listening on the match's bus.
  void Listen() {
    namespace slot = league::slot;
    recorder_.Detach();
    league_ = std::make_unique<league::League>();
    league_->CreateSlot(slot::kGameHeader, 28, 1)->SetCount(1);
    league_->CreateSlot(slot::kGoalLog, 29, league::capacity::kGoalLog);
    league_->CreateSlot(slot::kGameInjuries, 37, league::capacity::kGameInjuries);
    auto* skaters = static_cast<league::SkaterGameLineTable*>(league_->CreateSlot(slot::kSkaterGameLines, 14, 64));
    auto* goalies = static_cast<league::GoalieGameLineTable*>(league_->CreateSlot(slot::kGoalieGameLines, 15, 8));
    league_->CreateSlot(slot::kTeamGameStats, 16, 2)->SetCount(2);
    league_->CreateSlot(slot::kUserGameLines, 17, 12)->SetCount(12);
    league_->Get<league::GameHeaderTable>(slot::kGameHeader)->GetRecord(0)->Set(league::GameHeader::period, 1);
    for (const Team* team : game::g_Teams) {
      for (int n = 0; n < team->roster_count; ++n) {
        const game::TeamRosterEntry* e = team->roster[n];
        if (e == nullptr) continue;
        const int id = e->PlayerId() & 0xFFF;
        if (e->IsGoalie()) {
          GoalieGameLine* g = goalies->Append();
          ASSERT_NE(g, nullptr);
          g->Set(GoalieGameLine::playerId, id);
        } else {
          SkaterGameLine* s = skaters->Append();
          ASSERT_NE(s, nullptr);
          s->Set(SkaterGameLine::playerId, id);
        }
      }
    }
    source_ = std::make_unique<league::EvtManEventSource>(*core::g_EvtMan);
    recorder_.Attach(*league_, *source_);
  }

  // Side's credit, delivered to every listener.
  void Score(int side) {
    simtest::ScriptedRandom words;
    for (int i = 0; i < 16; ++i) words.Push(0);
    game::g_Teams[side]->CreditGoal();
    events->Deliver();
  }

  // Five skaters by line position and, when asked, the goalie.
  std::vector<Player*> Line(int side, bool goalie) {
    std::vector<Player*> line;
    const std::int32_t sign = side == 0 ? 1 : -1;
    for (int slot = 0; slot < 5; ++slot) line.push_back(Skater(side, slot, 600 * slot - 1200, sign * 2000));
    if (goalie) line.push_back(Skater(side, 5, 0, -sign * 8200));
    return line;
  }

  // By match side: home (0) is the league's side 1.
  TeamGameStats& Stats(int side) {
    return *league_->Get<league::TeamGameStatsTable>(league::slot::kTeamGameStats)->GetSide(core::LeagueSide(side));
  }
  SkaterGameLine& Line(const Player* p) {
    return *league_->Get<league::SkaterGameLineTable>(league::slot::kSkaterGameLines)
                ->FindByPlayer(p->PlayerId() & 0xFFF);
  }
  GoalieGameLine& Goalie(const Player* p) {
    return *league_->Get<league::GoalieGameLineTable>(league::slot::kGoalieGameLines)
                ->FindByGoalie(p->PlayerId() & 0xFFF);
  }
  league::GoalLogTable& Log() { return *league_->Get<league::GoalLogTable>(league::slot::kGoalLog); }
  league::GameInjuryTable& Injuries() { return *league_->Get<league::GameInjuryTable>(league::slot::kGameInjuries); }

  // A skater's checking ratings, as the check resolution reads them.
  static void Rate(Player& p, std::int32_t roughness) {
    p.checking_strength = ToFixed(80);
    p.roughness = roughness;
    p.mass = ToFixed(90);
    p.speed_limit = ToFixed(40);
    p.puck_control = 70;
    p.requests = 0;
  }

  std::unique_ptr<league::League> league_;
  league::StatsRecorder recorder_{nullptr};
  std::unique_ptr<league::EvtManEventSource> source_;

 private:
  std::uint8_t saved_one_timer_ = 0;
};

// Even strength, two assists: the goal and both assists on the scorers' lines, +1 for
// the five skaters of the scoring side, -1 for the five they scored on, the goalie's
// goal against, and the log under the home team's league side.
TEST_F(SimRecorderRoundTrip, AnEvenStrengthGoalLandsOnBothLines) {
  const std::vector<Player*> home = Line(0, true);
  const std::vector<Player*> away = Line(1, true);
  Listen();
  Team& t = *game::g_Teams[0];
  t.last_touch = home[0]->roster_index;
  t.prev_touch = home[1]->roster_index;
  t.third_touch = home[2]->roster_index;
  Score(0);
  EXPECT_EQ(Stats(0).Get(TeamGameStats::goals), 1);
  EXPECT_EQ(Stats(1).Get(TeamGameStats::goals), 0);
  EXPECT_EQ(Line(home[0]).Get(SkaterGameLine::evenGoals), 1);
  EXPECT_EQ(Line(home[1]).Get(SkaterGameLine::evenAssists), 1);
  EXPECT_EQ(Line(home[2]).Get(SkaterGameLine::evenAssists), 1);
  EXPECT_EQ(Line(home[3]).Get(SkaterGameLine::evenAssists), 0);
  for (int slot = 0; slot < 5; ++slot) {
    EXPECT_EQ(Line(home[static_cast<std::size_t>(slot)]).Get(SkaterGameLine::plusMinus), 1) << slot;
    EXPECT_EQ(Line(away[static_cast<std::size_t>(slot)]).Get(SkaterGameLine::plusMinus), -1) << slot;
  }
  EXPECT_EQ(Goalie(away[5]).Get(GoalieGameLine::goalsAgainst), 1);
  ASSERT_EQ(Log().GetCount(), 1);
  EXPECT_EQ(Log().GetRecord(0)->Get(GoalLogEntry::side), core::LeagueSide(0));
  EXPECT_EQ(Log().GetRecord(0)->Get(GoalLogEntry::scorerId), home[0]->PlayerId() & 0xFFF);
  EXPECT_EQ(Log().GetRecord(0)->Get(GoalLogEntry::defendingGoalieId), away[5]->PlayerId() & 0xFFF);
}

// The strength and the kind of goal, by the situation the game credits it in: the
// away side scoring (league side 0) on a power play and short-handed, a one-timer, a
// breakaway carry and an empty net.
TEST_F(SimRecorderRoundTrip, KindsOfGoalByTheirSituation) {
  struct Row {
    const char* what;
    int home_minors, away_minors;
    bool one_timer, breakaway, home_goalie;
    TeamGameStats::Field team_field;
    SkaterGameLine::Field scorer_field;
    int plus_minus;  // the scorer's
  };
  const Row rows[] = {
      {"power play", 1, 0, false, false, true, TeamGameStats::powerPlayGoals, SkaterGameLine::powerPlayGoals, 0},
      {"short-handed", 0, 1, false, false, true, TeamGameStats::shortHandedGoals, SkaterGameLine::shortHandedGoals, 1},
      {"one-timer", 0, 0, true, false, true, TeamGameStats::oneTimerGoals, SkaterGameLine::oneTimerGoals, 1},
      {"breakaway", 0, 0, false, true, true, TeamGameStats::breakawayGoals, SkaterGameLine::breakawayGoals, 1},
      {"empty net", 0, 0, false, false, false, TeamGameStats::goals, SkaterGameLine::evenGoals, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Rebuild();
    const std::vector<Player*> home = Line(0, r.home_goalie);
    const std::vector<Player*> away = Line(1, true);
    Listen();
    game::g_Teams[0]->penalties.servingMinors = r.home_minors;
    game::g_Teams[1]->penalties.servingMinors = r.away_minors;
    gc().manpower = static_cast<std::int8_t>(r.away_minors - r.home_minors);
    game::g_LastShotOneTimer = r.one_timer ? 1 : 0;
    away[0]->scripted_code = r.breakaway ? 49 : 0;
    game::g_Teams[1]->last_touch = away[0]->roster_index;
    Score(1);
    EXPECT_EQ(Stats(1).Get(TeamGameStats::goals), 1);
    EXPECT_EQ(Stats(1).Get(r.team_field), 1);
    EXPECT_EQ(Stats(0).Get(TeamGameStats::goals), 0);
    EXPECT_EQ(Line(away[0]).Get(r.scorer_field), 1);
    EXPECT_EQ(Line(away[0]).Get(SkaterGameLine::plusMinus), r.plus_minus);
    ASSERT_EQ(Log().GetCount(), 1);
    EXPECT_EQ(Log().GetRecord(0)->Get(GoalLogEntry::side), core::LeagueSide(1));
    EXPECT_EQ(Log().GetRecord(0)->Get(GoalLogEntry::defendingGoalieId),
              r.home_goalie ? home[5]->PlayerId() & 0xFFF : 0);
    game::g_Teams[0]->penalties.servingMinors = game::g_Teams[1]->penalties.servingMinors = 0;
    gc().manpower = 0;
    game::g_LastShotOneTimer = 0;
  }
}

// A hard shoulder check (7.2 at 40 against 10, head-on): the checker's side books the
// hit, his line a hit given, the target's line a hit taken, and nobody else any.
TEST_F(SimRecorderRoundTrip, AHardCheckIsAHitGivenAndAHitTaken) {
  CheckPair pair = CheckerAndTarget(256, 300, 256, 40, 768, 10);
  Player& c = *pair.checker;
  Player& target = *pair.target;
  Rate(c, 50);
  Rate(target, 50);
  c.requests = game::kRequestCheck;
  c.move_kind = 4;
  c.current_action = game::AC_CHECK_SHOULDER_LEFT;
  c.check_target = &target;
  c.check_target_slot = target.slot;
  Listen();
  simtest::ScriptedRandom words{0, 1, 1, 0};
  c.ResolveCheck();
  events->Deliver();
  ASSERT_EQ(events->Count(core::kEvtCheck3), 1);
  EXPECT_EQ(Stats(0).Get(TeamGameStats::hits), 1);
  EXPECT_EQ(Stats(1).Get(TeamGameStats::hits), 0);
  EXPECT_EQ(Line(&c).Get(SkaterGameLine::hitsGiven), 1);
  EXPECT_EQ(Line(&c).Get(SkaterGameLine::hitsTaken), 0);
  EXPECT_EQ(Line(&target).Get(SkaterGameLine::hitsTaken), 1);
  EXPECT_EQ(Line(&target).Get(SkaterGameLine::hitsGiven), 0);
}

// A carrier stopped on a clear run at the net: his side books a penalty shot not
// (yet) scored, on the team and on his line.
TEST_F(SimRecorderRoundTrip, APenaltyShotAwardedCountsAsNotScored) {
  const std::uint8_t penalties_before = setup->penalties;
  setup->penalties = 2;
  Player* carrier = Skater(1, 1, 0, -6000, 768);
  Player* c = Skater(0, 1, 0, -6300, 256);
  Skater(0, 5, 0, -8000, 256);
  Skater(0, 2, 0, 0, 256);
  Rate(*c, 0);
  Rate(*carrier, 50);
  c->speed = ToFixed(40);
  carrier->speed = ToFixed(10);
  c->requests = game::kRequestCheck;
  c->move_kind = 4;
  c->check_target = carrier;
  PuckTo(0, -6000);
  Take(carrier);
  puck().blue_line_code = 1;
  Refresh();
  Listen();
  simtest::ScriptedRandom words{0, 0, 0, 0, 0, 0, 0, 0};
  c->ResolveCheck();
  events->Deliver();
  setup->penalties = penalties_before;
  ASSERT_EQ(events->Count(core::kEvtPenaltyShotAwarded), 1);
  EXPECT_EQ(Stats(1).Get(TeamGameStats::penaltyShotsMissed), 1);
  EXPECT_EQ(Stats(0).Get(TeamGameStats::penaltyShotsMissed), 0);
  EXPECT_EQ(Line(carrier).Get(SkaterGameLine::penaltyShotsMissed), 1);
  EXPECT_EQ(Line(c).Get(SkaterGameLine::penaltyShotsMissed), 0);
}

// An injured skater's report when he gets up: his side's injury count and one game
// injury logged under his league side with the length, unit and kind the game rolled.
TEST_F(SimRecorderRoundTrip, AnInjuryIsLoggedUnderTheInjuredPlayersSide) {
  for (int side : {0, 1}) {
    SCOPED_TRACE(side);
    Rebuild();
    Player* p = Skater(side, 1, 0, 0, 256);
    p->requests = game::kRequestKnockedDown | game::kRequestInjured | game::kRequestLeaveIce;
    p->SetAnimState(game::AC_LAY_FLAT_ON_BACK_INJURED, 0, 0, 1.0f);
    p->knock_down_timer = 1024;
    p->action_word = 70;
    Listen();
    events->Clear();
    simtest::ScriptedCoreRandom core{1, 30, 12};
    p->OnLayFlatAnim(game::kAnimStepEnded);
    events->Deliver();
    const simtest::RecordedEvent* e = events->Last(core::kEvtInjury);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Stats(side).Get(TeamGameStats::injuries), 1);
    EXPECT_EQ(Stats(1 - side).Get(TeamGameStats::injuries), 0);
    ASSERT_EQ(Injuries().GetCount(), 1);
    const GameInjury& logged = *Injuries().GetRecord(0);
    using W = core::InjuryEvent;
    EXPECT_EQ(logged.Get(GameInjury::side), core::LeagueSide(side));
    EXPECT_EQ(logged.Get(GameInjury::playerId), static_cast<int>(p->PlayerId()));
    EXPECT_EQ(logged.Get(GameInjury::length), static_cast<int>(e->payload.at(W::kLengthDays)));
    EXPECT_EQ(logged.Get(GameInjury::kind), static_cast<int>(e->payload.at(W::kKind)));
    EXPECT_EQ(logged.Get(GameInjury::injuryCode), static_cast<int>(e->payload.at(W::kInjuryCode)));
    EXPECT_GT(e->payload.at(W::kLengthDays), 0u);
  }
}

}  // namespace
