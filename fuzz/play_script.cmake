glacier_add_fuzzer(play_script SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/play_script.cpp DEPS glacier_game glacier_pscc)
target_include_directories(fuzz_play_script PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})

# Seed corpus: the default play script and the machine tests' small programs,
# assembled by the project's assembler.
add_executable(fuzz_play_script_seeds ${CMAKE_CURRENT_SOURCE_DIR}/play_script_seeds.cpp)
target_link_libraries(fuzz_play_script_seeds PRIVATE glacier_pscc)
target_include_directories(fuzz_play_script_seeds PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
glacier_compile_options(fuzz_play_script_seeds)
set(play_script_corpus ${CMAKE_CURRENT_BINARY_DIR}/play_script_corpus)
set(play_script_source ${CMAKE_SOURCE_DIR}/data/scripts/play.pss)
add_custom_command(OUTPUT ${play_script_corpus}/default_1
  COMMAND ${CMAKE_COMMAND} -E make_directory ${play_script_corpus}
  COMMAND fuzz_play_script_seeds ${play_script_source} ${play_script_corpus}
  DEPENDS fuzz_play_script_seeds ${play_script_source} VERBATIM)
add_custom_target(fuzz_play_script_corpus ALL DEPENDS ${play_script_corpus}/default_1)
add_dependencies(fuzz_play_script fuzz_play_script_corpus)

# The corpus, then 20,000 further inputs (ctest --test-dir build/clang/fuzz).
# Without the entropic scheduler: its bookkeeping over the many features an input
# touches would cost more than the target itself.
add_test(NAME fuzz.PlayScript.CorpusAndMore
  COMMAND fuzz_play_script -runs=20000 -seed=1 -max_len=4096 -entropic=0 ${play_script_corpus})
