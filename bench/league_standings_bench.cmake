glacier_add_benchmark(bench_league_standings SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/league_standings_bench.cpp
  DEPS glacier_league)
target_compile_definitions(bench_league_standings PRIVATE GLACIER_DATA_DIR="${GLACIER_DATA_DIR}")
add_dependencies(bench_league_standings glacier_data)
