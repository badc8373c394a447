# One row of the layering check's table: the check must refuse <ROW>/refused with exactly
# the violations listed in <ROW>/expected.txt, and accept <ROW>/allowed.
# Usage: cmake -DROW=<row folder> -DCHECK=<CheckLayering.cmake> -P CheckRow.cmake
cmake_minimum_required(VERSION 3.25)
get_filename_component(folders_from ${ROW}/../folders.cmake ABSOLUTE)

function(run_check tree rc_out text_out)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${tree} -DFOLDERS_FROM=${folders_from} -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${rc_out} ${rc} PARENT_SCOPE)
  set(${text_out} "${out}" PARENT_SCOPE)
endfunction()

run_check(${ROW}/refused rc out)
if(rc EQUAL 0)
  message(FATAL_ERROR "The check accepted ${ROW}/refused:\n${out}")
endif()
string(REGEX MATCHALL "\n  [^\n]+" found "${out}")
list(TRANSFORM found STRIP)
list(FILTER found INCLUDE REGEX "^[^ ]+: [A-Za-z]+: ")  # "<file>: <rule>: <what>"
list(SORT found)
file(STRINGS ${ROW}/expected.txt expected)
list(SORT expected)
if(NOT found STREQUAL expected)
  list(JOIN found "\n  " found_text)
  list(JOIN expected "\n  " expected_text)
  message(FATAL_ERROR "Violations in ${ROW}/refused differ.\nExpected:\n  ${expected_text}\nFound:\n  ${found_text}\n"
                      "Output:\n${out}")
endif()

run_check(${ROW}/allowed rc out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The check refused ${ROW}/allowed:\n${out}")
endif()
list(LENGTH expected count)
message(STATUS "Refused ${count} violation(s), accepted the allowed tree")
