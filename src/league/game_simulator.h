#pragma once
// The quick game simulator: plays a game minute by minute without pictures and turns
// every decision into the game events a played match produces. The events go straight
// to the statistics recorder (or whatever sink is installed), so the game tables come
// out as after a played match and are merged by the same code.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <new>

#include "core/event_catalogue.h"
#include "core/game_setup.h"
#include "core/random.h"
#include "league/event_ports.h"
#include "league/league.h"
#include "league/quick_sim_team.h"

namespace league {

class StatsRecorder;

// The quick simulator's draws: core::Random and core::RandomRange(n) (n >= 1), or a
// test's scripted source's (core::SetScriptedRandomSource).
inline std::uint32_t QuickSimWord() { return core::ScriptableRandom(); }
inline std::uint32_t QuickSimRange(std::uint32_t n) { return core::ScriptableRandomRange(n); }

class GameSimulator {
 public:
  // The progress display: (context, first team id, second team id, first team's goals,
  // second team's goals).
  using ProgressCallback = void (*)(void* context, int firstTeam, int secondTeam, int firstGoals, int secondGoals);
  // Where the events go: the signature of a bus listener.
  using EventSink = EventSource::Callback;
  // The progress callback runs at most once per this many milliseconds of MsClock,
  // and waits at least this many times as long as its last call took, so a slow
  // display (or one that wakes late on a busy machine) takes at most a seventh of the time.
  static constexpr std::uint64_t kProgressIntervalMs = 33;
  static constexpr std::uint64_t kProgressWaitFactor = 6;
  static constexpr std::size_t kPayloadBytes = 512;

  explicit GameSimulator(League& league);
  ~GameSimulator();
  GameSimulator(const GameSimulator&) = delete;
  GameSimulator& operator=(const GameSimulator&) = delete;

  // Creates the two sides; Release deletes them.
  void Init();
  void Release();

  // The callback is called after a step when 33 ms (or six times its own last
  // duration, if longer) have passed since it last returned, and after the first step
  // once it is installed: a season of short games
  // shows its running scores without waiting on the display after every game.
  void SetProgressCallback(ProgressCallback callback, void* context) {
    progress_ = callback;
    progressContext_ = context;
    progressShown_ = false;
  }
  ProgressCallback progressCallback() const { return progress_; }
  void SetEventSink(EventSink sink, void* context) {
    sink_ = sink;
    sinkContext_ = context;
  }
  // The usual sink: the recorder's OnGameEvent.
  void SendEventsTo(StatsRecorder& recorder);
  // Where every game's reseed comes from (the performance counter by default).
  void SetSeedSource(SeedSource& seeds) { seeds_ = &seeds; }

  // Plays one game into the current game tables, which the caller has prepared for
  // these two teams (the first the away team, the second the home team, 60 for a team
  // playing itself). Returns 1; 0 when a team has no team record (nothing reaches the
  // sink). Reads the options difficulty, penalties, fighting, injuries, line_change and
  // sets sim_running while it runs.
  int RunSimulation(core::GameSetup& setup, int firstTeamId, int secondTeamId, int stepsPerPeriod, bool changeLines);

  // The stages of one step, in order; exposed for the tests.
  void SimulateStep();
  void TryScoringChance();
  void TryPenalty();
  void TryFight();
  void TryInjury();
  void ReportProgress();

  // Events (quick_sim_events.cpp).
  // Builds a goal by `scorer`'s team; false (nothing handed over) when nobody of the
  // team can score.
  bool ScoreGoal(TeamSimulator& scorer);
  void SimulateFaceoffs();
  void PostPenalty(TeamSimulator& team);
  void PostFight();
  void PostInjury(TeamSimulator& team);
  void PostPowerPlayEnded(bool firstHadAdvantage);
  void PostFlow(int type);
  // The goal's flags word for the shooting team: manpower bits, then breakaway, penalty
  // shot, one-timer (goal or shot chances) and empty net.
  std::int32_t DrawShotFlags(const TeamSimulator& shooter, bool goal);

  // The next record of the ring, its payload zeroed and viewed as E.
  template <class E>
  core::EventPayload<E>& NewEvent(int type);
  // Hands the record most recently taken to the sink.
  void HandOver();

  League& league() { return league_; }
  const core::GameSetup& setup() const { return *setup_; }
  TeamSimulator& first() { return *first_; }
  TeamSimulator& second() { return *second_; }
  bool changeLines() const { return changeLines_ != 0; }
  int period() const { return period_; }
  int step() const { return step_; }
  int stepsPerPeriod() const { return stepsPerPeriod_; }
  int gameType() const { return gameType_; }
  int chanceThreshold() const { return chanceThreshold_; }
  int overtimeThreshold() const { return overtimeThreshold_; }
  // The strength word: the first team's box count minus the second's.
  int Strength() const { return first_->boxCount - second_->boxCount; }
  TeamGameStats* Stats(int side) const;

  // For the tests: places the simulator in a game without running one.
  void BeginForTest(core::GameSetup& setup, int stepsPerPeriod, bool changeLines, int period, int step);

  // Tuning values: the references of the team ratings.
  static constexpr float kFightReference = 10.0f, kDisciplineReference = 31.0f, kOffenceReference = 467.0f,
                         kDefenceReference = 68.0f, kShotReference = 45.0f, kCheckReference = 124.0f,
                         kBreakawayReference = 226.0f;
  static constexpr int kFightThreshold = 250;
  static constexpr int kMaxPeriods = 63;
  // Teams whose oversized line-up has been reported (bit per team id below 64).
  std::uint64_t loggedTeams = 0;
  std::uint8_t specialGoalChance = 1;

 private:
  struct Record {
    EventView view;
    std::size_t dirty = 0;  // bytes of the payload written since it was last zeroed
    alignas(8) std::array<std::uint8_t, kPayloadBytes> bytes;
  };
  void Begin(core::GameSetup& setup, int stepsPerPeriod, bool changeLines);
  void PlayPeriods();

  League& league_;
  std::unique_ptr<TeamSimulator> first_, second_;
  std::array<Record, 3> ring_{};
  int nextRecord_ = 0;
  int lastRecord_ = 0;
  core::GameSetup* setup_ = nullptr;
  int stepsPerPeriod_ = 1;
  int step_ = 0;
  int period_ = 1;
  std::uint8_t changeLines_ = 0;
  int gameType_ = 4;
  int chanceThreshold_ = 0, overtimeThreshold_ = 0;
  int penaltyOffset_ = 0;
  ProgressCallback progress_ = nullptr;
  void* progressContext_ = nullptr;
  std::uint64_t lastProgress_ = 0;
  std::uint64_t progressWait_ = kProgressIntervalMs;
  bool progressShown_ = false;
  EventSink sink_ = nullptr;
  void* sinkContext_ = nullptr;
  SeedSource* seeds_ = &PerfCounterSeed();
};

// RandomAround(base, spread): base plus or minus RandomRange(spread), the sign drawn
// first. ClampInt limits v to [low, high].
int RandomAround(int base, int spread);
inline int ClampInt(int v, int low, int high) { return v < low ? low : v > high ? high : v; }
// A float truncated toward zero, saturated to the 32-bit range; 0 when not finite.
std::int32_t TruncToInt(float v);

template <class E>
core::EventPayload<E>& GameSimulator::NewEvent(int type) {
  static_assert(sizeof(core::EventPayload<E>) == E::kSize && E::kSize <= kPayloadBytes);
  lastRecord_ = nextRecord_;
  Record& r = ring_[static_cast<std::size_t>(nextRecord_)];
  nextRecord_ = (nextRecord_ + 1) % 3;
  // The whole payload reads as zero: the payload's own bytes are zeroed by its
  // construction, the rest of what the last event wrote here is cleared.
  if (r.dirty > E::kSize)
    std::fill(r.bytes.begin() + E::kSize, r.bytes.begin() + static_cast<std::ptrdiff_t>(r.dirty), 0);
  r.dirty = E::kSize;
  r.view = EventView{type, r.bytes.data(), core::RecorderEventPayloadSize(type)};
  return *new (r.bytes.data()) core::EventPayload<E>();
}

}  // namespace league
