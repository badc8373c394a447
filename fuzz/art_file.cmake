glacier_add_fuzzer(art_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/art_file.cpp DEPS glacier_opal3d glacier_o3dtool)

# Seed corpus: the art recipes of the tests and the default data, built by o3dtool.
set(art_corpus ${CMAKE_CURRENT_BINARY_DIR}/art_file_corpus)
set(art_seeds default=${CMAKE_SOURCE_DIR}/data/art/default.recipe
              small=${CMAKE_SOURCE_DIR}/tests/tools/golden/small.recipe
              skinned=${CMAKE_CURRENT_SOURCE_DIR}/art_file_skinned.recipe)
set(art_seed_files)
foreach(seed IN LISTS art_seeds)
  string(REPLACE "=" ";" parts ${seed})
  list(GET parts 0 seed_name)
  list(GET parts 1 seed_recipe)
  add_custom_command(OUTPUT ${art_corpus}/${seed_name}.o3d
    COMMAND $<TARGET_FILE:o3dtool> build ${seed_recipe} -o ${art_corpus}/${seed_name}.o3d
    DEPENDS o3dtool ${seed_recipe} VERBATIM)
  list(APPEND art_seed_files ${art_corpus}/${seed_name}.o3d)
endforeach()
add_custom_target(fuzz_art_file_corpus ALL DEPENDS ${art_seed_files})
add_dependencies(fuzz_art_file fuzz_art_file_corpus)

# The corpus, then 20,000 further inputs (ctest --test-dir build/clang/fuzz).
enable_testing()
add_test(NAME fuzz.ArtFile.CorpusAndMore
  COMMAND fuzz_art_file -runs=20000 -seed=1 -max_len=65536 ${art_corpus})
