// One side of the quick simulator: line array, units, roles, substitutes, the penalty
// box, the goalie change, the weighted draw and the line-up limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "league/league_log.h"
#include "quick_sim_fixture.h"

namespace league_test {
namespace {

// |count - n p| within 4.5 standard deviations of a binomial count.
void ExpectBinomial(int count, int n, double p, const char* what) {
  // With n 10000 and p 0.45 the deviation is sqrt(2475), about 49.7, so a count may lie up to 223
  // away from 4500. At p 0.05 it is 21.8 and the margin shrinks to 98.
  const double sd = std::sqrt(n * p * (1 - p));
  EXPECT_LE(std::abs(count - n * p), 4.5 * sd) << what << ": " << count << " of " << n << ", expected p " << p;
}

// The player ids sent on in each step, from the shift-start events.
std::vector<std::set<int>> ShiftsByStep(const SimLeague& s) {
  std::vector<std::set<int>> steps;
  // No key built from a period and a minute is -1, so the first start opens a set before
  // steps.back() is used.
  int last = -1;
  for (const TappedEvent* e : s.OfType(core::kEvtShiftChange)) {
    using E = core::ShiftChangeEvent;
    if (e->Get<E>(E::kKind) != 0) continue;
    // Period 1, minute 5 gives 1005. Only a change of key opens a new set, so the events must
    // arrive grouped by step and neighbouring steps must start in different minutes. Both sides'
    // players land in the same set.
    const int key = e->Get<E>(E::kPeriod) * 1000 + e->Get<E>(E::kMinute);
    if (key != last) steps.emplace_back();
    last = key;
    steps.back().insert(e->Get<E>(E::kPlayerId));
  }
  return steps;
}

TEST(QuickSimTeam, TheLineArrayHoldsEachPlaceOfThePlacesTable) {
  std::set<int> places(kSimPlaces.begin(), kSimPlaces.end());
  // 45 distinct values with 1 as the smallest and 45 as the largest can only be 1 to 45 without a
  // gap.
  ASSERT_EQ(places.size(), 45u);
  EXPECT_EQ(*places.begin(), 1);
  EXPECT_EQ(*places.rbegin(), 45);

  SimLeague s;
  s.setup.line_change = 1;
  s.Begin();
  const TeamSimulator& t = s.simulator.second();
  for (int k = 0; k < TeamSimulator::kPlaceCount; ++k) {
    // lines is indexed by position in the places table, not by place number, so k is used for the
    // array and place for the league's line slots.
    const int place = kSimPlaces[static_cast<std::size_t>(k)];
    SCOPED_TRACE("place " + std::to_string(place));
    const LineSlot* slot = s.league().FindLineSlot(SimLeague::kHome, place);
    if (!slot) {
      EXPECT_EQ(t.lines[static_cast<std::size_t>(k)], kNoPlace);
      continue;
    }
    // A missing place would be used as a roster index on the next line, hence the ASSERT.
    ASSERT_NE(t.lines[static_cast<std::size_t>(k)], kNoPlace);
    const SimRosterEntry& e = t.roster[t.lines[static_cast<std::size_t>(k)]];
    EXPECT_EQ(e.PlayerId(), slot->Get(LineSlot::playerId));
    EXPECT_EQ(e.IsGoalie(), place == 6 || place >= 43);
  }
  EXPECT_EQ(t.rosterCount, 23);  // 20 skaters and 3 goalies
}

TEST(QuickSimTeam, WithoutLineChangesEveryEvenStepPlaysTheOneLineUnitAndItsGoalie) {
  SimLeague s;
  core::SeedRandom(11);
  s.setup.line_change = 0;
  // A player in the box would be missing from a step's set, and the comparison below is exact, so
  // penalties and fighting are both set to 0.
  s.setup.penalties = 0;
  s.setup.fighting = 0;
  s.Begin();
  std::set<int> unit;
  for (int place : {1, 2, 3, 4, 5, 6})
    unit.insert(s.league().FindLineSlot(SimLeague::kAway, place)->Get(LineSlot::playerId));
  for (int place : {1, 2, 3, 4, 5, 6})
    unit.insert(s.league().FindLineSlot(SimLeague::kHome, place)->Get(LineSlot::playerId));
  for (int step = 0; step < 20; ++step) {
    s.simulator.BeginForTest(s.setup, 20, false, 1, step);
    s.simulator.SimulateStep();
  }
  const auto steps = ShiftsByStep(s);
  // Without this count an empty event list would pass the loop below.
  ASSERT_EQ(steps.size(), 20u);
  for (const std::set<int>& on : steps) EXPECT_EQ(on, unit);
}

TEST(QuickSimTeam, InjuredSkatersAreMarkedAndNeverGoOn) {
  SimLeague s;
  const int injured = SyntheticLeague::SkaterId(SimLeague::kAway, 1);  // the centre of place 2
  // The injury is entered before Begin, because the roster built there already carries the mark.
  s.league().Get<SeasonInjuryTable>(slot::kSeasonInjuries)->AppendZeroed()->Set(SeasonInjury::playerId, injured);
  core::SeedRandom(12);
  s.setup.line_change = 1;
  s.Begin();
  const TeamSimulator& t = s.simulator.first();
  EXPECT_EQ(t.injuredCount, 1);
  const int i = t.FindRosterIndex(injured, false);
  ASSERT_GE(i, 0);
  // He keeps the available bit beside the injured one, so a choice that tests only kSimAvailable
  // would still send him on.
  EXPECT_EQ(t.roster[static_cast<std::size_t>(i)].status, kSimAvailable | kSimInjured);
  for (int step = 0; step < 20; ++step) {
    s.simulator.BeginForTest(s.setup, 20, true, 1, step);
    s.simulator.SimulateStep();
  }
  for (const std::set<int>& on : ShiftsByStep(s)) EXPECT_EQ(on.count(injured), 0u);
}

// Plays one step of a side by hand: box update, shift start, what the test does, shift end.
template <class F>
void HandStep(TeamSimulator& t, F during) {
  // The box is updated first so that a penalty given in the last step already changes this shift's
  // roles, and a player whose time is up is back on the ice in the same step.
  t.UpdateBox();
  t.StartShift();
  during();
  t.EndShift();
}

TEST(QuickSimTeam, RolesFollowTheBoxAndAMinorKeepsItsPlayerOutForTwoSteps) {
  SimLeague s;
  s.Begin();
  TeamSimulator& t = s.simulator.first();
  int penalised = -1;
  HandStep(t, [&] {
    EXPECT_EQ(t.roles, (std::array<std::uint32_t, 6>{0, 1, 2, 3, 4, 5}));
    penalised = t.onIce[0];
    t.SendToBox(penalised, false);
  });
  // He is sent off in step 0, misses steps 1 and 2 and is back at position 0 in step 3. With one
  // man out, position 0 goes unfilled, the other two forwards take roles 7 and 8, and positions 3
  // to 5 keep theirs.
  for (int step = 1; step <= 2; ++step)
    HandStep(t, [&] {
      SCOPED_TRACE(step);
      EXPECT_EQ(t.boxCount, 1);
      EXPECT_EQ(t.roles, (std::array<std::uint32_t, 6>{kRoleUnfilled, 7, 8, 3, 4, 5}));
      EXPECT_EQ(t.onIce[0], kNoPlayer);
      EXPECT_EQ(std::count(t.onIce.begin(), t.onIce.end(), penalised), 0);
    });
  HandStep(t, [&] {
    EXPECT_EQ(t.boxCount, 0);
    EXPECT_EQ(t.onIce[0], penalised);
  });

  // Two minors: one forward position left, role 9.
  HandStep(t, [&] {
    t.SendToBox(t.onIce[0], false);
    t.SendToBox(t.onIce[1], false);
  });
  HandStep(t, [&] {
    EXPECT_EQ(t.boxCount, 2);
    EXPECT_EQ(t.roles, (std::array<std::uint32_t, 6>{kRoleUnfilled, kRoleUnfilled, 9, 3, 4, 5}));
    EXPECT_EQ(t.onIce[0], kNoPlayer);
    EXPECT_EQ(t.onIce[1], kNoPlayer);
    EXPECT_NE(t.onIce[2], kNoPlayer);
  });
}

TEST(QuickSimTeam, AGoalieChangesOnlyWhenFarBehindAndOnlyOnce) {
  struct Case {
    int deficit;
    int changes;  // of the 32 values of Random AND 31
  };
  for (const Case c : {Case{5, 15}, Case{3, 9}, Case{2, 0}}) {
    SCOPED_TRACE(c.deficit);
    SimLeague s;
    s.Begin();
    TeamSimulator& t = s.simulator.first();
    // Only the other side's goals are set, so the first side trails by exactly this number.
    s.Stats(1).Set(TeamGameStats::goals, c.deficit);
    const std::uint8_t starter = t.AtPlace(43), backup = t.AtPlace(44);
    int changes = 0;
    // Each value of the low five bits is scripted once, which makes the count exact: 15 of 32 is a
    // 47 % chance at five goals behind, 9 of 32 is 28 % at three.
    for (std::uint32_t v = 0; v < 32; ++v) {
      // A change made for one value would block or reverse the next, so the flag and both places
      // are put back before each draw.
      t.goalieChanged = 0;
      t.AtPlace(43) = starter;
      t.AtPlace(44) = backup;
      ScriptNextRandomLow5(v);
      t.MaybeChangeGoalie(7);
      if (t.AtPlace(43) == backup) {
        ++changes;
        EXPECT_EQ(t.AtPlace(44), starter);
        EXPECT_EQ(t.goalieChangeStep, 7);
        // Never a second time, whatever the draw.
        for (std::uint32_t w = 0; w < 32; ++w) {
          ScriptNextRandomLow5(w);
          t.MaybeChangeGoalie(8);
        }
        EXPECT_EQ(t.AtPlace(43), backup);
      }
    }
    EXPECT_EQ(changes, c.changes);
  }
}

TEST(QuickSimTeam, UnitChoiceAndStartingGoalieFollowTheirOdds) {
  SimLeague s;
  // Places 43 and 44: the starter and the backup.
  s.Goalie(SimLeague::kHome, 1).Set(GoalieRecord::G1, 80);
  s.Goalie(SimLeague::kHome, 2).Set(GoalieRecord::G1, 40);
  const int teams[2] = {SimLeague::kAway, SimLeague::kHome};
  s.synthetic.SetHeader(0, 82, teams);
  s.setup.line_change = 1;
  s.Begin();
  TeamSimulator& t = s.simulator.second();
  constexpr int n = 10000;
  std::array<int, 4> lines{};
  std::array<int, 3> pairs{};
  int kill1 = 0, power1 = 0, backupStarts = 0;
  for (std::uint32_t seed = 1; seed <= n; ++seed) {
    core::SeedRandom(seed);
    // manpower decides which choice is made: 0 picks a forward line and a defence pair, -1 a
    // penalty-kill unit and 2 a power-play unit.
    t.manpower = 0;
    t.ChooseUnits();
    ++lines[static_cast<std::size_t>(t.forwardLine)];
    ++pairs[static_cast<std::size_t>(t.defencePair)];
    EXPECT_EQ(t.situation, 8 + t.defencePair);
    t.manpower = -1;
    t.ChooseUnits();
    kill1 += t.penaltyKillUnit == 0;
    t.manpower = 2;
    t.ChooseUnits();
    power1 += t.powerPlayUnit == 0;
    // The seed is set again so that the goalie draw in Setup starts from a known state whatever
    // ChooseUnits used up.
    core::SeedRandom(seed);
    t.Setup(s.synthetic.Team(SimLeague::kHome), SimLeague::kHome);
    // A backup start is expected in 0.59 x 40 / 120 = 19.7 % of the rounds, about 1967 of 10000,
    // give or take 179.
    backupStarts += t.roster[t.AtPlace(43)].PlayerId() == SyntheticLeague::GoalieId(SimLeague::kHome, 2);
  }
  ExpectBinomial(lines[0], n, 0.45, "line 1");
  ExpectBinomial(lines[1], n, 0.35, "line 2");
  ExpectBinomial(lines[2], n, 0.15, "line 3");
  ExpectBinomial(lines[3], n, 0.05, "line 4");
  ExpectBinomial(pairs[0], n, 0.45, "pair 1");
  ExpectBinomial(pairs[1], n, 0.35, "pair 2");
  ExpectBinomial(pairs[2], n, 0.20, "pair 3");
  ExpectBinomial(kill1, n, 0.60, "penalty-kill unit 1");
  ExpectBinomial(power1, n, 0.60, "power-play unit 1");
  // 59 % of games draw the starter, by shown rating: 40 of 120 for the backup.
  ExpectBinomial(backupStarts, n, 0.59 * 40.0 / 120.0, "backup starts");
}

TEST(QuickSimTeam, ALineUpLargerThanTheRosterKeepsItsGoaliesAndIsLoggedOnce) {
  SimLeague s(RosterShape{}, {{SimLeague::kHome, RosterShape{30, 2, 0}}});
  std::vector<std::string> log;
  const LogSink previous = SetLogSink([&](std::string_view line) { log.emplace_back(line); });
  s.Begin();
  s.Begin();
  // The sink holds a reference to log, so the old one is put back before log goes out of scope.
  SetLogSink(previous);
  const TeamSimulator& t = s.simulator.second();
  EXPECT_EQ(t.rosterCount, TeamSimulator::kRosterSize);
  // Thirty skaters and two goalies do not fit; finding both goalies shows that the places lost are
  // skaters'.
  EXPECT_GE(t.FindRosterIndex(SyntheticLeague::GoalieId(SimLeague::kHome, 0), true), 0);
  EXPECT_GE(t.FindRosterIndex(SyntheticLeague::GoalieId(SimLeague::kHome, 1), true), 0);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("team 1 dresses 32"), std::string::npos) << log[0];
}

TEST(QuickSimTeam, WithoutAnAvailableSkaterAPositionStaysEmpty) {
  SimLeague s(RosterShape{}, {{SimLeague::kAway, RosterShape{3, 2, 0}}});
  s.Begin();
  TeamSimulator& t = s.simulator.first();
  HandStep(t, [&] {
    std::vector<int> on;
    for (int i : t.onIce)
      if (i != kNoPlayer) on.push_back(i);
    std::sort(on.begin(), on.end());
    EXPECT_EQ(std::adjacent_find(on.begin(), on.end()), on.end()) << "a player in two positions";
    EXPECT_EQ(on.size(), 4u);  // three skaters and the goalie
    EXPECT_NE(t.GoalieOnIce(), nullptr);
  });
  // One shift start and one shift end per player on the ice.
  EXPECT_EQ(s.OfType(core::kEvtShiftChange).size(), 8u);
}

TEST(QuickSimTeam, TheWeightedDrawGivesNoneWithoutAPositiveWeight) {
  struct Case {
    const char* name;
    SimWeight weight;
    void (*adjust)(SkaterRecord&);
  };
  const Case cases[] = {
      // Zeroed ratings: 3 D1 + R4 - 120 = -80, R2 = 40.
      {"checker", &CheckerWeight, [](SkaterRecord&) {}},
      {"breakaway", &BreakawayWeight, [](SkaterRecord&) {}},
      // D1 + D2 + D4 below 50 with the featured flag.
      {"penalty", &PenaltyWeight, [](SkaterRecord& r) { r.Set(SkaterRecord::F3, 1); }},
      // A resistance above 100.
      {"injury", &InjuryWeight, [](SkaterRecord& r) { r.Set(SkaterRecord::value25, 120); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimLeague s;
    for (int k = 0; k < 20; ++k) c.adjust(s.Skater(SimLeague::kAway, k));
    s.Begin();
    TeamSimulator& t = s.simulator.first();
    t.StartShift();
    EXPECT_EQ(PickWeightedPlayer(t, c.weight), kNoPlayer);
    // One skater with a positive weight is always the one drawn.
    SkaterRecord& only = *t.roster[static_cast<std::size_t>(t.onIce[3])].skater;
    // The weights read the record through the roster pointer, so these changes count at once.
    // Together they undo all four cases: D1 and R2 are raised for the first two, D1 at 60 and a
    // cleared F3 serve the penalty draw, and value25 at 50 is below the limit of 100.
    only.Set(SkaterRecord::D1, 60);
    only.Set(SkaterRecord::R2, 90);
    only.Set(SkaterRecord::F3, 0);
    only.Set(SkaterRecord::value25, 50);
    for (int k = 0; k < 50; ++k) EXPECT_EQ(PickWeightedPlayer(t, c.weight), t.onIce[3]);
  }
  // A check without a checker is not built.
  SimLeague s;
  s.Begin();
  s.simulator.first().StartShift();
  s.simulator.second().StartShift();
  // The two StartShift calls have posted shift events, which must go before the check for an empty
  // list.
  s.events.clear();
  s.simulator.first().MakeCheck(0);
  EXPECT_TRUE(s.events.empty());
}

}  // namespace
}  // namespace league_test
