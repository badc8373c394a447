glacier_add_benchmark(bench_play_script SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/play_script_bench.cpp
  DEPS glacier_game glacier_bench_heap_count)
target_compile_definitions(bench_play_script PRIVATE GLACIER_DATA_DIR="${GLACIER_DATA_DIR}")
add_dependencies(bench_play_script data_scripts_SCRIPTS_bin)
