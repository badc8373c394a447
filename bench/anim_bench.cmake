# The in-memory pose backend is a test helper: the benchmark is built with the tests.
if(TARGET glacier_test_support)
  glacier_add_benchmark(bench_anim
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/anim_bench.cpp
    DEPS glacier_test_support glacier_bench_heap_count)
endif()
