glacier_add_fuzzer(sound_bank SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sound_bank.cpp DEPS glacier_tympan)

# Seed corpus: the files tymbank builds from a small manifest.
set(sound_bank_corpus ${CMAKE_CURRENT_BINARY_DIR}/sound_bank_corpus)
add_custom_command(OUTPUT ${sound_bank_corpus}/K0ffffff.tym
  COMMAND tymbank -o ${sound_bank_corpus} ${CMAKE_CURRENT_SOURCE_DIR}/sound_bank_seeds/bank.txt
  DEPENDS tymbank ${CMAKE_CURRENT_SOURCE_DIR}/sound_bank_seeds/bank.txt VERBATIM)
add_custom_target(fuzz_sound_bank_corpus ALL DEPENDS ${sound_bank_corpus}/K0ffffff.tym)
add_dependencies(fuzz_sound_bank fuzz_sound_bank_corpus)

# The corpus, then 20,000 further inputs (ctest --test-dir build/clang/fuzz).
add_test(NAME fuzz.SoundBank.CorpusAndMore
  COMMAND fuzz_sound_bank -runs=20000 -seed=1 -max_len=65536 ${sound_bank_corpus})
