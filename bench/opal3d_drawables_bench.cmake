glacier_add_benchmark(bench_opal3d_drawables_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/opal3d_drawables_bench.cpp
  DEPS glacier_opal3d glacier_oddi_recorder glacier_o3d)
