glacier_add_benchmark(bench_player
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/player_bench.cpp ${CMAKE_CURRENT_SOURCE_DIR}/skater_bench.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/team_bench.cpp ${CMAKE_CURRENT_SOURCE_DIR}/pass_bench.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/contact_bench.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/goalie_bench.cpp
  DEPS glacier_game glacier_simrun glacier_bench_heap_count)
target_compile_definitions(bench_player PRIVATE GLACIER_DATA_DIR="${GLACIER_DATA_DIR}")
add_dependencies(bench_player data_scripts_SCRIPTS_bin data_art_default)
