glacier_add_benchmark(bench_net_link SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/net_link.cpp DEPS glacier_net glacier_present glacier_game glacier_input)
# BM_RolesThreeClients drives the role tests' machines.
target_include_directories(bench_net_link PRIVATE ${PROJECT_SOURCE_DIR}/tests)
