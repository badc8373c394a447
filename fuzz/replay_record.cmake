glacier_add_fuzzer(replay_record SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/replay_record.cpp DEPS glacier_present)

# Seed corpus: records written by the codec itself (the puck alone, a full frame, an empty one).
add_executable(fuzz_replay_record_seeds ${CMAKE_CURRENT_SOURCE_DIR}/replay_record_seeds.cpp)
target_link_libraries(fuzz_replay_record_seeds PRIVATE glacier_present)
glacier_compile_options(fuzz_replay_record_seeds)
set(replay_record_corpus ${CMAKE_CURRENT_BINARY_DIR}/replay_record_corpus)
add_custom_command(OUTPUT ${replay_record_corpus}/full.rec
  COMMAND ${CMAKE_COMMAND} -E make_directory ${replay_record_corpus}
  COMMAND fuzz_replay_record_seeds ${replay_record_corpus}
  DEPENDS fuzz_replay_record_seeds VERBATIM)
add_custom_target(fuzz_replay_record_corpus ALL DEPENDS ${replay_record_corpus}/full.rec)
add_dependencies(fuzz_replay_record fuzz_replay_record_corpus)

# The corpus, then 20,000 further inputs.
add_test(NAME fuzz.ReplayRecord.CorpusAndMore
  COMMAND fuzz_replay_record -runs=20000 -seed=1 -max_len=512 ${replay_record_corpus})
