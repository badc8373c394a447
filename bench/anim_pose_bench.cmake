glacier_add_benchmark(bench_anim_pose_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/anim_pose_bench.cpp
  DEPS glacier_opal3d glacier_oddi_recorder)
