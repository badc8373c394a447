# Shared target helpers: warnings, rounding mode and the folder-per-library layout.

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

# glacier_add_test_suite(<folder> DEPS <targets...> [EXCLUDE <path patterns...>])
# One GoogleTest executable per subsystem folder; ctest names are "<folder>.<Suite>.<Case>".
# EXCLUDE leaves out sources whose path ends with a pattern ("sub/.*" for a subfolder
# that builds an executable of its own).
function(glacier_add_test_suite folder)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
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
    GLACIER_DATA_DIR="${GLACIER_DATA_DIR}")
  glacier_compile_options(${exe})
  gtest_discover_tests(${exe}
    TEST_PREFIX "${folder}."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endfunction()
