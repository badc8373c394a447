glacier_add_benchmark(bench_sound_speech_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sound_speech_bench.cpp
                      DEPS glacier_sound glacier_ancpack)
target_include_directories(bench_sound_speech_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(bench_sound_speech_bench PRIVATE GLACIER_DATA_DIR="${GLACIER_DATA_DIR}")
