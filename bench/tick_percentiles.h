#pragma once
// Per-iteration timing for the sound tick benchmarks: each iteration's wall time is
// kept, reported as the iteration time (UseManualTime) and summed up as the p50_us
// and p99_us counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

inline void Percentiles(benchmark::State& state, std::vector<double>& us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["p50_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

// Runs body once an iteration; body calls the timer it is given once, on the work
// that iteration times.
template <class Body>
void TimedSteps(benchmark::State& state, Body body) {
  std::vector<double> us;
  us.reserve(1 << 16);
  for (auto _ : state) {
    double took_us = 0;
    body([&](auto work) {
      const auto start = std::chrono::steady_clock::now();
      work();
      took_us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    });
    state.SetIterationTime(took_us / 1e6);
    if (us.size() < (1u << 20)) us.push_back(took_us);
  }
  Percentiles(state, us);
}

}  // namespace bench
