glacier_add_benchmark(bench_tympan_io_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tympan_io_bench.cpp
                      DEPS glacier_tympan)
target_include_directories(bench_tympan_io_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
