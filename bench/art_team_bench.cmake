glacier_add_benchmark(bench_art_team_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/art_team_bench.cpp
  DEPS glacier_o3dtool glacier_o3d)
target_compile_definitions(bench_art_team_bench PRIVATE GLACIER_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
