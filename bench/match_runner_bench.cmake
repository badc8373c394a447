glacier_add_benchmark(bench_match_runner
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/match_runner_bench.cpp
  DEPS glacier_simrun glacier_bench_heap_count)
# The runner plays two clubs of the built league database with the built play scripts
# and animation table, found in the data root beside the program as simrun finds them.
add_dependencies(bench_match_runner data_league data_art_default data_scripts_SCRIPTS_bin)
