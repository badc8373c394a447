glacier_add_fuzzer(wave_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/wave_file.cpp DEPS glacier_tympan)

# Seed corpus: WAVE files of every encoding the reader meets, written at build time
# by the project's WAVE writer.
add_executable(fuzz_wave_file_seeds ${CMAKE_CURRENT_SOURCE_DIR}/wave_file_seeds.cpp)
target_link_libraries(fuzz_wave_file_seeds PRIVATE glacier_platform)
glacier_compile_options(fuzz_wave_file_seeds)
set(wave_corpus ${CMAKE_CURRENT_BINARY_DIR}/wave_file_corpus)
add_custom_command(OUTPUT ${wave_corpus}/pcm16_mono.wav
  COMMAND ${CMAKE_COMMAND} -E make_directory ${wave_corpus}
  COMMAND fuzz_wave_file_seeds ${wave_corpus}
  DEPENDS fuzz_wave_file_seeds VERBATIM)
add_custom_target(fuzz_wave_file_corpus ALL DEPENDS ${wave_corpus}/pcm16_mono.wav)
add_dependencies(fuzz_wave_file fuzz_wave_file_corpus)

# The corpus, then 20,000 further inputs (ctest --test-dir build/clang/fuzz).
add_test(NAME fuzz.WaveFile.CorpusAndMore
  COMMAND fuzz_wave_file -runs=20000 -seed=1 -max_len=65536 ${wave_corpus})
