glacier_add_fuzzer(anim_table SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/anim_table.cpp DEPS glacier_game)

# Seed corpus: the default players' animation table, built by animtab.
set(anim_corpus ${CMAKE_CURRENT_BINARY_DIR}/anim_table_corpus)
add_custom_command(OUTPUT ${anim_corpus}/anim_win.o3d
  COMMAND $<TARGET_FILE:animtab> build ${CMAKE_SOURCE_DIR}/data/art/players/anim_table.txt -o ${anim_corpus}/anim_win.o3d
  DEPENDS animtab ${CMAKE_SOURCE_DIR}/data/art/players/anim_table.txt VERBATIM)
add_custom_target(fuzz_anim_table_corpus ALL DEPENDS ${anim_corpus}/anim_win.o3d)
add_dependencies(fuzz_anim_table fuzz_anim_table_corpus)

enable_testing()
add_test(NAME fuzz.AnimTable.CorpusAndMore
  COMMAND fuzz_anim_table -runs=20000 -seed=1 -max_len=65536 ${anim_corpus})
