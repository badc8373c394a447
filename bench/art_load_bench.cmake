glacier_add_benchmark(bench_art_load_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/art_load_bench.cpp
  DEPS opal3d o3d_recorder_engine o3d_writer)
