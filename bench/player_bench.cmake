glacier_add_benchmark(bench_player
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/player_bench.cpp
  DEPS glacier_game glacier_simrun glacier_bench_heap_count)
