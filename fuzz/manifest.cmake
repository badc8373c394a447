glacier_add_fuzzer(manifest SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/manifest.cpp DEPS glacier_render)

# Seeds: small manifests with variables, comments, CR LF ends and a header cut short.
set(manifest_found ${CMAKE_CURRENT_BINARY_DIR}/manifest_found)
file(MAKE_DIRECTORY ${manifest_found})
enable_testing()
add_test(NAME fuzz.Manifest.CorpusAndMore
  COMMAND fuzz_manifest -runs=20000 -seed=1 -max_len=8192 ${manifest_found} ${CMAKE_CURRENT_SOURCE_DIR}/manifest_seeds)
