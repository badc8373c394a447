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
  cmake_parse_arguments(ARG "" "SOURCE;OUTPUT_DIR;SYMBOLS_TARGET" "SYMBOLS" ${ARGN})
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
  if(ARG_SYMBOLS_TARGET)
    add_dependencies(data_${target} ${ARG_SYMBOLS_TARGET})
  endif()
endfunction()

# The symbols a set of screens is compiled with: <prefix>_items.sym from an item table
# (feitems, with FEITEMS_OPTIONS such as --pause) and <prefix>_texts.sym from a language
# source (lanc --symbols), both in the current binary folder, built by the target
# <prefix>_symbols. Sets <prefix>_items_sym and <prefix>_texts_sym in the caller.
function(glacier_add_screen_symbols prefix)
  cmake_parse_arguments(ARG "" "ITEMS;TEXTS;WHAT" "FEITEMS_OPTIONS" ${ARGN})
  get_filename_component(items ${ARG_ITEMS} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(texts ${ARG_TEXTS} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(items_sym ${CMAKE_CURRENT_BINARY_DIR}/${prefix}_items.sym)
  set(texts_sym ${CMAKE_CURRENT_BINARY_DIR}/${prefix}_texts.sym)
  add_custom_command(OUTPUT ${items_sym}
    COMMAND $<TARGET_FILE:feitems> ${items} ${ARG_FEITEMS_OPTIONS} --sym ${items_sym}
    DEPENDS feitems ${items}
    COMMENT "Writing the ${ARG_WHAT}'s item symbols"
    VERBATIM)
  add_custom_command(OUTPUT ${texts_sym}
    COMMAND $<TARGET_FILE:lanc> --symbols ${texts_sym} -o ${CMAKE_CURRENT_BINARY_DIR}/${prefix}_texts_check.lan ${texts}
    DEPENDS lanc ${texts}
    COMMENT "Writing the ${ARG_WHAT}'s text symbols"
    VERBATIM)
  add_custom_target(${prefix}_symbols DEPENDS ${items_sym} ${texts_sym})
  set(${prefix}_items_sym ${items_sym} PARENT_SCOPE)
  set(${prefix}_texts_sym ${texts_sym} PARENT_SCOPE)
endfunction()

# One club's overlay logo at one size: the recipe built with the club's abbreviation
# (1 to 4 letters or digits, upper-cased and centred in four cells) on its home jersey
# colour. DOTS is the size of a font dot in pixels; the picture is 36 x 11 dots.
function(_glacier_team_logo logo_recipe abbreviation colour sprite file dots)
  # ARGV6: the folder under art/ (overlays/logos unless given).
  set(folder overlays/logos)
  if(ARGC GREATER 6)
    set(folder ${ARGV6})
  endif()
  string(TOUPPER "${abbreviation}" letters)
  string(LENGTH "${letters}" count)
  math(EXPR cell "8 * ${dots}")
  math(EXPR width "36 * ${dots}")
  math(EXPR height "11 * ${dots}")
  math(EXPR first "2 * ${dots} + (4 - ${count}) * 4 * ${dots}")
  set(glyphs)
  foreach(i RANGE 1 4)
    math(EXPR at "${i} - 1")
    if(at LESS count)
      string(SUBSTRING "${letters}" ${at} 1 letter)
      math(EXPR x "${first} + ${at} * ${cell}")
    else()
      set(letter space)
      set(x 0)
    endif()
    list(APPEND glyphs -D c${i}=${letter} -D x${i}=${x})
  endforeach()
  get_filename_component(art_root ${logo_recipe} DIRECTORY)
  get_filename_component(art_root ${art_root} DIRECTORY)
  set(out ${GLACIER_DATA_DIR}/art/${folder}/${file}.o3d)
  glacier_add_data(art_logo_${file}
    OUTPUT ${out}
    COMMAND $<TARGET_FILE:o3dtool> build ${logo_recipe} -o ${out} --root ${art_root} -D name=${sprite}
            -D paper=0x${colour} -D width=${width} -D height=${height} -D scale=${dots} -D cell=${cell} ${glyphs}
    DEPENDS o3dtool ${logo_recipe} ${art_root}/fonts/pixel7.txt)
endfunction()

# glacier_add_team_art(LAYOUT <layout.txt> TEXTS <team_texts.tsv> [LOGO <logo.recipe>])
# One data step per team of the team texts (their ids read here, at configure time):
# `o3dtool team-art` writes that team's jerseys, back numbers, logo and scoreboard movie
# under the data root, and its depfile reruns the step when the layout, its region
# files, its font or the team texts change. Every later per-team art reuses these steps.
# With LOGO, each team also gets the broadcast overlay's two logos from that recipe:
# art/overlays/logos/<abbr>_sml.o3d (sprite "<abbr>_sml", the abbreviation in lower case)
# and <NN><ABBR>_med.o3d (sprite "<NN><ABBR>_MED.BMP", NN the team id in two digits), as
# the game names them, and the pause menu's art/pause/logos/<NN><abbr>_lrg.o3d (sprite of
# the same name; art/pause/logos/placeholder_lrg.o3d stands in for any other club). An
# abbreviation that is not 1 to 4 letters or digits gets none: the game shows its
# placeholder logo for it.
function(glacier_add_team_art)
  cmake_parse_arguments(ARG "" "LAYOUT;TEXTS;LOGO" "" ${ARGN})
  get_filename_component(layout ${ARG_LAYOUT} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(texts ${ARG_TEXTS} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(logo_recipe)
  if(ARG_LOGO)
    get_filename_component(logo_recipe ${ARG_LOGO} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(MAKE_DIRECTORY ${GLACIER_DATA_DIR}/art/overlays/logos ${GLACIER_DATA_DIR}/art/pause/logos)
    # The pause menu's logo of a club whose abbreviation it does not take.
    _glacier_team_logo(${logo_recipe} GC 808080 placeholder_lrg placeholder_lrg 4 pause/logos)
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${texts})
  file(STRINGS ${texts} rows)
  set(stamps)
  foreach(row IN LISTS rows)
    if(row MATCHES "^([0-9]+)\t")
      set(id ${CMAKE_MATCH_1})
      if(logo_recipe AND row MATCHES "^[0-9]+\t([A-Za-z0-9][A-Za-z0-9]?[A-Za-z0-9]?[A-Za-z0-9]?)\t[^\t]*\t([0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f])(\t|$)")
        set(abbreviation ${CMAKE_MATCH_1})
        set(colour ${CMAKE_MATCH_2})
        string(TOLOWER "${abbreviation}" lower)
        string(TOUPPER "${abbreviation}" upper)
        set(nn ${id})
        if(id LESS 10)
          set(nn 0${id})
        endif()
        _glacier_team_logo(${logo_recipe} ${abbreviation} ${colour} ${lower}_sml ${lower}_sml 1)
        _glacier_team_logo(${logo_recipe} ${abbreviation} ${colour} ${nn}${upper}_MED.BMP ${nn}${abbreviation}_med 2)
        # The pause menu's large logo, named as the menu forms it.
        _glacier_team_logo(${logo_recipe} ${abbreviation} ${colour} ${nn}${abbreviation}_lrg ${nn}${abbreviation}_lrg 4
                           pause/logos)
      endif()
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
