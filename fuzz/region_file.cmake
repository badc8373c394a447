glacier_add_fuzzer(region_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/region_file.cpp DEPS glacier_render)

# Seeds: the default skater and goalie region files and a few cut-short records.
set(region_file_found ${CMAKE_CURRENT_BINARY_DIR}/region_file_found)
file(MAKE_DIRECTORY ${region_file_found})
enable_testing()
add_test(NAME fuzz.RegionFile.CorpusAndMore
  COMMAND fuzz_region_file -runs=20000 -seed=1 -max_len=4096 ${region_file_found} ${CMAKE_CURRENT_SOURCE_DIR}/region_file_seeds)
