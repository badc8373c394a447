glacier_add_benchmark(bench_player_draw_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/player_draw_bench.cpp
  DEPS glacier_render glacier_opal3d glacier_o3dtool glacier_o3d glacier_oddi_recorder)
