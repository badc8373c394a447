glacier_add_fuzzer(camera_db SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/camera_db.cpp DEPS glacier_present)

# Seed corpus: the default camera database built by camdb, its index, grids and records
# joined into one input.
set(camera_db_corpus ${CMAKE_CURRENT_BINARY_DIR}/camera_db_corpus)
set(camera_db_seed ${CMAKE_CURRENT_BINARY_DIR}/camera_db_seed)
add_custom_command(OUTPUT ${camera_db_corpus}/default.bin
  COMMAND ${CMAKE_COMMAND} -E make_directory ${camera_db_corpus}
  COMMAND camdb build ${PROJECT_SOURCE_DIR}/data/cam/cameras.cam -o ${camera_db_seed}
  COMMAND sh -c "cat \"$1/database.lus\" \"$1/database.mad\" \"$1/database.two\" > \"$2\"" sh ${camera_db_seed}
          ${camera_db_corpus}/default.bin
  DEPENDS camdb ${PROJECT_SOURCE_DIR}/data/cam/cameras.cam VERBATIM)
add_custom_target(fuzz_camera_db_corpus ALL DEPENDS ${camera_db_corpus}/default.bin)
add_dependencies(fuzz_camera_db fuzz_camera_db_corpus)

# The corpus, then 20,000 further inputs; the default database is 12,885 bytes, so 16 KiB
# leaves room for larger grids and record files without slowing every input.
add_test(NAME fuzz.CameraDb.CorpusAndMore
  COMMAND fuzz_camera_db -runs=20000 -seed=1 -max_len=16384 ${camera_db_corpus}
  WORKING_DIRECTORY ${GLACIER_SCRATCH_DIR})
