glacier_add_fuzzer(speech_archive SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/speech_archive.cpp DEPS glacier_tympan)

# Seed corpus: ancpack's archives of the manifests in speech_archive_seeds/.
set(speech_archive_corpus ${CMAKE_CURRENT_BINARY_DIR}/speech_archive_corpus)
set(speech_archive_seeds)
foreach(seed dense sparse)
  add_custom_command(OUTPUT ${speech_archive_corpus}/${seed}.anc
    COMMAND ${CMAKE_COMMAND} -E make_directory ${speech_archive_corpus}
    COMMAND ancpack ${CMAKE_CURRENT_SOURCE_DIR}/speech_archive_seeds/${seed}.txt -o ${speech_archive_corpus}/${seed}.anc
    DEPENDS ancpack ${CMAKE_CURRENT_SOURCE_DIR}/speech_archive_seeds/${seed}.txt VERBATIM)
  list(APPEND speech_archive_seeds ${speech_archive_corpus}/${seed}.anc)
endforeach()
add_custom_target(fuzz_speech_archive_corpus ALL DEPENDS ${speech_archive_seeds})
add_dependencies(fuzz_speech_archive fuzz_speech_archive_corpus)

# The corpus, then 2,000 further inputs (each looks up its phrase ids and writes a cache).
add_test(NAME fuzz.SpeechArchive.CorpusAndMore
  COMMAND fuzz_speech_archive -runs=2000 -seed=1 -max_len=16384 ${speech_archive_corpus}
  WORKING_DIRECTORY ${GLACIER_SCRATCH_DIR})
