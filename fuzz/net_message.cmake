glacier_add_fuzzer(net_message SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/net_message.cpp DEPS glacier_net)

# Seeds: the golden vectors of the messages; then 20,000 further inputs.
enable_testing()
add_test(NAME fuzz.NetMessage.CorpusAndMore
  COMMAND fuzz_net_message -runs=20000 -seed=1 -max_len=4096 ${CMAKE_CURRENT_SOURCE_DIR}/net_message_seeds)
