#pragma once
// A two-club SyntheticLeague set up for a season match (mode 4) with its game tables,
// a quick simulator whose events are tapped and forwarded to a recorder, and a guard
// that puts the core generator back when a test has seeded it.
#include <cstdint>
#include <vector>

#include "core/event_catalogue.h"
#include "core/random.h"
#include "league/game_simulator.h"
#include "league/stats_recorder.h"
#include "support/league/synthetic_league.h"

namespace league_test {

using namespace league;

// Puts the core generator back to its start state when the test ends.
struct RandomGuard {
  ~RandomGuard() { core::RestoreRandomStartState(); }
};

// Seeds the core generator so that the next Random() returns a value whose low five
// bits are v.
inline void ScriptNextRandomLow5(std::uint32_t v) {
  for (std::uint32_t s = 1;; ++s)
    if ((core::RandomAdvance(s) & 31u) == v) {
      core::SeedRandom(s);
      return;
    }
}

// Every event the simulator hands over, payload copied.
struct TappedEvent {
  int type = 0;
  std::vector<std::uint8_t> payload;
  template <class E>
  std::int32_t Get(typename E::Word w) const {
    return core::EventPayloadView<E>::From(payload.data(), payload.size())->Get(w);
  }
};

class SimLeague {
 public:
  static constexpr int kAway = 0, kHome = 1;
  // Dressed goalie g holds line slot 6, 43 or 44.

  explicit SimLeague(RosterShape shape = RosterShape{20, 3, 0},
                     std::initializer_list<std::pair<int, RosterShape>> special = {})
      : synthetic({LeagueShape{1, 1, 2}}) {
    synthetic.AddRosters(shape, special);
    synthetic.AddSeasonLines();
    synthetic.AddGameRosters(kAway, kHome);
    const int teams[2] = {kAway, kHome};
    synthetic.SetHeader(4, 0, teams);
    League& l = league();
    l.CreateSlot(slot::kSeasonInjuries, SeasonInjury::kTableId, capacity::kSeasonInjuries);
    l.CreateSlot(slot::kGameHeader, GameHeader::kTableId, 1)->SetCount(1);
    l.CreateSlot(slot::kGoalLog, GoalLogEntry::kTableId, capacity::kGoalLog);
    l.CreateSlot(slot::kGameInjuries, GameInjury::kTableId, capacity::kGameInjuries);
    l.CreateSlot(slot::kSkaterGameLines, SkaterGameLine::kTableId, capacity::kSkaterGameLines);
    l.CreateSlot(slot::kGoalieGameLines, GoalieGameLine::kTableId, capacity::kGameGoalies);
    l.CreateSlot(slot::kTeamGameStats, TeamGameStats::kTableId, 2)->SetCount(2);
    l.CreateSlot(slot::kUserGameLines, UserGameLine::kTableId, capacity::kUserGameLines)->SetCount(12);
    ResetGame();
    l.mode = LeagueMode::kSeasonMatchSetUp;
    recorder.SetLeague(&l);
    simulator.Init();
    simulator.SetEventSink(&SimLeague::Deliver, this);
    simulator.SetSeedSource(seeds);
  }

  League& league() { return synthetic.league(); }
  SkaterRecord& Skater(int team, int k) {
    return *league().Get<SkaterTable>(slot::kSkaters)->FindByPlayer(SyntheticLeague::SkaterId(team, k));
  }
  GoalieRecord& Goalie(int team, int g) {
    return *league().Get<GoalieTable>(slot::kGoalies)->FindByGoalie(SyntheticLeague::GoalieId(team, g));
  }
  TeamGameStats& Stats(int side) { return *league().Get<TeamGameStatsTable>(slot::kTeamGameStats)->GetSide(side); }

  // Empty game lines for every dressed player of the two clubs, the header and stats
  // of a new game.
  void ResetGame() {
    League& l = league();
    auto* skaters = l.Get<SkaterGameLineTable>(slot::kSkaterGameLines);
    auto* goalies = l.Get<GoalieGameLineTable>(slot::kGoalieGameLines);
    skaters->SetCount(0);
    goalies->SetCount(0);
    for (const GameSkater& s : *l.Get<GameSkaterTable>(slot::kGameSkaters))
      skaters->AppendZeroed()->Set(SkaterGameLine::playerId, s.Get(GameSkater::playerId));
    for (const GameGoalie& g : *l.Get<GameGoalieTable>(slot::kGameGoalies))
      goalies->AppendZeroed()->Set(GoalieGameLine::playerId, g.Get(GameGoalie::playerId));
    for (int side = 0; side < 2; ++side) {
      TeamGameStats& s = Stats(side);
      s = TeamGameStats{};
      s.Set(TeamGameStats::teamId, side == 0 ? kAway : kHome);
    }
    GameHeader& h = *l.Get<GameHeaderTable>(slot::kGameHeader)->GetRecord(0);
    h = GameHeader{};
    h.Set(GameHeader::awayTeam, kAway);
    h.Set(GameHeader::homeTeam, kHome);
    h.Set(GameHeader::period, 1);
    h.Set(GameHeader::periodLengthCode, 3);
    l.Slot(slot::kGoalLog)->SetCount(0);
    l.Slot(slot::kGameInjuries)->SetCount(0);
    events.clear();
  }

  // Sets both sides up for a game at the given options without playing it.
  void Begin(int stepsPerPeriod = 20, bool changeLines = false, int period = 1, int step = 0) {
    simulator.BeginForTest(setup, stepsPerPeriod, changeLines, period, step);
    TeamRecord& away = synthetic.Team(kAway);
    TeamRecord& home = synthetic.Team(kHome);
    simulator.first().Setup(away, kAway);
    simulator.second().Setup(home, kHome);
  }

  std::vector<const TappedEvent*> OfType(int type) const {
    std::vector<const TappedEvent*> out;
    for (const TappedEvent& e : events)
      if (e.type == type) out.push_back(&e);
    return out;
  }

  SyntheticLeague synthetic;
  StatsRecorder recorder{nullptr};
  GameSimulator simulator{synthetic.league()};
  SeedSequence seeds{7};
  core::GameSetup setup;
  std::vector<TappedEvent> events;
  bool forward = true;
  RandomGuard randomGuard;

 private:
  static int Deliver(void* context, const EventView& e) {
    auto* self = static_cast<SimLeague*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(e.payload);
    self->events.push_back({e.type, std::vector<std::uint8_t>(bytes, bytes ? bytes + e.payloadSize : bytes)});
    return self->forward ? self->recorder.OnGameEvent(e) : 1;
  }
};

}  // namespace league_test
