glacier_add_benchmark(bench_gui_core_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gui_core_bench.cpp DEPS glacier_gui)
