glacier_add_fuzzer(settings_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/settings_file.cpp DEPS glacier_app)

# Seeds: a whole settings file as the game writes it and the test fixtures; new inputs
# go to a folder in the build tree. Inputs up to 64 KiB, far above any real file.
set(settings_found ${CMAKE_CURRENT_BINARY_DIR}/settings_file_found)
file(MAKE_DIRECTORY ${settings_found})
enable_testing()
add_test(NAME fuzz.SettingsFile.CorpusAndMore
  COMMAND fuzz_settings_file -runs=20000 -seed=1 -max_len=65536 ${settings_found}
          ${CMAKE_CURRENT_SOURCE_DIR}/settings_file_seeds ${CMAKE_SOURCE_DIR}/tests/app/fixtures)
