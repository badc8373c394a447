// The statistics recorder on a full match's event stream, and the per-frame player
// lookup the overlays and the simulation lean on.
// Goal: recording an event makes no heap allocation ("heap allocs/event" is 0); the
// benchmark counts every operator new while the stream is recorded.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "heap_count.h"
#include "recorder_fixture.h"

namespace {

using namespace league_test;

// About 2,000 events over two 20-skater rosters: passes, shot attempts, saves,
// checks, face-offs, shifts, penalties, blocked shots and goals, from a fixed sequence.
std::vector<Event> MatchStream() {
  std::vector<Event> events;
  std::uint32_t state = 12345;
  // A linear congruential generator: the unsigned product wraps modulo 2^32, and the shift drops
  // the low eight bits, which repeat with short periods in such a generator. The result lies in 0
  // to n - 1, so n must be positive.
  auto next = [&](int n) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(n));
  };
  // Each period adds one 111 event and 660 drawn ones, so the stream holds 3 * 661 = 1983 events.
  for (int period = 1; period <= 3; ++period) {
    events.push_back(Event{111, {}});
    for (int i = 0; i < 660; ++i) {
      const int side = next(2);
      // Side 0 draws its skaters from 201 to 220 and its opponents from 101 to 120; side 1 the
      // reverse.
      const int own = side == 0 ? 200 : 100, other = side == 0 ? 100 : 200;
      // Integer division spreads the 660 draws over minutes 0 to 19, 33 to a minute: i = 32 gives
      // 0, i = 33 gives 1, i = 659 gives 19. Seconds are random, so times within a minute are not
      // in order.
      const int minute = i * 20 / 660, second = next(60);
      switch (next(10)) {
        case 0: case 1: case 2: events.push_back(Pass(side, next(5) == 0, next(3) != 0, period, minute, second)); break;
        // The save belongs to the side that is not shooting, so the goalie is 2001 when side 0
        // shoots and 2101 when side 1 does.
        case 3: events.push_back(Save(1 - side, side == 0 ? 2001 : 2101, own + 1 + next(20), next(3) - 1, period, minute, second)); break;
        case 4: events.push_back(Check(side, own + 1 + next(20), other + 1 + next(20), next(3))); break;
        case 5: events.push_back(Faceoff(101 + next(20), 201 + next(20), next(2) == 1)); break;
        case 6: events.push_back(Shift(own + 1 + next(20), false, 2, next(1200), period, minute, second)); break;
        case 7: events.push_back(ShotAttempt(45, side, own + 1 + next(20), true)); break;
        case 8:
          if (next(20) == 0)
            events.push_back(Penalties({{101 + next(20), next(12)}}, {{201 + next(20), next(12)}}));
          else
            events.push_back(Pass(side, false, true, period, minute, second));
          break;
        default:
          // One draw in ten lands here and one in 25 of those is a goal, about 8 a match; the rest
          // become saves.
          if (next(25) == 0)
            events.push_back(Goal({.matchSide = side, .scorer = own + 1 + next(20), .assist1 = own + 1 + next(20),
                                   .strength = next(3) - 1, .flags = next(2) ? 8 : 0, .period = period,
                                   .minute = minute, .second = second,
                                   .defendingGoalie = side == 0 ? 2001 : 2101,
                                   .onIce = {own + 1 + next(20), own + 1 + next(20)},
                                   .defenders = {other + 1, other + 2, other + 3, other + 4, other + 5}}));
          else
            events.push_back(Save(1 - side, side == 0 ? 2001 : 2101, own + 1 + next(20), 0, period, minute, second));
      }
    }
  }
  return events;
}

void BM_RecordMatchStream(benchmark::State& state) {
  const std::vector<Event> stream = MatchStream();
  // Views are made once before the loop, so building and converting events is neither timed nor
  // counted.
  std::vector<league::EventView> views;
  for (const Event& e : stream) views.push_back(e.View());
  league::League league;
  CreateGameTables(league);
  league::StatsRecorder recorder(nullptr);
  recorder.SetLeague(&league);
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The recorder and league live through all iterations, so these two logs are emptied, off the
    // clock, to start each match at zero entries.
    league.Get<league::GoalLogTable>(league::slot::kGoalLog)->SetCount(0);
    league.Get<league::GameInjuryTable>(league::slot::kGameInjuries)->SetCount(0);
    state.ResumeTiming();
    const std::uint64_t before = bench::HeapAllocations();
    for (const league::EventView& v : views) recorder.OnGameEvent(v);
    allocations += bench::HeapAllocations() - before;
    benchmark::ClobberMemory();
  }
  // An average over all events: a single allocation per match would show as about 0.0005, not 0.
  state.counters["heap allocs/event"] =
      static_cast<double>(allocations) / (static_cast<double>(views.size()) * static_cast<double>(state.iterations()));
  state.counters["events/s"] = benchmark::Counter(static_cast<double>(views.size()), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["matches/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RecordMatchStream)->Unit(benchmark::kMicrosecond);

void BM_SkaterFindByPlayer(benchmark::State& state) {
  league::SkaterTable table;
  table.Create(league::capacity::kSkaters);
  // Ids run from 1 to kSkaters without gaps, so each lookup below finds a row.
  for (int i = 0; i < league::capacity::kSkaters; ++i)
    table.Append()->Set(league::SkaterRecord::playerId, 1 + i);
  int id = 0;
  for (auto _ : state) {
    // Steps through the ids out of order, starting 13, 104 before the modulo applies, so
    // successive lookups don't hit neighbouring rows.
    id = (id * 7 + 13) % league::capacity::kSkaters;
    benchmark::DoNotOptimize(table.FindByPlayer(1 + id));
  }
}
BENCHMARK(BM_SkaterFindByPlayer);

}  // namespace
