glacier_add_benchmark(bench_command_queue_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/command_queue_bench.cpp
  DEPS glacier_render)
