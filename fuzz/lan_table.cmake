glacier_add_fuzzer(lan_table SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/lan_table.cpp DEPS glacier_core)

# Seeds: the built language tables (build/<preset>/data/langh/); new inputs go to a
# folder of their own. Then 20,000 further inputs (ctest --test-dir build/clang/fuzz).
add_dependencies(fuzz_lan_table glacier_data)
set(lan_table_found ${CMAKE_CURRENT_BINARY_DIR}/lan_table_found)
file(MAKE_DIRECTORY ${lan_table_found})
enable_testing()
add_test(NAME fuzz.LanTable.CorpusAndMore
  COMMAND fuzz_lan_table -runs=20000 -seed=1 -max_len=65536 ${lan_table_found} ${GLACIER_DATA_DIR}/langh)
