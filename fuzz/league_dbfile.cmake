glacier_add_fuzzer(league_dbfile SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/league_dbfile.cpp DEPS glacier_league)

# Seeds: the built default database; new inputs go to a folder of their own.
set(dbfile_found ${CMAKE_CURRENT_BINARY_DIR}/league_dbfile_found)
file(MAKE_DIRECTORY ${dbfile_found})
add_dependencies(fuzz_league_dbfile glacier_data)
enable_testing()
add_test(NAME fuzz.LeagueDbFile.CorpusAndMore
  COMMAND fuzz_league_dbfile -runs=20000 -seed=1 -max_len=65536 ${dbfile_found} ${GLACIER_DATA_DIR}/database)
