# The default data set is built by our tools from the readable sources under data/
# into ${GLACIER_DATA_DIR} (build/<preset>/data), beside the executable.
set(GLACIER_DATA_DIR ${CMAKE_BINARY_DIR}/data CACHE INTERNAL "Built data root")
add_custom_target(glacier_data ALL)

# glacier_add_data(<name> OUTPUT <files...> COMMAND <cmd...> DEPENDS <files/targets...>
#                   [DEPFILE <file>])
# Adds one build step that runs a tool into the data root; glacier_data depends on all of them.
# With DEPFILE the tool names the sources it read there, so the step reruns when any changes.
function(glacier_add_data name)
  cmake_parse_arguments(ARG "" "DEPFILE" "OUTPUT;COMMAND;DEPENDS" ${ARGN})
  set(depfile)
  if(ARG_DEPFILE)
    set(depfile DEPFILE ${ARG_DEPFILE})
  endif()
  add_custom_command(OUTPUT ${ARG_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${GLACIER_DATA_DIR}
    COMMAND ${ARG_COMMAND}
    DEPENDS ${ARG_DEPENDS}
    ${depfile}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    COMMENT "Building data: ${name}"
    VERBATIM)
  add_custom_target(data_${name} DEPENDS ${ARG_OUTPUT})
  add_dependencies(glacier_data data_${name})
endfunction()

# glacier_add_language_table(<name> SOURCE <source.txt> [REQUIRE <ids...>]
#                            [ALLOW_DUPLICATES] [OUTPUT_DIR <dir>])
# Compiles a language source with lanc into <dir>/<name> (default: the data root),
# e.g. glacier_add_language_table(langh/masterWE.lan SOURCE master_en.txt).
function(glacier_add_language_table name)
  cmake_parse_arguments(ARG "ALLOW_DUPLICATES" "SOURCE;OUTPUT_DIR" "REQUIRE" ${ARGN})
  if(NOT ARG_OUTPUT_DIR)
    set(ARG_OUTPUT_DIR ${GLACIER_DATA_DIR})
  endif()
  get_filename_component(source ${ARG_SOURCE} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(options)
  if(ARG_ALLOW_DUPLICATES)
    list(APPEND options --allow-duplicates)
  endif()
  if(ARG_REQUIRE)
    list(JOIN ARG_REQUIRE "," required)
    list(APPEND options --require ${required})
  endif()
  string(MAKE_C_IDENTIFIER "${name}" target)
  glacier_add_data(${target} OUTPUT ${ARG_OUTPUT_DIR}/${name}
    COMMAND $<TARGET_FILE:lanc> ${options} -o ${ARG_OUTPUT_DIR}/${name} ${source}
    DEPENDS lanc ${source})
endfunction()

# glacier_add_qsp_script(<name> SOURCE <source.txt> HANDLERS <ids...> [OUTPUT_DIR <dir>])
# Compiles a decision-script source with qspc into <dir>/<name> (default: the data
# root); handler ids outside HANDLERS are errors,
# e.g. glacier_add_qsp_script(scripts/color.gam SOURCE color.txt HANDLERS 0).
function(glacier_add_qsp_script name)
  cmake_parse_arguments(ARG "" "SOURCE;OUTPUT_DIR" "HANDLERS" ${ARGN})
  if(NOT ARG_OUTPUT_DIR)
    set(ARG_OUTPUT_DIR ${GLACIER_DATA_DIR})
  endif()
  get_filename_component(source ${ARG_SOURCE} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  list(JOIN ARG_HANDLERS "," handlers)
  string(MAKE_C_IDENTIFIER "${name}" target)
  glacier_add_data(${target} OUTPUT ${ARG_OUTPUT_DIR}/${name}
    COMMAND $<TARGET_FILE:qspc> --handlers ${handlers} -o ${ARG_OUTPUT_DIR}/${name} ${source}
    DEPENDS qspc ${source})
endfunction()

# glacier_add_screen(<name> SOURCE <source.scr> [SYMBOLS <files...>] [OUTPUT_DIR <dir>])
# Compiles a screen source with scrc into <dir>/<name> (default: the data root), with
# data/screens/include on the include path,
# e.g. glacier_add_screen(art/Fe/main.bin SOURCE fe/main.scr SYMBOLS fe/widgets.sym).
function(glacier_add_screen name)
  cmake_parse_arguments(ARG "" "SOURCE;OUTPUT_DIR" "SYMBOLS" ${ARGN})
  if(NOT ARG_OUTPUT_DIR)
    set(ARG_OUTPUT_DIR ${GLACIER_DATA_DIR})
  endif()
  get_filename_component(source ${ARG_SOURCE} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(include_dir ${CMAKE_SOURCE_DIR}/data/screens/include)
  file(GLOB includes CONFIGURE_DEPENDS ${include_dir}/*)
  set(options -I ${include_dir})
  set(depends scrc ${source} ${includes})
  foreach(symbols IN LISTS ARG_SYMBOLS)
    get_filename_component(symbols ${symbols} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND options --symbols ${symbols})
    list(APPEND depends ${symbols})
  endforeach()
  # Files the source includes or uses beside it.
  get_filename_component(source_dir ${source} DIRECTORY)
  file(GLOB neighbours CONFIGURE_DEPENDS ${source_dir}/*.scr ${source_dir}/*.sym)
  list(APPEND depends ${neighbours})
  get_filename_component(output_dir ${ARG_OUTPUT_DIR}/${name} DIRECTORY)
  file(MAKE_DIRECTORY ${output_dir})
  string(MAKE_C_IDENTIFIER "${name}" target)
  glacier_add_data(${target} OUTPUT ${ARG_OUTPUT_DIR}/${name}
    COMMAND $<TARGET_FILE:scrc> ${options} -o ${ARG_OUTPUT_DIR}/${name} ${source}
    DEPENDS ${depends})
endfunction()

# glacier_add_team_art(LAYOUT <layout.txt> TEXTS <team_texts.tsv>)
# One data step per team of the team texts (their ids read here, at configure time):
# `o3dtool team-art` writes that team's jerseys, back numbers, logo and scoreboard movie
# under the data root, and its depfile reruns the step when the layout, its region
# files, its font or the team texts change. Every later per-team art reuses these steps.
function(glacier_add_team_art)
  cmake_parse_arguments(ARG "" "LAYOUT;TEXTS" "" ${ARGN})
  get_filename_component(layout ${ARG_LAYOUT} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(texts ${ARG_TEXTS} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${texts})
  file(STRINGS ${texts} rows)
  set(stamps)
  foreach(row IN LISTS rows)
    if(row MATCHES "^([0-9]+)\t")
      set(id ${CMAKE_MATCH_1})
      set(stamp ${CMAKE_CURRENT_BINARY_DIR}/team_art/${id}.stamp)
      glacier_add_data(art_team_${id}
        OUTPUT ${stamp}
        COMMAND $<TARGET_FILE:o3dtool> team-art ${layout} --team ${id} --texts ${texts} --out ${GLACIER_DATA_DIR}
                --stamp ${stamp} --depfile ${CMAKE_CURRENT_BINARY_DIR}/team_art/${id}.d
        DEPFILE ${CMAKE_CURRENT_BINARY_DIR}/team_art/${id}.d
        DEPENDS o3dtool ${layout} ${texts})
      list(APPEND stamps ${stamp})
    endif()
  endforeach()
  add_custom_target(data_team_art DEPENDS ${stamps})
endfunction()
