glacier_add_benchmark(bench_sound_crowd_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sound_crowd_bench.cpp
                      DEPS glacier_tympan glacier_tymbank)
target_include_directories(bench_sound_crowd_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
