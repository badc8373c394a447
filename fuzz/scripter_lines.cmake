glacier_add_fuzzer(scripter_lines SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scripter_lines.cpp DEPS glacier_core)
