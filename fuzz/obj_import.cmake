glacier_add_fuzzer(obj_import SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/obj_import.cpp DEPS glacier_o3d glacier_core)
