glacier_add_fuzzer(screen_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/screen_file.cpp DEPS glacier_gui)

# Seed corpus: the screen fixtures of the gui tests, compiled by scrc at build time.
set(screen_corpus ${CMAKE_CURRENT_BINARY_DIR}/screen_file_corpus)
file(GLOB screen_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/gui/fixtures/*.scr)
foreach(source IN LISTS screen_sources)
  get_filename_component(stem ${source} NAME_WE)
  glacier_add_screen(screen_file_corpus/${stem}.bin SOURCE ${source} OUTPUT_DIR ${CMAKE_CURRENT_BINARY_DIR})
  string(MAKE_C_IDENTIFIER "screen_file_corpus/${stem}.bin" target)
  add_dependencies(fuzz_screen_file data_${target})
endforeach()

# The corpus, then 20,000 further inputs (ctest --test-dir build/clang/fuzz); new inputs
# go to screen_file_found, the seeds stay as built.
set(screen_found ${CMAKE_CURRENT_BINARY_DIR}/screen_file_found)
file(MAKE_DIRECTORY ${screen_found})
add_test(NAME fuzz.ScreenFile.CorpusAndMore
  COMMAND fuzz_screen_file -runs=20000 -seed=1 -max_len=8192 ${screen_found} ${screen_corpus})
