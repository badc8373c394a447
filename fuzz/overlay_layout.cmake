glacier_add_fuzzer(overlay_layout SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/overlay_layout.cpp DEPS glacier_present)

# Seed corpus: the default overlay layout built by ovlc.
set(overlay_layout_corpus ${CMAKE_CURRENT_BINARY_DIR}/overlay_layout_corpus)
add_custom_command(OUTPUT ${overlay_layout_corpus}/default.bin
  COMMAND ${CMAKE_COMMAND} -E make_directory ${overlay_layout_corpus}
  COMMAND ovlc build ${PROJECT_SOURCE_DIR}/data/overlays/overlay.ovl -o ${overlay_layout_corpus}/default.bin
  DEPENDS ovlc ${PROJECT_SOURCE_DIR}/data/overlays/overlay.ovl ${PROJECT_SOURCE_DIR}/data/overlays/frames.ovl VERBATIM)
add_custom_target(fuzz_overlay_layout_corpus ALL DEPENDS ${overlay_layout_corpus}/default.bin)
add_dependencies(fuzz_overlay_layout fuzz_overlay_layout_corpus)

# The corpus, then 20,000 further inputs.
add_test(NAME fuzz.OverlayLayout.CorpusAndMore
  COMMAND fuzz_overlay_layout -runs=20000 -seed=1 -max_len=65536 ${overlay_layout_corpus}
  WORKING_DIRECTORY ${GLACIER_SCRATCH_DIR})
