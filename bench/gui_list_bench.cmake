glacier_add_benchmark(bench_gui_list_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gui_list_bench.cpp DEPS glacier_gui)
target_include_directories(bench_gui_list_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/gui)
