glacier_add_fuzzer(league_dbfile SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/league_dbfile.cpp DEPS glacier_league)
