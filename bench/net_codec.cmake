glacier_add_benchmark(bench_net_codec SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/net_codec.cpp DEPS glacier_net)
