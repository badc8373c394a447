glacier_add_fuzzer(scripter_lines SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scripter_lines.cpp DEPS glacier_core)

# Seeds: lines with assignments, quotes, commands, nested runs and "use"; new inputs go
# to a folder of their own. Then 20,000 further inputs (ctest --test-dir build/clang/fuzz).
set(scripter_lines_found ${CMAKE_CURRENT_BINARY_DIR}/scripter_lines_found)
file(MAKE_DIRECTORY ${scripter_lines_found})
enable_testing()
add_test(NAME fuzz.ScripterLines.CorpusAndMore
  COMMAND fuzz_scripter_lines -runs=20000 -seed=1 -max_len=4096 ${scripter_lines_found} ${CMAKE_CURRENT_SOURCE_DIR}/scripter_lines_seeds)
