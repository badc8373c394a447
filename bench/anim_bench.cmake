if(TARGET glacier_simrun)
  glacier_add_benchmark(bench_anim
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/anim_bench.cpp
    DEPS glacier_simrun)
endif()
