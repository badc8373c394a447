glacier_add_benchmark(bench_sound_data_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sound_data_bench.cpp
                      DEPS glacier_sound)
target_include_directories(bench_sound_data_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(bench_sound_data_bench PRIVATE GLACIER_DATA_DIR="${GLACIER_DATA_DIR}")
