glacier_add_benchmark(bench_image_file_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/image_file_bench.cpp
  DEPS glacier_opal3d glacier_o3dtool glacier_o3d PNG::PNG)
