glacier_add_benchmark(bench_present_frame_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/present_frame_bench.cpp $<TARGET_OBJECTS:glacier_bench_heap_count>
  DEPS glacier_simrun glacier_present glacier_render glacier_oddi_software)
target_include_directories(bench_present_frame_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
# The default match with the whole broadcast: cameras, the director's scripts, the
# overlay layout and texts, found beside the program.
add_dependencies(bench_present_frame_bench data_league data_art_default data_scripts_SCRIPTS_bin data_cam
  data_scripts_dirscrpt_bin data_scripts_dds_gam data_scripts_stryline_gam)
