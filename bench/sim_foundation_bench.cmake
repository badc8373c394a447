glacier_add_benchmark(bench_sim_foundation
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sim_foundation_bench.cpp
  DEPS glacier_game)
