glacier_add_benchmark(bench_oddi_gl_frame_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/oddi_gl_frame_bench.cpp
  DEPS glacier_oddi_opengl glacier_oddi_software)
