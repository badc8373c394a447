glacier_add_benchmark(bench_gui_screen_load_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gui_screen_load_bench.cpp
  DEPS glacier_gui glacier_screen)
