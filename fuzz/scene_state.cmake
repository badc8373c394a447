glacier_add_fuzzer(scene_state SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scene_state.cpp
  DEPS glacier_render glacier_oddi_recorder)

# Seed corpus: a created skater and puck, each posed, then released.
set(scene_state_corpus ${CMAKE_CURRENT_BINARY_DIR}/scene_state_corpus)
add_custom_command(OUTPUT ${scene_state_corpus}/create_apply_release.bin
  COMMAND ${CMAKE_COMMAND} -E make_directory ${scene_state_corpus}
  COMMAND sh -c "printf '\\000\\001\\000\\000\\000\\001\\000\\001\\000\\000\\000\\100\\000\\040\\000\\000\\000\\200\\000\\000\\000\\000\\000\\003\\001\\002\\000' > \"$1\"" sh ${scene_state_corpus}/create_apply_release.bin
  VERBATIM)
add_custom_target(fuzz_scene_state_corpus ALL DEPENDS ${scene_state_corpus}/create_apply_release.bin)
add_dependencies(fuzz_scene_state fuzz_scene_state_corpus)

# The corpus, then 20,000 further inputs.
add_test(NAME fuzz.SceneState.CorpusAndMore
  COMMAND fuzz_scene_state -runs=20000 -seed=1 -max_len=4096 ${scene_state_corpus}
  WORKING_DIRECTORY ${GLACIER_SCRATCH_DIR})
