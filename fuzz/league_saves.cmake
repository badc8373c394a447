glacier_add_fuzzer(league_saves SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/league_saves.cpp DEPS glacier_league)
target_compile_definitions(fuzz_league_saves PRIVATE GLACIER_FUZZ_DATA_DIR="${GLACIER_DATA_DIR}")
add_dependencies(fuzz_league_saves data_league)

# Seed corpus: real saves of the default league, written by the same source built as a
# writer; new inputs go to a folder of their own.
add_executable(league_saves_seeds ${CMAKE_CURRENT_SOURCE_DIR}/league_saves.cpp)
target_compile_definitions(league_saves_seeds PRIVATE GLACIER_WRITE_SEEDS=1)
target_link_libraries(league_saves_seeds PRIVATE glacier_league)
glacier_compile_options(league_saves_seeds)
set(league_saves_corpus ${CMAKE_CURRENT_BINARY_DIR}/league_saves_corpus)
add_custom_command(OUTPUT ${league_saves_corpus}/saves/Seed_GCH_Season
  COMMAND ${CMAKE_COMMAND} -E make_directory ${league_saves_corpus}
  COMMAND league_saves_seeds ${GLACIER_DATA_DIR} ${league_saves_corpus}
  DEPENDS league_saves_seeds data_league VERBATIM)
add_custom_target(fuzz_league_saves_corpus ALL DEPENDS ${league_saves_corpus}/saves/Seed_GCH_Season)
add_dependencies(fuzz_league_saves fuzz_league_saves_corpus)
set(league_saves_found ${CMAKE_CURRENT_BINARY_DIR}/league_saves_found)
file(MAKE_DIRECTORY ${league_saves_found})

# The corpus, then 2,000 further inputs (ctest --test-dir build/clang/fuzz). The real
# saves the inputs grow from (40-85 KB) are read field by field, so this target runs
# slower than the small-file ones (docs/building-and-testing.md has the figures).
enable_testing()
add_test(NAME fuzz.LeagueSaves.CorpusAndMore
  COMMAND fuzz_league_saves -runs=2000 -seed=1 -max_len=262144 ${league_saves_found} ${league_saves_corpus}/saves)
