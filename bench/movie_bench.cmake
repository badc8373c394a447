glacier_add_benchmark(bench_movie_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/movie_bench.cpp
  DEPS glacier_render glacier_opal3d glacier_platform)
target_compile_definitions(bench_movie_bench PRIVATE GLACIER_DATA_DIR="${GLACIER_DATA_DIR}")
add_dependencies(bench_movie_bench glacier_data)
