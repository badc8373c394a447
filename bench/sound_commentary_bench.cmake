glacier_add_benchmark(bench_sound_commentary_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sound_commentary_bench.cpp
  DEPS glacier_sound glacier_league)
# The default league's database and the default decision script, from the data root.
add_dependencies(bench_sound_commentary_bench data_league data_scripts_color_gam)
