# Shared target helpers: warnings, rounding mode, the folder-per-library layout and
# where programs land.
#
# Target names: a library is glacier_<folder>, its folder's path below src/ or tools/
# with "/" as "_" (src/core -> glacier_core, oddi/software -> glacier_oddi_software,
# tools/lanc -> glacier_lanc); a program has its own name (glacier, lanc, simrun).

# The build root is the run image: glacier, oddi/ and data/. Every other program
# goes to bin/ (benchmarks to bench/); bin/oddi points at the drivers so programs
# there load them by name as the game does.
set(GLACIER_PROGRAM_DIR ${CMAKE_BINARY_DIR}/bin CACHE INTERNAL "Where every program but the game lands")

# glacier_drivers_beside(<folder>): makes <folder>/oddi a link to the built drivers.
function(glacier_drivers_beside folder)
  file(MAKE_DIRECTORY ${folder})
  file(RELATIVE_PATH drivers ${folder} ${CMAKE_BINARY_DIR}/oddi)
  file(CREATE_LINK ${drivers} ${folder}/oddi SYMBOLIC)
endfunction()
glacier_drivers_beside(${GLACIER_PROGRAM_DIR})

# glacier_add_subfolders(): adds every subfolder of the calling folder that has a
# CMakeLists.txt, in name order.
function(glacier_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# glacier_add_program(<name> SOURCES <files...> [DEPS <targets...>])
# A program people run (a tool, simrun, the conformance runner), built into bin/.
function(glacier_add_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${GLACIER_PROGRAM_DIR})
  glacier_compile_options(${name})
endfunction()

# Warnings as errors for our own code; float to int follows the current rounding mode.
function(glacier_compile_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror -frounding-math)
endfunction()

# glacier_add_library(<name> [DEPS <targets...>] [EXCLUDE <file names...>])
# Builds every .cpp of the calling folder (subfolders included) into a static library
# whose include root is the folder's parent, so code includes "core/x.h", "game/y.h".
# EXCLUDE leaves out files by name (an executable's main, for instance).
function(glacier_add_library name)
  cmake_parse_arguments(ARG "" "INCLUDE_ROOT" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${excluded}$")
  endforeach()
  if(NOT ARG_INCLUDE_ROOT)
    get_filename_component(ARG_INCLUDE_ROOT ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
  endif()
  if(NOT sources)
    # Headers only, so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${ARG_INCLUDE_ROOT})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${ARG_INCLUDE_ROOT})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  glacier_compile_options(${name})
endfunction()

# Tests write their scratch folders here, never into the run image.
set(GLACIER_SCRATCH_DIR ${CMAKE_BINARY_DIR}/tests/scratch CACHE INTERNAL "Scratch root of the tests")
file(MAKE_DIRECTORY ${GLACIER_SCRATCH_DIR})

# glacier_add_test_suite(<folder> DEPS <targets...> [EXCLUDE <path patterns...>] [DRIVERS])
# One GoogleTest executable per subsystem folder, tests_<folder> in the suite's build
# folder; ctest names are "<folder>.<Suite>.<Case>". EXCLUDE leaves out sources whose
# path ends with a pattern ("sub/.*" for a subfolder that builds an executable of its
# own). DRIVERS links the built drivers beside the executable, as they are beside the game.
# Cases named "TheOpenGL..." draw through the OpenGL driver: they carry the gl label
# and compare Mesa's llvmpipe on every machine, as the driver's own suites do.
function(glacier_add_test_suite folder)
  cmake_parse_arguments(ARG "DRIVERS" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${excluded}$")
  endforeach()
  set(exe tests_${folder})
  add_executable(${exe} ${sources})
  target_link_libraries(${exe} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(${exe} PRIVATE
    GLACIER_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    GLACIER_BINARY_DIR="${CMAKE_BINARY_DIR}"
    GLACIER_SCRATCH_DIR="${GLACIER_SCRATCH_DIR}"
    GLACIER_DATA_DIR="${GLACIER_DATA_DIR}")
  glacier_compile_options(${exe})
  if(ARG_DRIVERS)
    glacier_drivers_beside(${CMAKE_CURRENT_BINARY_DIR})
  endif()
  gtest_discover_tests(${exe}
    TEST_PREFIX "${folder}."
    TEST_FILTER "-*.TheOpenGL*"
    TEST_LIST ${exe}_TESTS
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60)
  glacier_discovered_tests_environment(${exe}_TESTS SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy)
  gtest_discover_tests(${exe}
    TEST_PREFIX "${folder}."
    TEST_FILTER "*.TheOpenGL*"
    TEST_LIST ${exe}_GL_TESTS
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS gl)
  glacier_discovered_tests_environment(${exe}_GL_TESTS
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1)
endfunction()

# glacier_discovered_tests_environment(<test list variable> <NAME=value...>)
# Gives every test that a gtest_discover_tests(... TEST_LIST <variable>) call of this
# folder found the environment settings named. gtest_discover_tests' own PROPERTIES
# flattens a list value, so an ENVIRONMENT given there keeps its first setting only;
# this sets the property after discovery instead, from a script ctest includes after
# the discovered tests' own.
function(glacier_discovered_tests_environment list_variable)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${list_variable}_environment.cmake)
  set(settings "${ARGN}")
  file(WRITE ${script}
    "if(${list_variable})\n"
    "  set_tests_properties(\${${list_variable}} PROPERTIES ENVIRONMENT \"${settings}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
