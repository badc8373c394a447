glacier_add_fuzzer(league_game_tables SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/league_game_tables.cpp DEPS glacier_league)

# Seed corpus: blobs packed from a few matches by the same source built as a writer.
add_executable(league_game_tables_seeds ${CMAKE_CURRENT_SOURCE_DIR}/league_game_tables.cpp)
target_compile_definitions(league_game_tables_seeds PRIVATE GLACIER_WRITE_SEEDS=1)
target_link_libraries(league_game_tables_seeds PRIVATE glacier_league)
glacier_compile_options(league_game_tables_seeds)
set(game_tables_corpus ${CMAKE_CURRENT_BINARY_DIR}/league_game_tables_corpus)
add_custom_command(OUTPUT ${game_tables_corpus}/full.bin
  COMMAND ${CMAKE_COMMAND} -E make_directory ${game_tables_corpus}
  COMMAND league_game_tables_seeds ${game_tables_corpus}
  DEPENDS league_game_tables_seeds VERBATIM)
add_custom_target(fuzz_league_game_tables_corpus ALL DEPENDS ${game_tables_corpus}/full.bin)
add_dependencies(fuzz_league_game_tables fuzz_league_game_tables_corpus)

enable_testing()
add_test(NAME fuzz.LeagueGameTables.CorpusAndMore
  COMMAND fuzz_league_game_tables -runs=20000 -seed=1 -max_len=4096 ${game_tables_corpus})
