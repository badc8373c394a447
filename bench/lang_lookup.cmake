glacier_add_benchmark(bench_lang_lookup SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/lang_lookup.cpp DEPS glacier_core)
