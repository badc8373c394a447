glacier_add_fuzzer(settings_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/settings_file.cpp DEPS glacier_app)
