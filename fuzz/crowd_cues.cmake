glacier_add_fuzzer(crowd_cues SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/crowd_cues.cpp DEPS glacier_tympan)
target_include_directories(fuzz_crowd_cues PRIVATE ${PROJECT_SOURCE_DIR}/tests)

# Seed corpus: crdc's cue files of the sources in crowd_cues_seeds/ (the shipped crowd among them).
set(crowd_cues_corpus ${CMAKE_CURRENT_BINARY_DIR}/crowd_cues_corpus)
set(crowd_cues_seeds)
foreach(seed shipped small)
  add_custom_command(OUTPUT ${crowd_cues_corpus}/${seed}.crd
    COMMAND ${CMAKE_COMMAND} -E make_directory ${crowd_cues_corpus}
    COMMAND crdc ${CMAKE_CURRENT_SOURCE_DIR}/crowd_cues_seeds/${seed}.txt -o ${crowd_cues_corpus}/${seed}.crd
    DEPENDS crdc ${CMAKE_CURRENT_SOURCE_DIR}/crowd_cues_seeds/${seed}.txt VERBATIM)
  list(APPEND crowd_cues_seeds ${crowd_cues_corpus}/${seed}.crd)
endforeach()
add_custom_target(fuzz_crowd_cues_corpus ALL DEPENDS ${crowd_cues_seeds})
add_dependencies(fuzz_crowd_cues fuzz_crowd_cues_corpus)

# The corpus, then 2,000 further inputs (each plays 600 ticks).
add_test(NAME fuzz.CrowdCues.CorpusAndMore
  COMMAND fuzz_crowd_cues -runs=2000 -seed=1 -max_len=16384 ${crowd_cues_corpus})
