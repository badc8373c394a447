glacier_add_benchmark(bench_present_overlay_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/present_overlay_bench.cpp $<TARGET_OBJECTS:glacier_bench_heap_count>
  DEPS glacier_simrun glacier_present glacier_render)
target_include_directories(bench_present_overlay_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
# The default match with its league, overlay layout and texts, found beside the program.
add_dependencies(bench_present_overlay_bench data_league data_art_default data_scripts_SCRIPTS_bin data_cam
  data_scripts_dirscrpt_bin data_scripts_dds_gam data_scripts_stryline_gam)
