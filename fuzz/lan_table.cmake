glacier_add_fuzzer(lan_table SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/lan_table.cpp DEPS glacier_core)
