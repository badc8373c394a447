// The events of the quick simulator as the tapped sink sees them: what each decision
// hands over, in which order, and what the recorder makes of it.
#include <gtest/gtest.h>

#include "quick_sim_fixture.h"

namespace league_test {
namespace {

using Goal = core::GoalEvent;
using Shot = core::ShotAttemptEvent;

// Both sides on the ice at step 6 of period 2.
void OnTheIce(SimLeague& s) {
  s.Begin(20, false, 2, 6);
  s.simulator.second().StartShift();
  s.simulator.first().StartShift();
  // Drops whatever the set-up and the two shift starts handed over, so a test can index s.events
  // from 0 and find only what its own decision produced.
  s.events.clear();
}

TEST(QuickSimEvents, AGoalIsItsAttemptThenTheGoalThenTheScorersShot) {
  SimLeague s;
  int breakaways = 0, penaltyShots = 0, oneTimers = 0;
  // The kind of goal depends on the draws, so 400 seeds are played, each as a fresh game. The
  // three counters checked after the loop prove that every kind came up; without them the flag
  // checks could pass on plain goals alone.
  for (std::uint32_t seed = 1; seed <= 400; ++seed) {
    SCOPED_TRACE(seed);
    core::SeedRandom(seed);
    s.ResetGame();
    OnTheIce(s);
    ASSERT_TRUE(s.simulator.ScoreGoal(s.simulator.second()));
    const auto& ev = s.events;
    ASSERT_GE(ev.size(), 2u);
    // Indexed from the back, because an attempt may or may not come first: the goal is second to
    // last in both shapes.
    const TappedEvent& goal = ev[ev.size() - 2];
    const TappedEvent& shot = ev.back();
    ASSERT_EQ(goal.type, core::kEvtGoal);
    ASSERT_EQ(shot.type, core::kEvtSlapShot);
    const int flags = goal.Get<Goal>(Goal::kFlags);
    EXPECT_EQ(goal.Get<Goal>(Goal::kPeriod), 2);
    EXPECT_EQ(goal.Get<Goal>(Goal::kMinute), 6);
    EXPECT_EQ(goal.Get<Goal>(Goal::kSecond), 0);
    EXPECT_EQ(goal.Get<Goal>(Goal::kScorerHomeFlag), 1);
    EXPECT_EQ(shot.Get<Shot>(Shot::kShooterId), goal.Get<Goal>(Goal::kScorerId));
    EXPECT_EQ(shot.Get<Shot>(Shot::kOnTarget), 1);
    EXPECT_EQ(shot.Get<Shot>(Shot::kOneTimer), (flags & Goal::kFlagOneTimer) ? 1 : 0);
    // The attempt that the recorder turns into a breakaway or penalty-shot goal.
    const int before = ev.size() == 3 ? ev[0].type : 0;
    // The two flags exclude each other: with both set, the checks below would want ev[0] to be of
    // two types at once.
    EXPECT_EQ(ev.size(), (flags & (Goal::kFlagBreakaway | Goal::kFlagPenaltyShot)) ? 3u : 2u);
    if (flags & Goal::kFlagBreakaway) {
      EXPECT_EQ(before, core::kEvtBreakaway);
    }
    if (flags & Goal::kFlagPenaltyShot) {
      EXPECT_EQ(before, core::kEvtPenaltyShotAwarded);
    }
    breakaways += (flags & Goal::kFlagBreakaway) != 0;
    penaltyShots += (flags & Goal::kFlagPenaltyShot) != 0;
    oneTimers += (flags & Goal::kFlagOneTimer) != 0;
    // The home team's goals and shots: the recorder credits side 1.
    EXPECT_EQ(s.Stats(1).Get(TeamGameStats::goals), 1);
    EXPECT_EQ(s.Stats(1).Shots(), 1);
    EXPECT_EQ(s.Stats(0).Get(TeamGameStats::goals), 0);
    // The attempt in front of the goal must not stay on the books as a miss once the goal has
    // followed it.
    EXPECT_EQ(s.Stats(1).Get(TeamGameStats::breakawaysMissed), 0);
    EXPECT_EQ(s.Stats(1).Get(TeamGameStats::penaltyShotsMissed), 0);
  }
  EXPECT_GT(breakaways, 0);
  EXPECT_GT(penaltyShots, 0);
  EXPECT_GT(oneTimers, 0);
}

TEST(QuickSimEvents, AShotOnTheFrameNeverGivesThePuckAway) {
  SimLeague s;
  core::SeedRandom(3);
  for (int k = 0; k < 20; ++k) s.Skater(SimLeague::kAway, k).Set(SkaterRecord::D3, 50);
  // Summed over all rounds, so that the last check shows the frame was really hit. A single round
  // may have no such shot.
  int frame = 0;
  // Each round starts with empty lines and events, so the sums below compare the 60 shots of that
  // round only.
  for (int round = 0; round < 40; ++round) {
    s.ResetGame();
    OnTheIce(s);
    for (int k = 0; k < 60; ++k) s.simulator.first().MakeShot();
    using X = core::ShotEndedEvent;
    for (const TappedEvent* e : s.OfType(core::kEvtShotEnded)) {
      if (e->Get<X>(X::kHitFrame)) {
        ++frame;
        EXPECT_EQ(e->Get<X>(X::kOtherSideGained), 0);
      }
    }
    // Every save is a shot on goal of the shooting (away) team and of its shooter.
    const int saves = static_cast<int>(s.OfType(core::kEvtSave).size());
    // Only the away side shoots, so the lines of both clubs can be added without looking up a
    // side: the home skaters contribute 0.
    int skaterShots = 0;
    for (const SkaterGameLine& l : *s.league().Get<SkaterGameLineTable>(slot::kSkaterGameLines))
      skaterShots += l.Get(SkaterGameLine::shots);
    EXPECT_EQ(s.Stats(0).Shots(), saves);
    EXPECT_EQ(skaterShots, saves);
  }
  EXPECT_GT(frame, 0);
}

TEST(QuickSimEvents, AFightGivesEachFighterAMajorAndKeepsBothOutForFiveSteps) {
  SimLeague s;
  core::SeedRandom(5);
  // Set before OnTheIce, whose Begin hands the options to the simulator. With penalties at 0 the
  // majors are still expected: the option does not cover those of a fight.
  s.setup.penalties = 0;
  for (int team : {SimLeague::kAway, SimLeague::kHome})
    for (int k = 0; k < 20; ++k) s.Skater(team, k).Set(SkaterRecord::F2, 1);
  OnTheIce(s);
  s.simulator.PostFight();
  ASSERT_EQ(s.events.size(), 2u);
  ASSERT_EQ(s.events[0].type, core::kEvtFightEnd);
  ASSERT_EQ(s.events[1].type, core::kEvtPenalties);
  using F = core::FightEndEvent;
  using P = core::PenaltiesEvent;
  const int awayFighter = s.events[0].Get<F>(F::kFirstId);
  const int homeFighter = s.events[0].Get<F>(F::kSecondId);
  // The fixture's ids run in blocks of 40 for each team, so the division yields the team: 12 / 40
  // is 0 (away), 45 / 40 is 1 (home).
  EXPECT_EQ(awayFighter / 40, 0) << "the first fighter is the away team's";
  EXPECT_EQ(homeFighter / 40, 1);
  EXPECT_EQ(s.Stats(0).Get(TeamGameStats::majorPenalties), 1);
  EXPECT_EQ(s.Stats(1).Get(TeamGameStats::majorPenalties), 1);
  // The player ids are 16-bit values inside the two penalty lists, which TappedEvent::Get cannot
  // reach since it reads whole words. Hence the view and byte offsets: list 0 is the away team's,
  // list 1 the home team's.
  const auto view = core::EventPayloadView<P>::From(s.events[1].payload.data(), s.events[1].payload.size());
  EXPECT_EQ(view->U16At(P::kListBytes[0] + P::kPlayerId), awayFighter);
  EXPECT_EQ(view->U16At(P::kListBytes[1] + P::kPlayerId), homeFighter);

  TeamSimulator& a = s.simulator.first();
  TeamSimulator& b = s.simulator.second();
  const int ia = a.FindRosterIndex(awayFighter, false), ib = b.FindRosterIndex(homeFighter, false);
  // Closes the shifts that OnTheIce opened before whole steps are simulated, the second side first
  // as there.
  b.EndShift();
  a.EndShift();
  for (int step = 1; step <= 6; ++step) {
    // Moves the clock to steps 7 to 12 of the period. BeginForTest is called directly because the
    // fixture's Begin would also run Setup on both sides again.
    s.simulator.BeginForTest(s.setup, 20, false, 2, 6 + step);
    s.simulator.SimulateStep();
    SCOPED_TRACE(step);
    // One major on each side cancels out, so neither team gains a skater while the fighters sit.
    EXPECT_EQ(a.manpower, 0);
    // The fighters miss steps 1 to 5 and are available again at step 6, which is why the loop runs
    // one step past the penalty.
    const bool out = step <= 5;
    EXPECT_EQ(a.roster[static_cast<std::size_t>(ia)].status == kSimAvailable, !out);
    EXPECT_EQ(b.roster[static_cast<std::size_t>(ib)].status == kSimAvailable, !out);
    EXPECT_EQ(b.fightRating == 0, out) << "no second fight while a fighter sits out";
  }
}

TEST(QuickSimEvents, ATeamWithTwoInTheBoxGetsAnEmptyPenalty) {
  SimLeague s;
  core::SeedRandom(9);
  for (int k = 0; k < 20; ++k) s.Skater(SimLeague::kAway, k).Set(SkaterRecord::D1, 50);
  OnTheIce(s);
  TeamSimulator& t = s.simulator.first();
  s.simulator.PostPenalty(t);
  s.simulator.PostPenalty(t);
  EXPECT_EQ(s.Stats(0).Get(TeamGameStats::minorPenalties), 2);
  // With two players already serving, the third call still hands over its event, but both lists in
  // it are empty and the recorder's minors stay at 2.
  s.simulator.PostPenalty(t);
  ASSERT_EQ(s.events.size(), 3u);
  using P = core::PenaltiesEvent;
  const auto last = core::EventPayloadView<P>::From(s.events[2].payload.data(), s.events[2].payload.size());
  EXPECT_EQ(last->Get(P::kAwayCountWord), 0);
  EXPECT_EQ(last->Get(P::kHomeCountWord), 0);
  EXPECT_EQ(s.Stats(0).Get(TeamGameStats::minorPenalties), 2);
  EXPECT_EQ(s.Stats(1).Get(TeamGameStats::minorPenalties), 0);
}

TEST(QuickSimEvents, AnInjuryIsFollowedByTheOtherTeamsCheckOnTheInjuredPlayer) {
  SimLeague s;
  for (std::uint32_t seed = 1; seed <= 30; ++seed) {
    core::SeedRandom(seed);
    s.ResetGame();
    OnTheIce(s);
    s.Skater(SimLeague::kAway, 0).Set(SkaterRecord::D1, 60);  // somebody able to check
    s.simulator.PostInjury(s.simulator.second());
    ASSERT_EQ(s.events.size(), 2u);
    using I = core::InjuryEvent;
    using C = core::CheckEvent;
    ASSERT_EQ(s.events[0].type, core::kEvtInjury);
    ASSERT_EQ(s.events[1].type, core::kEvtCheck3);
    const int injured = s.events[0].Get<I>(I::kPlayerId);
    EXPECT_EQ(s.events[0].Get<I>(I::kHomeFlag), 1);
    EXPECT_EQ(s.events[1].Get<C>(C::kCheckedId), injured);
    EXPECT_EQ(s.events[1].Get<C>(C::kCheckerHomeFlag), 0);
    const TeamSimulator& t = s.simulator.second();
    // The same simulator serves all 30 seeds, so a count of 1 each time also shows that the set-up
    // drops the injury of the seed before.
    EXPECT_EQ(t.injuredCount, 1);
    EXPECT_TRUE(t.roster[static_cast<std::size_t>(t.FindRosterIndex(injured, false))].status & kSimInjured);
    const int kind = s.events[0].Get<I>(I::kKind), days = s.events[0].Get<I>(I::kLengthDays);
    EXPECT_TRUE((kind == 3 && days == 1) || (kind == 1 && days >= 0 && days <= 20));
  }
}

TEST(QuickSimEvents, TwoSkatersOnTheIceGiveAtMostOneAssistNeverTheScorer) {
  SimLeague s(RosterShape{}, {{SimLeague::kHome, RosterShape{2, 2, 0}}});
  int assists = 0;
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    core::SeedRandom(seed);
    s.ResetGame();
    OnTheIce(s);
    ASSERT_TRUE(s.simulator.ScoreGoal(s.simulator.second()));
    // OfType returns pointers into s.events, so this reference holds only until the next event or
    // reset. If there were no goal, at(0) would throw.
    const TappedEvent& goal = *s.OfType(core::kEvtGoal).at(0);
    EXPECT_EQ(goal.Get<Goal>(Goal::kAssist2Credited), 0);
    if (goal.Get<Goal>(Goal::kAssist1Credited)) {
      ++assists;
      EXPECT_NE(goal.Get<Goal>(Goal::kAssist1Id), goal.Get<Goal>(Goal::kScorerId));
    }
  }
  // About 190 of the 200 goals want an assist, so 100 leaves a wide margin.
  EXPECT_GT(assists, 100);  // 95 % of goals want one
}

}  // namespace
}  // namespace league_test
