glacier_add_benchmark(bench_arena_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/arena_bench.cpp
  DEPS glacier_render glacier_opal3d glacier_o3dtool glacier_oddi_recorder glacier_core)
target_compile_definitions(bench_arena_bench PRIVATE GLACIER_DATA_DIR="${GLACIER_DATA_DIR}")
add_dependencies(bench_arena_bench glacier_data)
