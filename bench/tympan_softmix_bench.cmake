glacier_add_benchmark(bench_tympan_softmix_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tympan_softmix_bench.cpp
                      DEPS glacier_tympan)
