# The default data set is built by our tools from the readable sources under data/
# into ${GLACIER_DATA_DIR} (build/<preset>/data), beside the executable.
set(GLACIER_DATA_DIR ${CMAKE_BINARY_DIR}/data CACHE INTERNAL "Built data root")
add_custom_target(glacier_data ALL)

# glacier_add_data(<name> OUTPUT <files...> COMMAND <cmd...> DEPENDS <files/targets...>)
# Adds one build step that runs a tool into the data root; glacier_data depends on all of them.
function(glacier_add_data name)
  cmake_parse_arguments(ARG "" "" "OUTPUT;COMMAND;DEPENDS" ${ARGN})
  add_custom_command(OUTPUT ${ARG_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${GLACIER_DATA_DIR}
    COMMAND ${ARG_COMMAND}
    DEPENDS ${ARG_DEPENDS}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    COMMENT "Building data: ${name}"
    VERBATIM)
  add_custom_target(data_${name} DEPENDS ${ARG_OUTPUT})
  add_dependencies(glacier_data data_${name})
endfunction()
