glacier_add_benchmark(bench_art_load_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/art_load_bench.cpp
  DEPS glacier_opal3d glacier_o3dtool glacier_o3d)
