glacier_add_benchmark(bench_frame SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/frame.cpp DEPS glacier_core)
