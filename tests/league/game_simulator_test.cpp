// The quick simulator's game: thresholds, periods and overtime, reproducibility, the
// progress callback and its throttle, and the refusals.
#include <gtest/gtest.h>

#include <string>

#include "core/clock.h"
#include "league/league_log.h"
#include "quick_sim_fixture.h"

namespace league_test {
namespace {

// The game tables the recorder writes, as bytes.
std::vector<std::uint8_t> GameBytes(League& l) {
  std::vector<std::uint8_t> bytes;
  for (int n : {slot::kGameHeader, slot::kGoalLog, slot::kGameInjuries, slot::kSkaterGameLines, slot::kGoalieGameLines,
                slot::kTeamGameStats}) {
    const RecordTable* t = l.Slot(n);
    // The count goes in front of each table's bytes, so tables of different lengths cannot run
    // together into the same sequence.
    bytes.push_back(static_cast<std::uint8_t>(t->GetCount()));
    bytes.insert(bytes.end(), t->GetRecords(), t->GetRecords() + t->GetCount() * t->GetRecordSize());
  }
  return bytes;
}

// Ratings of a plausible club, so both sides shoot, check and score.
void RateEverybody(SimLeague& s) {
  // Gives both clubs the same values for twenty skaters and two goalies, so neither side is
  // favoured.
  for (int team : {SimLeague::kAway, SimLeague::kHome}) {
    for (int k = 0; k < 20; ++k) {
      SkaterRecord& r = s.Skater(team, k);
      for (auto f : {SkaterRecord::D1, SkaterRecord::D2, SkaterRecord::D3, SkaterRecord::D4}) r.Set(f, 50);
      for (auto f : {SkaterRecord::R1, SkaterRecord::R2, SkaterRecord::R3, SkaterRecord::R4, SkaterRecord::R5,
                     SkaterRecord::R6, SkaterRecord::R10})
        r.Set(f, 70);
    }
    for (int g = 0; g < 2; ++g) s.Goalie(team, g).Set(GoalieRecord::G1, 75);
  }
}

TEST(QuickSim, ChanceThresholdsFollowTheDifficulty) {
  struct Case {
    int difficulty, regulation, overtime, penaltyOffset;
  };
  // Overtime is a quarter above regulation, rounded to the nearest whole number: 316 gives 395,
  // 233 gives 291.25 and so 291, 103 gives 128.75 and so 129. Difficulty 7 yields the same pair as
  // 2.
  for (const Case c : {Case{0, 316, 395, 0}, Case{1, 233, 291, 0}, Case{2, 103, 129, 0}, Case{7, 103, 129, 0}}) {
    SimLeague s;
    s.setup.difficulty = static_cast<std::uint8_t>(c.difficulty);
    s.simulator.BeginForTest(s.setup, 20, false, 1, 0);
    EXPECT_EQ(s.simulator.chanceThreshold(), c.regulation) << c.difficulty;
    EXPECT_EQ(s.simulator.overtimeThreshold(), c.overtime) << c.difficulty;
  }
}

// The counter steps runs within the current period and moves to lastPeriodSteps when the period
// ends, so after the whole log lastPeriodSteps describes the last period played.
struct GameShape {
  int periodStarts = 0, periodEnds = 0, lastPeriodSteps = 0, steps = 0;
  int firstType = 0, lastType = 0;
};
GameShape ShapeOf(const SimLeague& s) {
  GameShape g;
  // Reads the first and last event directly, so the log must not be empty.
  g.firstType = s.events.front().type;
  g.lastType = s.events.back().type;
  for (const TappedEvent& e : s.events) {
    g.periodStarts += e.type == core::kEvtPeriodStart;
    if (e.type == core::kEvtPeriodEnd) {
      ++g.periodEnds;
      g.lastPeriodSteps = g.steps;
      g.steps = 0;
    }
    using E = core::ShiftChangeEvent;
    // The integer division accepts the ids 3000 to 3004. Counting one fixed player's shift start
    // counts each step once, however many others change.
    if (e.type == core::kEvtShiftChange && e.Get<E>(E::kKind) == 0 && e.Get<E>(E::kIsGoalie) &&
        e.Get<E>(E::kPlayerId) / 5 == 600)  // the away goalie starts every step
      ++g.steps;
  }
  return g;
}

TEST(QuickSim, ALevelRegularSeasonGameEndsAfterAFiveStepOvertime) {
  // The home club dresses no skater, so nobody scores.
  SimLeague s(RosterShape{}, {{SimLeague::kHome, RosterShape{0, 2, 0}}, {SimLeague::kAway, RosterShape{0, 2, 0}}});
  const int teams[2] = {SimLeague::kAway, SimLeague::kHome};
  s.synthetic.SetHeader(0, 82, teams);
  ASSERT_EQ(s.simulator.RunSimulation(s.setup, SimLeague::kAway, SimLeague::kHome, 20, false), 1);
  const GameShape g = ShapeOf(s);
  EXPECT_EQ(g.firstType, core::kEvtGameIntro);
  EXPECT_EQ(g.lastType, core::kEvtGameOver);
  // Three regulation periods and one overtime.
  EXPECT_EQ(g.periodEnds, 4);
  EXPECT_EQ(g.periodStarts, 3);  // none before the first period
  // Twenty steps were asked for, so the 5 shows that this overtime has its own length.
  EXPECT_EQ(g.lastPeriodSteps, 5);
  EXPECT_EQ(s.Stats(0).Get(TeamGameStats::goals), 0);
  EXPECT_EQ(s.Stats(1).Get(TeamGameStats::goals), 0);
  EXPECT_EQ(s.league().Get<GameHeaderTable>(slot::kGameHeader)->GetRecord(0)->Get(GameHeader::period), 4);
}

TEST(QuickSim, APlayoffGamePlaysOvertimeUntilAStepEndsWithDifferentGoals) {
  SimLeague s;
  RateEverybody(s);
  const int teams[2] = {SimLeague::kAway, SimLeague::kHome};
  s.synthetic.SetHeader(1, 7, teams);
  s.setup.difficulty = 2;
  int overtimeGames = 0;
  // Overtime depends on the draws, so up to 60 games are played until five of them have gone past
  // regulation.
  for (int game = 0; game < 60 && overtimeGames < 5; ++game) {
    s.ResetGame();
    ASSERT_EQ(s.simulator.RunSimulation(s.setup, SimLeague::kAway, SimLeague::kHome, 20, true), 1);
    ASSERT_NE(s.Stats(0).Get(TeamGameStats::goals), s.Stats(1).Get(TeamGameStats::goals));
    const GameShape g = ShapeOf(s);
    // Three period ends mean the game was decided in regulation and says nothing about overtime.
    if (g.periodEnds < 4) continue;
    ++overtimeGames;
    // The deciding goal came in the last step played, and overtime periods run full.
    const TappedEvent& last = *s.OfType(core::kEvtGoal).back();
    EXPECT_EQ(last.Get<core::GoalEvent>(core::GoalEvent::kPeriod), g.periodEnds);
    // Minutes count steps from zero: if seven steps were played in the last period, the deciding
    // goal carries minute 6.
    EXPECT_EQ(last.Get<core::GoalEvent>(core::GoalEvent::kMinute), g.lastPeriodSteps - 1);
  }
  // Without this the test would pass even if no game had reached overtime and the checks above had
  // never run.
  EXPECT_GT(overtimeGames, 0);
}

TEST(QuickSim, TheSameSeedsGiveTheSameGameTables) {
  std::vector<std::uint8_t> first;
  for (int run = 0; run < 2; ++run) {
    // A new league and simulator for each run start from the same seeds. The three games inside a
    // run share one simulator, so its draws carry on from game to game.
    SimLeague s;
    RateEverybody(s);
    s.setup.injuries = 1;
    std::vector<std::uint8_t> bytes;
    for (int game = 0; game < 3; ++game) {
      s.ResetGame();
      s.simulator.RunSimulation(s.setup, SimLeague::kAway, SimLeague::kHome, 15, true);
      const auto b = GameBytes(s.league());
      bytes.insert(bytes.end(), b.begin(), b.end());
    }
    if (run == 0) {
      first = bytes;
    } else {
      EXPECT_EQ(bytes, first);
    }
  }
  // Each game of the sequence draws differently.
  SimLeague s;
  RateEverybody(s);
  s.simulator.RunSimulation(s.setup, SimLeague::kAway, SimLeague::kHome, 15, true);
  const auto one = GameBytes(s.league());
  // Clears the game but does not rewind the draws, otherwise the second game would equal the
  // first.
  s.ResetGame();
  s.simulator.RunSimulation(s.setup, SimLeague::kAway, SimLeague::kHome, 15, true);
  EXPECT_NE(GameBytes(s.league()), one);
}

// The time the tests see. It keeps its value from one test to the next, so each test sets its own
// starting point.
std::uint64_t g_fakeNow = 0;
std::uint64_t FakeNow() { return g_fakeNow; }
// Installs the fake time for as long as the object lives. The destructor removes it, so later
// tests do not run on a clock that stands still.
struct FakeClock {
  FakeClock() { core::MsClock::SetSource(&FakeNow); }
  ~FakeClock() { core::MsClock::SetSource(nullptr); }
};

struct Progress {
  int calls = 0;
  int running = 0;
  int first = -1, second = -1, firstGoals = -1, secondGoals = -1;
  core::GameSetup* setup = nullptr;
  static void Callback(void* context, int a, int b, int ga, int gb) {
    auto* p = static_cast<Progress*>(context);
    ++p->calls;
    // Counts a call as running only when a setup was given and its flag is set at that very
    // moment.
    p->running += p->setup && p->setup->sim_running;
    p->first = a, p->second = b, p->firstGoals = ga, p->secondGoals = gb;
  }
};

TEST(QuickSim, ProgressIsReportedAtMostOncePer33Milliseconds) {
  FakeClock clock;
  SimLeague s;
  Progress p;
  s.simulator.SetProgressCallback(&Progress::Callback, &p);
  s.Begin();
  s.Stats(0).Set(TeamGameStats::goals, 2);
  s.Stats(1).Set(TeamGameStats::goals, 3);
  g_fakeNow = 1000;
  for (int step = 0; step < 100; ++step) {
    // The integer division moves the clock from 1000 to 1019, less than 33 ms, so only the first
    // of the hundred calls gets through.
    g_fakeNow = 1000 + step / 5;  // 100 steps within 20 ms
    s.simulator.ReportProgress();
  }
  EXPECT_EQ(p.calls, 1);
  EXPECT_EQ(p.first, SimLeague::kAway);
  EXPECT_EQ(p.second, SimLeague::kHome);
  EXPECT_EQ(p.firstGoals, 2);
  EXPECT_EQ(p.secondGoals, 3);
  for (int step = 1; step <= 10; ++step) {
    // The calls come at 1060, 1100 and so on up to 1420, each at least 40 ms after the last
    // report, so all ten get through and the total is 11.
    g_fakeNow = 1020 + 40 * static_cast<std::uint64_t>(step);
    s.simulator.ReportProgress();
  }
  EXPECT_EQ(p.calls, 11);
  // A team playing itself shows its own id twice.
  s.league().Get<GameHeaderTable>(slot::kGameHeader)->GetRecord(0)->Set(GameHeader::homeTeam, 60);
  // Moves past the 33 ms limit, since the call would otherwise be held back and second would keep
  // its old value.
  g_fakeNow += 40;
  s.simulator.ReportProgress();
  EXPECT_EQ(p.second, SimLeague::kAway);
}

// A display that takes 10 ms is next called 60 ms after it returned, not 33: the
// display keeps at most a seventh of the time, however slow it is.
TEST(QuickSim, ASlowDisplayWaitsSixTimesItsOwnTime) {
  FakeClock clock;
  SimLeague s;
  struct Slow {
    int calls = 0;
    static void Callback(void* context, int, int, int, int) {
      ++static_cast<Slow*>(context)->calls;
      // Moves the fake clock during the call, which is how the simulator comes to measure a
      // display that takes 10 ms.
      g_fakeNow += 10;
    }
  } slow;
  s.simulator.SetProgressCallback(&Slow::Callback, &slow);
  s.Begin();
  g_fakeNow = 1000;
  s.simulator.ReportProgress();  // returns at 1010
  ASSERT_EQ(slow.calls, 1);
  // Six times 10 ms after the return at 1010 is 1070. At 1069 the call is still held back, and at
  // exactly 1070 it goes through.
  g_fakeNow = 1010 + 59;
  s.simulator.ReportProgress();
  EXPECT_EQ(slow.calls, 1);
  g_fakeNow = 1010 + 60;
  s.simulator.ReportProgress();
  EXPECT_EQ(slow.calls, 2);
}

TEST(QuickSim, TheRunningFlagIsSetInsideTheCallbackAndClearAfterwards) {
  FakeClock clock;
  SimLeague s;
  Progress p;
  p.setup = &s.setup;
  s.simulator.SetProgressCallback(&Progress::Callback, &p);
  g_fakeNow = 5000;
  ASSERT_EQ(s.simulator.RunSimulation(s.setup, SimLeague::kAway, SimLeague::kHome, 5, false), 1);
  EXPECT_EQ(p.calls, 1);  // the clock stood still: the first step only
  EXPECT_EQ(p.running, 1);
  EXPECT_EQ(s.setup.sim_running, 0);
}

TEST(QuickSim, AMissingTeamRecordPlaysNothing) {
  SimLeague s;
  std::vector<std::string> log;
  const LogSink previous = SetLogSink([&](std::string_view line) { log.emplace_back(line); });
  // Taken before the run, so the comparison below shows that the refusal comes before any game
  // table is written.
  const auto before = GameBytes(s.league());
  EXPECT_EQ(s.simulator.RunSimulation(s.setup, SimLeague::kAway, 33, 20, false), 0);
  // The sink refers to the local log, so the previous one goes back as soon as the run is over.
  SetLogSink(previous);
  EXPECT_TRUE(s.events.empty());
  EXPECT_EQ(GameBytes(s.league()), before);
  EXPECT_EQ(s.setup.sim_running, 0);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("team 33"), std::string::npos) << log[0];
}

TEST(QuickSim, PeriodLengthZeroPlaysOneStepPerPeriod) {
  SimLeague s;
  RateEverybody(s);
  ASSERT_EQ(s.simulator.RunSimulation(s.setup, SimLeague::kAway, SimLeague::kHome, 0, false), 1);
  const GameShape g = ShapeOf(s);
  EXPECT_GE(g.periodEnds, 3);
  // Holds however many overtimes were needed, since those periods also have a single step here.
  EXPECT_EQ(g.lastPeriodSteps, 1);
  EXPECT_NE(s.Stats(0).Get(TeamGameStats::goals), s.Stats(1).Get(TeamGameStats::goals)) << "type 4 plays on";
}

}  // namespace
}  // namespace league_test
