glacier_add_benchmark(bench_net_link SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/net_link.cpp DEPS glacier_net)
