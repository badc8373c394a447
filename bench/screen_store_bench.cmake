glacier_add_benchmark(bench_screen_store_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/screen_store_bench.cpp
  DEPS glacier_render glacier_oddi_software)
