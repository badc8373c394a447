glacier_add_benchmark(bench_puck
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/puck_bench.cpp
  DEPS glacier_game)
