glacier_add_fuzzer(net_message SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/net_message.cpp DEPS glacier_net)

# Seeds: the golden vectors of the messages; then 20,000 further inputs.
enable_testing()
# New inputs go to the first folder, in the build tree; the seeds in the source tree stay as they are.
set(net_message_found ${CMAKE_CURRENT_BINARY_DIR}/net_message_found)
file(MAKE_DIRECTORY ${net_message_found})
add_test(NAME fuzz.NetMessage.CorpusAndMore
  COMMAND fuzz_net_message -runs=20000 -seed=1 -max_len=4096 ${net_message_found} ${CMAKE_CURRENT_SOURCE_DIR}/net_message_seeds)
