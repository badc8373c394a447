glacier_add_benchmark(bench_frontend_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/frontend_bench.cpp
  DEPS glacier_frontend glacier_opal3d)
target_compile_definitions(bench_frontend_bench PRIVATE GLACIER_DATA_DIR="${GLACIER_DATA_DIR}")
add_dependencies(bench_frontend_bench glacier_data oddisftr)
glacier_drivers_beside(${CMAKE_BINARY_DIR}/bench)
