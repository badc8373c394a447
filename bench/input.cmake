glacier_add_benchmark(bench_input SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/input.cpp DEPS glacier_input)
# The benchmark drives the same fake joystick service as the input tests.
target_include_directories(bench_input PRIVATE ${PROJECT_SOURCE_DIR}/tests)
