# Runs PROGRAM with --help (usage on stdout, exit 0) and with an option it does not
# know (usage on stderr, exit 2).
# Usage: cmake -DPROGRAM=<path> -P answers_help.cmake
execute_process(COMMAND ${PROGRAM} --help RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "usage:")
  message(FATAL_ERROR "${PROGRAM} --help: exit ${rc}, stdout:\n${out}\nstderr:\n${err}")
endif()
execute_process(COMMAND ${PROGRAM} --no-such-option RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "usage:")
  message(FATAL_ERROR "${PROGRAM} --no-such-option: exit ${rc}, stdout:\n${out}\nstderr:\n${err}")
endif()
