glacier_add_benchmark(bench_sound_tick_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sound_tick_bench.cpp
                      DEPS glacier_sound glacier_tymbank)
target_include_directories(bench_sound_tick_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(bench_sound_tick_bench PRIVATE GLACIER_DATA_DIR="${GLACIER_DATA_DIR}")
