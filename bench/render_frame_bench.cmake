glacier_add_benchmark(bench_render_frame_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render_frame_bench.cpp
  DEPS glacier_matchshot glacier_oddi_recorder)
target_compile_definitions(bench_render_frame_bench PRIVATE GLACIER_DATA_DIR="${GLACIER_DATA_DIR}"
  GLACIER_SOFTWARE_DRIVER="$<TARGET_FILE:oddisftr>"
  GLACIER_OPENGL_DRIVER="$<TARGET_FILE:oddiglr>")
add_dependencies(bench_render_frame_bench glacier_data oddisftr oddiglr)
