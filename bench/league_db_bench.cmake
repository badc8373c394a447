glacier_add_benchmark(bench_league_db_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/league_db_bench.cpp
  DEPS glacier_league)
target_compile_definitions(bench_league_db_bench PRIVATE GLACIER_DATA_DIR="${GLACIER_DATA_DIR}")
add_dependencies(bench_league_db_bench glacier_data)
