glacier_add_benchmark(bench_match_runner
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/match_runner_bench.cpp
  DEPS glacier_simrun)
