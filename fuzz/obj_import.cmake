glacier_add_fuzzer(obj_import SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/obj_import.cpp DEPS glacier_o3d glacier_core)

# Seeds: a cube and a blade using every statement the import reads; new inputs go to a
# folder of their own. Then 20,000 further inputs (ctest --test-dir build/clang/fuzz).
set(obj_import_found ${CMAKE_CURRENT_BINARY_DIR}/obj_import_found)
file(MAKE_DIRECTORY ${obj_import_found})
enable_testing()
add_test(NAME fuzz.ObjImport.CorpusAndMore
  COMMAND fuzz_obj_import -runs=20000 -seed=1 -max_len=8192 ${obj_import_found} ${CMAKE_CURRENT_SOURCE_DIR}/obj_import_seeds)
