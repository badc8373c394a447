glacier_add_benchmark(bench_gui_input_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gui_input_bench.cpp DEPS glacier_gui)
