glacier_add_benchmark(bench_tympan_device_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tympan_device_bench.cpp
                      DEPS glacier_tympan glacier_tymbank)
target_include_directories(bench_tympan_device_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
