glacier_add_benchmark(bench_shell SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/shell.cpp DEPS glacier_app)
