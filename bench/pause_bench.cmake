glacier_add_benchmark(bench_pause_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/pause_bench.cpp
  DEPS glacier_frontend glacier_present)
target_include_directories(bench_pause_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(bench_pause_bench PRIVATE GLACIER_DATA_DIR="${GLACIER_DATA_DIR}")
# The built pause pages, their art and texts.
add_dependencies(bench_pause_bench glacier_data)
