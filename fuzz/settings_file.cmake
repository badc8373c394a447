glacier_add_fuzzer(settings_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/settings_file.cpp DEPS glacier_app)

# Seeds: a whole settings file as the game writes it and the test fixtures; new inputs
# go to a folder in the build tree. Inputs up to 64 KiB, far above any real file.
set(settings_found ${CMAKE_CURRENT_BINARY_DIR}/settings_file_found)
file(MAKE_DIRECTORY ${settings_found})
enable_testing()
add_test(NAME fuzz.SettingsFile.CorpusAndMore
  COMMAND fuzz_settings_file -runs=20000 -seed=1 -max_len=65536 ${settings_found}
          ${CMAKE_CURRENT_SOURCE_DIR}/settings_file_seeds ${CMAKE_SOURCE_DIR}/tests/app/fixtures)

# The target builds its scripter once and puts it back before every input; in the check
# mode every input also runs on a fresh scripter and the outcomes must be equal.
set(settings_check ${CMAKE_CURRENT_BINARY_DIR}/settings_file_check_found)
file(MAKE_DIRECTORY ${settings_check})
add_test(NAME fuzz.SettingsFile.ReusedScripterMatchesFresh
  COMMAND fuzz_settings_file -runs=5000 -seed=2 -max_len=65536 ${settings_check}
          ${CMAKE_CURRENT_SOURCE_DIR}/settings_file_seeds ${CMAKE_SOURCE_DIR}/tests/app/fixtures)
set_tests_properties(fuzz.SettingsFile.ReusedScripterMatchesFresh PROPERTIES ENVIRONMENT GLACIER_FUZZ_CHECK_FRESH=1)
