glacier_add_benchmark(bench_text2d_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/text2d_bench.cpp
  DEPS glacier_opal3d glacier_o3dtool glacier_oddi_recorder)
