glacier_add_fuzzer(net_link_wire SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/net_link_wire.cpp DEPS glacier_net)

# The seeds are the test vectors of the link's control packets, finder datagrams and
# system messages; then 20,000 further inputs (ctest --test-dir build/clang/fuzz).
enable_testing()
# New inputs go to the first folder, in the build tree; the seeds in the source tree stay as they are.
set(net_link_wire_found ${CMAKE_CURRENT_BINARY_DIR}/net_link_wire_found)
file(MAKE_DIRECTORY ${net_link_wire_found})
add_test(NAME fuzz.NetLinkWire.CorpusAndMore
  COMMAND fuzz_net_link_wire -runs=20000 -seed=1 -max_len=256 ${net_link_wire_found} ${CMAKE_CURRENT_SOURCE_DIR}/net_link_wire_seeds)
