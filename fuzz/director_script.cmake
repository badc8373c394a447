glacier_add_fuzzer(director_script SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/director_script.cpp DEPS glacier_present)

# Seed corpus: the default director script assembled by dirasm.
set(director_script_corpus ${CMAKE_CURRENT_BINARY_DIR}/director_script_corpus)
add_custom_command(OUTPUT ${director_script_corpus}/default.bin
  COMMAND ${CMAKE_COMMAND} -E make_directory ${director_script_corpus}
  COMMAND dirasm asm ${PROJECT_SOURCE_DIR}/data/scripts/director.dsa -o ${director_script_corpus}/default.bin
  DEPENDS dirasm ${PROJECT_SOURCE_DIR}/data/scripts/director.dsa VERBATIM)
add_custom_target(fuzz_director_script_corpus ALL DEPENDS ${director_script_corpus}/default.bin)
add_dependencies(fuzz_director_script fuzz_director_script_corpus)

# The corpus, then 20,000 further inputs.
add_test(NAME fuzz.DirectorScript.CorpusAndMore
  COMMAND fuzz_director_script -runs=20000 -seed=1 -max_len=65536 ${director_script_corpus}
  WORKING_DIRECTORY ${GLACIER_SCRATCH_DIR})
