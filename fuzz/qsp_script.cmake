glacier_add_fuzzer(qsp_script SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/qsp_script.cpp DEPS glacier_core)
