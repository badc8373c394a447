glacier_add_fuzzer(league_saves SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/league_saves.cpp DEPS glacier_league)
