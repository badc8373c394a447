glacier_add_benchmark(bench_shell SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/shell.cpp DEPS glacier_app)
target_compile_definitions(bench_shell PRIVATE GLACIER_DATA_DIR="${GLACIER_DATA_DIR}")
