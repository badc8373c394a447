glacier_add_benchmark(bench_present_panels_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/present_panels_bench.cpp $<TARGET_OBJECTS:glacier_bench_heap_count>
  DEPS glacier_simrun glacier_present glacier_render glacier_oddi_software)
target_include_directories(bench_present_panels_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
# The default match for the simulation frame and the overlay art, found beside the program.
add_dependencies(bench_present_panels_bench data_league data_art_default data_team_art data_scripts_SCRIPTS_bin
  data_cam)
