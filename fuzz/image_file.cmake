glacier_add_fuzzer(image_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/image_file.cpp DEPS glacier_opal3d)

# Seed corpus: PNG and TGA files of every kind the readers meet, written at build
# time by the project's PNG writer and the engine's TGA writer.
add_executable(fuzz_image_file_seeds ${CMAKE_CURRENT_SOURCE_DIR}/image_file_seeds.cpp)
target_link_libraries(fuzz_image_file_seeds PRIVATE glacier_o3d glacier_opal3d)
glacier_compile_options(fuzz_image_file_seeds)
set(image_corpus ${CMAKE_CURRENT_BINARY_DIR}/image_file_corpus)
add_custom_command(OUTPUT ${image_corpus}/rgba.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${image_corpus}
  COMMAND fuzz_image_file_seeds ${image_corpus}
  DEPENDS fuzz_image_file_seeds VERBATIM)
add_custom_target(fuzz_image_file_corpus ALL DEPENDS ${image_corpus}/rgba.png)
add_dependencies(fuzz_image_file fuzz_image_file_corpus)

# The corpus, then 20,000 further inputs (ctest --test-dir build/clang/fuzz).
add_test(NAME fuzz.ImageFile.CorpusAndMore
  COMMAND fuzz_image_file -runs=20000 -seed=1 -max_len=65536 ${image_corpus})
