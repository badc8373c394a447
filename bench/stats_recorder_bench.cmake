glacier_add_benchmark(bench_stats_recorder_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/stats_recorder_bench.cpp
  DEPS glacier_league)
target_include_directories(bench_stats_recorder_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/league)
