glacier_add_benchmark(bench_core SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/core.cpp DEPS glacier_core)
