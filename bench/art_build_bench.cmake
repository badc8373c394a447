glacier_add_benchmark(bench_art_build_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/art_build_bench.cpp
  DEPS glacier_o3d glacier_core)
