// The quick simulator on the default league: thousands of exhibitions and a whole
// season, every game checked for consistent tables and the totals held to the game's
// expected rates. The bands are wide; a failure points to a fault, not to bad luck.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "league/league_manager.h"
#include "quick_sim_fixture.h"
#include "test_support.h"

namespace league_test {
namespace {

// Raw sums over any number of games. Rates are worked out only when printing or checking, so long
// and short games weigh by what happened in them.
struct Totals {
  int games = 0, steps = 0, goals = 0, assists = 0, oneTimerGoals = 0, faceoffs = 0;
  int shots = 0, shotsOnTarget = 0;  // shot events that do not follow a goal
  int penalties = 0;                 // minors
  int fights = 0, ties = 0, maxPeriods = 0;
  int shotsOnGoal = 0, saves = 0;
  int plusMinusMoves = 0;  // the sum over skater lines of |plus/minus|
  // Divides by games, steps, goals, shots and shots on goal, so it is meant for totals in which
  // each of these has occurred. Shots on goal cover both sides, hence 2 * games for the figure per
  // team.
  void Print(const char* what) const {
    std::printf(
        "[quick sim] %s: %d games, %d steps, goals/game %.3f, assists/goal %.3f, one-timer share %.3f, "
        "face-offs/step %.3f, on target %.3f, minors/game %.3f, fights %d, ties %d, shots/team-game %.2f, "
        "save %% %.3f, longest game %d periods, |+/-| per goal %.2f\n",
        what, games, steps, double(goals) / games, double(assists) / goals, double(oneTimerGoals) / goals,
        double(faceoffs) / steps, double(shotsOnTarget) / shots, double(penalties) / games, fights, ties,
        double(shotsOnGoal) / (2 * games), double(saves) / shotsOnGoal, maxPeriods,
        double(plusMinusMoves) / goals);
  }
};

class QuickSimStats : public ::testing::Test {
 protected:
  // The fixed seed source goes in before NewLeague, so that any seed taken while the league is
  // built comes from it and runs repeat. The clubs are then gathered from the league with id 0; a
  // team that belongs to no league is passed over.
  QuickSimStats() {
    manager.SetSeedSource(featured);
    manager.NewLeague();
    manager.busy = true;
    simulator.SetSeedSource(seeds);
    simulator.SetEventSink(&QuickSimStats::Deliver, this);
    for (const TeamRecord& t : *manager.league().Get<TeamTable>(slot::kTeams)) {
      const LeagueDef* d = manager.league().GetTeamLeague(t.Get(TeamRecord::teamId));
      if (d && d->Get(LeagueDef::id) == 0) clubs.push_back(t.Get(TeamRecord::teamId));
    }
  }

  // Stands between simulator and recorder. The view only points at the payload, so the bytes are
  // copied for CheckGame; a null payload becomes an empty vector. The event must then go on to the
  // recorder, or the tables that CheckGame compares would stay empty, and the recorder's answer
  // goes back to the simulator.
  static int Deliver(void* context, const EventView& e) {
    auto* self = static_cast<QuickSimStats*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(e.payload);
    self->events.push_back({e.type, std::vector<std::uint8_t>(bytes, bytes ? bytes + e.payloadSize : bytes)});
    return self->recorder.OnGameEvent(e);
  }

  // The checks of every game; adds the game to the totals.
  void CheckGame(Totals& totals, bool mayEndLevel) {
    League& l = manager.league();
    const int goals[2] = {l.Get<TeamGameStatsTable>(slot::kTeamGameStats)->GetSide(0)->Get(TeamGameStats::goals),
                          l.Get<TeamGameStatsTable>(slot::kTeamGameStats)->GetSide(1)->Get(TeamGameStats::goals)};
    // A step is known by its period and minute. The set counts it once however many shift changes
    // of kind 0 are reported in it.
    std::set<std::pair<int, int>> steps;
    bool afterGoal = false;
    // Starts at 1 because the first period brings no period-start event: a game with overtime has
    // three such events and counts 4.
    int periods = 1;
    // A goal's breakaway or penalty shot comes with its attempt just before it and a
    // one-timer with its shot just after, so the recorder never takes back an attempt
    // it has not counted.
    for (std::size_t i = 0; i < events.size(); ++i) {
      if (events[i].type != core::kEvtGoal) continue;
      const int flags = events[i].Get<core::GoalEvent>(core::GoalEvent::kFlags);
      if (flags & core::GoalEvent::kFlagBreakaway) {
        EXPECT_TRUE(i > 0 && events[i - 1].type == core::kEvtBreakaway);
      }
      if (flags & core::GoalEvent::kFlagPenaltyShot) {
        EXPECT_TRUE(i > 0 && events[i - 1].type == core::kEvtPenaltyShotAwarded);
      }
      // Guards the reads of events[i + 1] below. A failed ASSERT leaves only CheckGame, so the
      // callers look at HasFailure before they play on.
      ASSERT_LT(i + 1, events.size());
      EXPECT_EQ(events[i + 1].type, core::kEvtSlapShot);
      EXPECT_EQ(events[i + 1].Get<core::ShotAttemptEvent>(core::ShotAttemptEvent::kOneTimer),
                (flags & core::GoalEvent::kFlagOneTimer) ? 1 : 0);
    }
    for (const TappedEvent& e : events) {
      using Sh = core::ShiftChangeEvent;
      using G = core::GoalEvent;
      using S = core::ShotAttemptEvent;
      switch (e.type) {
        case core::kEvtShiftChange:
          if (e.Get<Sh>(Sh::kKind) == 0) steps.insert({e.Get<Sh>(Sh::kPeriod), e.Get<Sh>(Sh::kMinute)});
          break;
        case core::kEvtGoal:
          ++totals.goals;
          totals.assists += e.Get<G>(G::kAssist1Credited) + e.Get<G>(G::kAssist2Credited);
          totals.oneTimerGoals += (e.Get<G>(G::kFlags) & G::kFlagOneTimer) != 0;
          break;
        case core::kEvtSlapShot:
          // The shot right behind a goal is the scorer's own and is on target by definition;
          // counting it would push up the on-target rate of the ordinary shots.
          if (!afterGoal) {
            ++totals.shots;
            totals.shotsOnTarget += e.Get<S>(S::kOnTarget);
          }
          break;
        case core::kEvtFaceoff:
          ++totals.faceoffs;
          break;
        case core::kEvtFightEnd:
          ++totals.fights;
          break;
        case core::kEvtPeriodStart:
          ++periods;
          break;
        default:
          break;
      }
      // Set after the switch, so that a shot sees the event before it. In the order goal, shot,
      // shot the first shot is skipped and the second counted.
      afterGoal = e.type == core::kEvtGoal;
    }
    totals.steps += static_cast<int>(steps.size());
    totals.maxPeriods = std::max(totals.maxPeriods, periods);
    ++totals.games;
    if (goals[0] == goals[1]) {
      ++totals.ties;
      EXPECT_TRUE(mayEndLevel) << "a game that must be decided ended level";
      EXPECT_EQ(periods, 4) << "a level game plays its overtime";
    }
    // Only games that may end level are limited to one overtime; the others go on until somebody
    // scores, so their length is just recorded.
    if (mayEndLevel) {
      EXPECT_LE(periods, 4);
    }

    // Per side: shots on goal, goals and goalie minutes against the players' lines.
    int skaterShots[2] = {}, skaterGoals[2] = {}, logGoals[2] = {}, goalieSeconds[2] = {};
    auto* rosterSkaters = l.Get<GameSkaterTable>(slot::kGameSkaters);
    auto* rosterGoalies = l.Get<GameGoalieTable>(slot::kGameGoalies);
    for (const SkaterGameLine& s : *l.Get<SkaterGameLineTable>(slot::kSkaterGameLines)) {
      // A game line carries no side, only the player, so the side comes from the game roster,
      // whose home field (0 or 1) serves as the index.
      const GameSkater* r = rosterSkaters->FindByPlayer(s.Get(SkaterGameLine::playerId));
      ASSERT_NE(r, nullptr);
      const int side = r->Get(GameSkater::home);
      skaterShots[side] += s.Get(SkaterGameLine::shots);
      skaterGoals[side] += s.Goals();
      // Taken as absolute values, since the pluses of one side and the minuses of the other would
      // cancel in a plain sum.
      totals.plusMinusMoves += std::abs(s.Get(SkaterGameLine::plusMinus));
    }
    for (const GoalieGameLine& g : *l.Get<GoalieGameLineTable>(slot::kGoalieGameLines)) {
      const GameGoalie* r = rosterGoalies->FindByPlayer(g.Get(GoalieGameLine::playerId));
      ASSERT_NE(r, nullptr);
      goalieSeconds[r->Get(GameGoalie::home)] += g.Get(GoalieGameLine::secondsPlayed);
      totals.saves += g.Saves();
    }
    for (const GoalLogEntry& e : *l.Get<GoalLogTable>(slot::kGoalLog)) ++logGoals[e.Get(GoalLogEntry::side) & 1];
    for (int side = 0; side < 2; ++side) {
      const TeamGameStats& t = *l.Get<TeamGameStatsTable>(slot::kTeamGameStats)->GetSide(side);
      SCOPED_TRACE("side " + std::to_string(side));
      EXPECT_EQ(t.Shots(), skaterShots[side]);
      EXPECT_EQ(goals[side], skaterGoals[side]);
      EXPECT_EQ(goals[side], logGoals[side]);
      // Each step is one minute of play, and a side's goalies together must cover all of it: 60
      // steps call for 3600 seconds, however they are shared.
      EXPECT_EQ(goalieSeconds[side], 60 * static_cast<int>(steps.size()));
      totals.penalties += t.Get(TeamGameStats::minorPenalties);
      totals.shotsOnGoal += t.Shots();
    }
    // The next game must start with an empty list, or its steps and goals would be counted
    // together with this game's.
    events.clear();
  }

  // n exhibitions between random pairs of clubs.
  Totals Exhibitions(int n, core::GameSetup& setup) {
    Totals totals;
    // A small generator of its own, restarted in every call, so each set of options meets the same
    // sequence of pairings and the simulator's draws cannot disturb it. The unsigned product wraps
    // at 32 bits, as intended.
    std::uint32_t pick = 12345;
    for (int k = 0; k < n; ++k) {
      pick = pick * 1103515245u + 12345u;
      // The two clubs come from different upper bits, because the lowest bits of such a generator
      // repeat after very few steps.
      const int a = clubs[(pick >> 8) % clubs.size()];
      int b = clubs[(pick >> 20) % clubs.size()];
      // A club cannot play itself, so the next one in the list takes its place, wrapping at the
      // end: with 28 clubs, index 27 gives (27 + 1) % 28 = 0.
      if (b == a)
        b = clubs[(static_cast<std::size_t>(std::find(clubs.begin(), clubs.end(), a) - clubs.begin()) + 1) %
                  clubs.size()];
      EXPECT_TRUE(manager.SetupExhibitionGame(a, b, setup.period_length, setup.line_change != 0));
      EXPECT_EQ(simulator.RunSimulation(setup, a, b, setup.period_length, setup.line_change != 0), 1);
      // Checks the game tables while they still hold this game, before the exhibition is reloaded
      // and finished.
      CheckGame(totals, false);
      manager.ReloadAfterExhibition();
      manager.FinishExhibition();
      if (HasFailure()) break;
    }
    return totals;
  }

  // The order of these members matters: paths needs the directory, root needs paths, and the three
  // references are taken from root. Destruction runs the other way, so the directory goes after
  // everything built on it.
  ScratchDir dir;
  RootPathResolver paths{GLACIER_DATA_DIR, dir.str()};
  FixedSeed featured{1998};
  SeedSequence seeds{2026};
  league_test::TestRoot root{paths};
  LeagueManager& manager = root.manager();
  StatsRecorder& recorder = *root.root.GetRecorder();
  GameSimulator& simulator = *root.root.GetSimulator();
  std::vector<int> clubs;
  std::vector<TappedEvent> events;
  RandomGuard randomGuard;
};

TEST_F(QuickSimStats, ExhibitionsAtEachDifficultyKeepTheirTablesAndRates) {
  ASSERT_EQ(clubs.size(), 28u);
  Totals all, byDifficulty[3];
  for (int d = 0; d < 3; ++d) {
    core::GameSetup setup;
    setup.difficulty = static_cast<std::uint8_t>(d);
    byDifficulty[d] = Exhibitions(2000, setup);
    ASSERT_FALSE(HasFailure());
    const std::string what = "difficulty " + std::to_string(d);
    byDifficulty[d].Print(what.c_str());
    const Totals& t = byDifficulty[d];
    all.games += t.games, all.steps += t.steps, all.goals += t.goals, all.assists += t.assists;
    all.oneTimerGoals += t.oneTimerGoals, all.faceoffs += t.faceoffs, all.shots += t.shots;
    all.shotsOnTarget += t.shotsOnTarget, all.penalties += t.penalties, all.fights += t.fights;
    all.shotsOnGoal += t.shotsOnGoal, all.saves += t.saves, all.maxPeriods = std::max(all.maxPeriods, t.maxPeriods);
  }
  all.Print("all difficulties");
  // A step draws its number of face-offs from 0, 1 and 2, which averages 1.
  EXPECT_NEAR(double(all.faceoffs) / all.steps, 1.00, 0.03);
  EXPECT_NEAR(double(all.assists) / all.goals, 1.70, 0.09);
  EXPECT_NEAR(double(all.oneTimerGoals) / all.goals, 0.34, 0.04);
  EXPECT_NEAR(double(all.shotsOnTarget) / all.shots, 0.60, 0.02);
  const double perGame[3] = {double(byDifficulty[0].goals) / byDifficulty[0].games,
                             double(byDifficulty[1].goals) / byDifficulty[1].games,
                             double(byDifficulty[2].goals) / byDifficulty[2].games};
  // Goals must fall with each step up in difficulty, and the lowest must give at least twice as
  // many as the highest. All three played the same pairings, so the schedule does not explain the
  // gap.
  EXPECT_GT(perGame[0], perGame[1]);
  EXPECT_GT(perGame[1], perGame[2]);
  EXPECT_GE(perGame[0], 2 * perGame[2]);
}

TEST_F(QuickSimStats, PenaltyAndFightingOptionsChangeWhatHappens) {
  struct Case {
    int penalties, fighting;
  };
  int penalties[3] = {};
  // Covers each penalty option once, with fighting switched off in one case only. The option also
  // indexes the results, so the comparisons below do not depend on the order of the cases.
  for (const Case c : {Case{0, 1}, Case{1, 0}, Case{2, 1}}) {
    core::GameSetup setup;
    setup.penalties = static_cast<std::uint8_t>(c.penalties);
    setup.fighting = static_cast<std::uint8_t>(c.fighting);
    const Totals t = Exhibitions(400, setup);
    const std::string what = "penalties " + std::to_string(c.penalties) + ", fighting " + std::to_string(c.fighting);
    t.Print(what.c_str());
    penalties[c.penalties] = t.penalties;
    if (c.fighting == 0) {
      EXPECT_EQ(t.fights, 0);
    }
  }
  // Only minors are counted here, so the fights allowed in this case do not disturb the zero.
  EXPECT_EQ(penalties[0], 0);
  EXPECT_GT(penalties[1], 0);
  // Option 1 adds 6 to a draw of 60 that must stay below 12, so draws 0 to 5 pass instead of 0 to
  // 11, half as many.
  EXPECT_LT(penalties[1], penalties[2]);
}

TEST_F(QuickSimStats, AFullSeasonAtTwentyMinutePeriodsLooksLikeHockey) {
  // The list has 33 places and the season uses 28; the rest stay zero.
  std::array<std::int32_t, 33> list{};
  for (std::size_t i = 0; i < 28; ++i) list[i] = clubs[i];
  ASSERT_EQ(manager.StartSeason(0, 82, list, featured), kDbOk);
  core::GameSetup setup;
  setup.difficulty = 2;
  setup.line_change = 1;
  Totals totals;
  League& l = manager.league();
  const int count = l.Get<ScheduleTable>(slot::kSchedule)->GetCount();
  // 28 clubs with 82 games each, two clubs to a game: 28 * 82 / 2 = 1148.
  ASSERT_EQ(count, 1148);
  for (int k = 0; k < count; ++k) {
    const ScheduleRecord r = *l.Get<ScheduleTable>(slot::kSchedule)->GetRecord(k);
    const int a = r.Get(ScheduleRecord::awayTeam), b = r.Get(ScheduleRecord::homeTeam);
    ASSERT_TRUE(manager.SetupSeasonGame(a, b, 20, true));
    ASSERT_EQ(simulator.RunSimulation(setup, a, b, 20, true), 1);
    CheckGame(totals, true);
    // Adds the game to the season only after CheckGame has read the game tables, so the checks see
    // them as the simulator left them.
    ASSERT_TRUE(manager.AccumulateSeasonGame(setup));
    // Puts the league back into season mode by hand before the next game is set up.
    l.mode = LeagueMode::kSeason;
    if (HasFailure()) break;
  }
  totals.Print("82-game season");
  const double goals = double(totals.goals) / (2 * totals.games);
  const double shots = double(totals.shotsOnGoal) / (2 * totals.games);
  const double save = double(totals.saves) / totals.shotsOnGoal;
  const double ties = double(totals.ties) / totals.games;
  EXPECT_GE(goals, 1.0);
  EXPECT_LE(goals, 5.0);
  EXPECT_GE(shots, 15.0);
  EXPECT_LE(shots, 50.0);
  EXPECT_GE(save, 0.80);
  EXPECT_LE(save, 0.97);
  // Of 1148 games, this accepts from 23 to 287 ties.
  EXPECT_GE(ties, 0.02);
  EXPECT_LE(ties, 0.25);
  // Every goal but a power play's moves the plus/minus of the skaters on the ice of both
  // sides, and the season lines keep it.
  EXPECT_GE(double(totals.plusMinusMoves) / totals.goals, 2.0);
  // A skater's pluses and minuses cancel over the season, so the bound here is only one per game,
  // far looser than the one per goal above. Absolute values keep the skaters from cancelling each
  // other as well.
  int seasonPlusMinus = 0;
  for (const SkaterSeasonLine& s : *l.Get<SkaterSeasonLineTable>(slot::kSkaterSeasonLines))
    seasonPlusMinus += std::abs(s.Get(SkaterSeasonLine::plusMinus));
  EXPECT_GT(seasonPlusMinus, totals.games);
}

}  // namespace
}  // namespace league_test
