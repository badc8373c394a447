glacier_add_benchmark(bench_console_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/console_bench.cpp
  DEPS glacier_render glacier_opal3d glacier_o3dtool glacier_oddi_recorder glacier_core)
