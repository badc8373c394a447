glacier_add_benchmark(bench_tympan_stream_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tympan_stream_bench.cpp
                      DEPS glacier_tympan glacier_platform)
