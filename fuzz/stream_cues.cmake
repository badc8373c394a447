glacier_add_fuzzer(stream_cues SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/stream_cues.cpp DEPS glacier_tympan)

# Seed corpus: cdsc's cue files of the lists in stream_cues_seeds/.
set(stream_cues_corpus ${CMAKE_CURRENT_BINARY_DIR}/stream_cues_corpus)
set(stream_cues_seeds)
foreach(seed two_cues no_cues)
  add_custom_command(OUTPUT ${stream_cues_corpus}/${seed}.cds
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stream_cues_corpus}
    COMMAND cdsc ${CMAKE_CURRENT_SOURCE_DIR}/stream_cues_seeds/${seed}.txt -o ${stream_cues_corpus}/${seed}.cds
    DEPENDS cdsc ${CMAKE_CURRENT_SOURCE_DIR}/stream_cues_seeds/${seed}.txt VERBATIM)
  list(APPEND stream_cues_seeds ${stream_cues_corpus}/${seed}.cds)
endforeach()
add_custom_target(fuzz_stream_cues_corpus ALL DEPENDS ${stream_cues_seeds})
add_dependencies(fuzz_stream_cues fuzz_stream_cues_corpus)

# The corpus, then 20,000 further inputs (ctest --test-dir build/clang/fuzz).
add_test(NAME fuzz.StreamCues.CorpusAndMore
  COMMAND fuzz_stream_cues -runs=20000 -seed=1 -max_len=4096 ${stream_cues_corpus})
