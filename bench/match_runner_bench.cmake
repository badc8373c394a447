glacier_add_benchmark(bench_match_runner
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/match_runner_bench.cpp
  DEPS glacier_simrun)
# The runner plays two clubs of the built league database.
target_compile_definitions(bench_match_runner PRIVATE GLACIER_DATA_DIR="${GLACIER_DATA_DIR}")
add_dependencies(bench_match_runner data_league)
