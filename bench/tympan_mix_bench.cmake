glacier_add_benchmark(bench_tympan_mix_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tympan_mix_bench.cpp
                      DEPS glacier_platform)
