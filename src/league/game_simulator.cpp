/*
 * Plays a game as periods of short steps: two TeamSimulator objects hold the sides' state, and
 * random draws decide what happens. RunSimulation reseeds the generator, sets both sides up and
 * lets PlayPeriods call SimulateStep until the score and the game type allow an end. Events are
 * kept in a ring of three records and handed to the sink directly, without a queue. The sink has
 * to be installed before the run, because without one HandOver drops the event.
 */
#include "league/game_simulator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/clock.h"
#include "core/random.h"
#include "league/league_log.h"
#include "league/stats_recorder.h"

namespace league {

namespace {

int ToRecorder(void* context, const EventView& event) {
  return static_cast<StatsRecorder*>(context)->OnGameEvent(event);
}

// Clears the simulation-running flag on every way out of a run.
struct RunningFlag {
  core::GameSetup& setup;
  explicit RunningFlag(core::GameSetup& s) : setup(s) { setup.sim_running = 1; }
  ~RunningFlag() { setup.sim_running = 0; }
};

}  // namespace

std::int32_t TruncToInt(float v) {
  if (!std::isfinite(v)) return 0;
  // The largest int has no exact float, so the test uses 2^31, which has one. Casting a float
  // outside the int range would be undefined behaviour.
  if (v >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// The spread itself is never reached: base 100 and spread 25 give 76 to 124. A draw of 0 gives the
// base under either sign, so the base comes up twice as often as any other value. A spread below 1
// counts as 1 and returns the base.
int RandomAround(int base, int spread) {
  const bool plus = QuickSimRange(2) == 1;
  const int d = static_cast<int>(QuickSimRange(static_cast<std::uint32_t>(std::max(spread, 1))));
  return plus ? base + d : base - d;
}

GameSimulator::GameSimulator(League& league) : league_(league) {}
GameSimulator::~GameSimulator() = default;

void GameSimulator::Init() {
  first_ = std::make_unique<TeamSimulator>(*this, true);
  second_ = std::make_unique<TeamSimulator>(*this, false);
  // The sides point at each other with plain pointers, so both must exist before they are linked.
  first_->opponent = second_.get();
  second_->opponent = first_.get();
}

void GameSimulator::Release() {
  first_.reset();
  second_.reset();
}

// Only the recorder's address is kept, so the recorder must outlive the runs that report to it.
void GameSimulator::SendEventsTo(StatsRecorder& recorder) { SetEventSink(&ToRecorder, &recorder); }

TeamGameStats* GameSimulator::Stats(int side) const {
  auto* t = league_.Get<TeamGameStatsTable>(slot::kTeamGameStats);
  return t ? t->GetSide(side) : nullptr;
}

void GameSimulator::HandOver() {
  if (sink_) sink_(sinkContext_, ring_[static_cast<std::size_t>(lastRecord_)].view);
}

// Flow events carry no payload. The record's bytes and dirty count stay as they are, so a later
// NewEvent still knows how much to clear.
void GameSimulator::PostFlow(int type) {
  lastRecord_ = nextRecord_;
  Record& r = ring_[static_cast<std::size_t>(nextRecord_)];
  nextRecord_ = (nextRecord_ + 1) % 3;
  r.view = EventView{type, nullptr, 0};
  HandOver();
}

void GameSimulator::Begin(core::GameSetup& setup, int stepsPerPeriod, bool changeLines) {
  if (!first_) Init();
  setup_ = &setup;
  changeLines_ = changeLines ? 1 : 0;
  // Scoring chances per game by difficulty, as thresholds out of 1000 per step.
  const float perGame = setup.difficulty == 0 ? 19.0f : setup.difficulty == 1 ? 14.0f : 6.2f;
  // One sixtieth of the per-game figure, in thousandths: 19 gives 316, 14 gives 233 and 6.2 gives
  // 103. The overtime thresholds are then 395, 291 and 129.
  const float perThousand = perGame * 0.016666668f * 1000.0f;
  chanceThreshold_ = TruncToInt(perThousand);
  overtimeThreshold_ = TruncToInt(perThousand * 1.25f);
  // Added to a draw of 0 to 59 that must stay below 12: setting 2 adds 0 and lets 12 draws of 60
  // through, setting 1 adds 6 and lets 6 through.
  penaltyOffset_ = (2 - setup.penalties) * 6;
  // A period of length 0 would never advance the clock: at least one step.
  stepsPerPeriod_ = std::max(stepsPerPeriod, 1);
  specialGoalChance = 1;
  const SeasonHeader* h = league_.GetSeasonHeader();
  // Without a season header the type is 4, so overtime is not cut to five steps and may run to
  // further periods.
  gameType_ = h ? h->Get(SeasonHeader::gameType) : 4;
  period_ = 1;
  step_ = 0;
}

void GameSimulator::BeginForTest(core::GameSetup& setup, int stepsPerPeriod, bool changeLines, int period, int step) {
  // Begin resets period and step, so the requested position is set after it.
  Begin(setup, stepsPerPeriod, changeLines);
  progressShown_ = false;
  period_ = period;
  step_ = step;
}

int GameSimulator::RunSimulation(core::GameSetup& setup, int firstTeamId, int secondTeamId, int stepsPerPeriod,
                                 bool changeLines) {
  core::SeedRandom(seeds_->Seed());
  RunningFlag running(setup);
  Begin(setup, stepsPerPeriod, changeLines);
  auto* teams = league_.Get<TeamTable>(slot::kTeams);
  const TeamRecord* a = teams ? teams->FindByTeam(firstTeamId) : nullptr;
  const TeamRecord* b = teams ? teams->FindByTeam(secondTeamId) : nullptr;
  // A team playing itself: its second identity's record in a season, its own record
  // in an exhibition, which has no record 60.
  if (!b && secondTeamId == 60 && teams) b = teams->FindByTeam(firstTeamId);
  // Checked before Setup and the first event, so a refused game leaves the sink untouched; the
  // running flag is still cleared on return.
  if (!a || !b) {
    LogLine("quick simulator: no team record for team " + std::to_string(a ? secondTeamId : firstTeamId) +
            "; the game is not simulated");
    return 0;
  }
  first_->Setup(*a, firstTeamId);
  second_->Setup(*b, secondTeamId);
  PostFlow(core::kEvtGameIntro);
  PlayPeriods();
  PostFlow(core::kEvtGameOver);
  first_->ReleaseRoster();
  second_->ReleaseRoster();
  return 1;
}

void GameSimulator::PlayPeriods() {
  auto level = [this] { return first_->Goals() == second_->Goals(); };
  // Three periods are always played. Overtime stops after the step that breaks the tie, yet its
  // period end is still posted. A level game of type 0 gets a fourth period of five steps and ends
  // there; other types go on until a goal or the period limit.
  for (period_ = 1;; ++period_) {
    if (period_ >= 2) PostFlow(core::kEvtPeriodStart);
    const bool overtime = period_ >= 4;
    const int length = overtime && gameType_ == 0 ? 5 : stepsPerPeriod_;
    for (step_ = 0; step_ < length; ++step_) {
      SimulateStep();
      ReportProgress();
      if (overtime && !level()) break;
    }
    PostFlow(core::kEvtPeriodEnd);
    if (period_ < 3) continue;
    if (!level()) break;
    if (gameType_ == 0 && period_ >= 4) break;  // a regular-season game may end level after overtime
    // The game header counts periods in six bits; two sides that cannot score stop there.
    if (period_ >= kMaxPeriods) {
      LogLine("quick simulator: no goal after " + std::to_string(period_) + " periods; the game ends level");
      break;
    }
  }
}

void GameSimulator::SimulateStep() {
  TeamSimulator& a = *first_;
  TeamSimulator& b = *second_;
  // 1. The penalty box and the manpower; a power play that has ended is reported.
  const int before = a.boxCount - b.boxCount;
  b.UpdateBox();
  a.UpdateBox();
  // A positive manpower means the opponent has more players in the box. Both boxes must be updated
  // first, or the difference would mix two steps.
  b.manpower = a.boxCount - b.boxCount;
  a.manpower = -b.manpower;
  const int after = a.boxCount - b.boxCount;
  // A negative difference is the first team's advantage: going from -1 to 0, or straight to 1,
  // reports its power play as ended.
  if (before < 0 && after >= 0) PostPowerPlayEnded(true);
  if (before > 0 && after < 1) PostPowerPlayEnded(false);
  // 2-3. Players on, ratings and counts.
  b.StartShift();
  a.StartShift();
  b.ComputeRatings();
  a.ComputeRatings();
  b.ComputeStepCounts(stepsPerPeriod_);
  a.ComputeStepCounts(stepsPerPeriod_);
  // 4-7.
  TryScoringChance();
  TryPenalty();
  TryFight();
  TryInjury();
  // 8-10.
  for (TeamSimulator* t : {&b, &a})
    for (int k = 0; k < t->checkCount; ++k) t->MakeCheck(0);
  for (TeamSimulator* t : {&b, &a})
    for (int k = 0; k < t->breakawayCount; ++k) t->MakeBreakaway();
  for (TeamSimulator* t : {&b, &a})
    for (int k = 0; k < t->shotCount; ++k) t->MakeShot();
  // 11-13.
  SimulateFaceoffs();
  if (changeLines_) {
    b.ChooseUnits();
    a.ChooseUnits();
  }
  b.EndShift();
  a.EndShift();
}

// The second team gets the first attempt 55 times in 100. A failed attempt adds one pressure,
// worth 40 rating points next time, and passes the chance to the opponent. The clamp keeps success
// between 18% (85 beats 76 to 84) and 80% (115).
void GameSimulator::TryScoringChance() {
  const int threshold = period_ <= 3 ? chanceThreshold_ : overtimeThreshold_;
  if (static_cast<int>(QuickSimRange(1000)) >= threshold) return;
  TeamSimulator* attacker = QuickSimRange(100) < 55 ? second_.get() : first_.get();
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int x = RandomAround(100, 25);
    int a = attacker->attackRating;
    if (period_ >= 4) a = TruncToInt(static_cast<float>(a) * 1.25f);
    const int v = TruncToInt(static_cast<float>(a + 40 * attacker->pressure) * attacker->teamFactor);
    if (ClampInt(v, 85, 115) > x) {
      attacker->pressure = 0;
      attacker->opponent->pressure += 1;
      ScoreGoal(*attacker);
      return;
    }
    attacker->pressure += 1;
    attacker = attacker->opponent;
  }
}

void GameSimulator::TryPenalty() {
  if (setup_->penalties == 0) return;
  if (static_cast<int>(QuickSimRange(60)) + penaltyOffset_ >= 12) return;
  const int x = RandomAround(100, 20);
  // The second team is tested first and a penalty ends the method, so a step brings one at most.
  // The clamp keeps each test between 35% and 62.5%.
  if (ClampInt(second_->disciplineRating, 95, 105) > x) {
    PostPenalty(*second_);
    return;
  }
  const int y = RandomAround(100, 20);
  if (ClampInt(first_->disciplineRating, 95, 105) > y) PostPenalty(*first_);
}

void GameSimulator::TryFight() {
  if (setup_->fighting == 0) return;
  const int x = RandomAround(205, 100);
  // Both ratings must beat the same draw of 106 to 304. The last draw, passed one time in four, is
  // made only then, so the number of random values used varies.
  if (first_->fightRating > x && second_->fightRating > x && static_cast<int>(QuickSimRange(1000)) < kFightThreshold)
    PostFight();
}

void GameSimulator::TryInjury() {
  if (setup_->injuries == 0 || QuickSimRange(100) >= 2) return;
  TeamSimulator* team = QuickSimRange(2) == 1 ? second_.get() : first_.get();
  // A side that already has an injured player passes the injury to the other; when both have one,
  // nothing happens.
  if (team->injuredCount >= 1) team = team->opponent;
  if (team->injuredCount >= 1) return;
  PostInjury(*team);
}

void GameSimulator::ReportProgress() {
  if (!progress_) return;
  const std::uint64_t now = core::MsClock::Now();
  if (progressShown_ && now - lastProgress_ < progressWait_) return;
  progressShown_ = true;
  auto* headers = league_.Get<GameHeaderTable>(slot::kGameHeader);
  const GameHeader* h = headers ? headers->GetRecord(0) : nullptr;
  const int away = h ? h->Get(GameHeader::awayTeam) : 0;
  const int home = h ? h->Get(GameHeader::homeTeam) : 0;
  progress_(progressContext_, away, home == 60 ? away : home, first_->Goals(), second_->Goals());
  // Measured from the callback's return, so the display's own wait is not counted
  // as simulation time.
  lastProgress_ = core::MsClock::Now();
  // A callback that took 10 ms delays the next by 60 ms; one that took 3 ms gives 18, so the 33 ms
  // minimum applies.
  progressWait_ = std::max(kProgressIntervalMs, kProgressWaitFactor * (lastProgress_ - now));
}

}  // namespace league
