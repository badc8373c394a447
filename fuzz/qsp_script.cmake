glacier_add_fuzzer(qsp_script SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/qsp_script.cpp DEPS glacier_core)

# Seeds: the core tests' script cases, compiled by qspc into the corpus folder; then
# 20,000 further inputs (ctest --test-dir build/clang/fuzz).
set(qsp_script_corpus ${CMAKE_CURRENT_BINARY_DIR}/qsp_script_corpus)
glacier_add_qsp_script(qsp_cases.gam SOURCE ${CMAKE_SOURCE_DIR}/tests/core/fixtures/qsp_cases.txt
  HANDLERS 1 2 3 4 5 6 7 8 9 10 OUTPUT_DIR ${qsp_script_corpus})
add_dependencies(fuzz_qsp_script data_qsp_cases_gam)
set(qsp_script_found ${CMAKE_CURRENT_BINARY_DIR}/qsp_script_found)
file(MAKE_DIRECTORY ${qsp_script_found})
enable_testing()
add_test(NAME fuzz.QspScript.CorpusAndMore
  COMMAND fuzz_qsp_script -runs=20000 -seed=1 -max_len=16384 ${qsp_script_found} ${qsp_script_corpus})
