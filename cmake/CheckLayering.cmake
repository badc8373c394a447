# Fails when code above the platform layer includes a system-library or POSIX header.
# Only platform/ (and the render drivers in oddi/) may include SDL, ENet, libsndfile,
# FFmpeg or the POSIX headers listed below; tests of those layers are exempt as well.
# Usage: cmake -DROOT=<tree> -P CheckLayering.cmake
if(NOT ROOT)
  message(FATAL_ERROR "CheckLayering: ROOT not set")
endif()

set(layered_folders src opal3d tympan tools)
set(forbidden
  "SDL[A-Za-z0-9_]*\\.h" "enet/" "sndfile\\.h" "libav[a-z]+/" "libsw[a-z]+/"
  "unistd\\.h" "fcntl\\.h" "pthread\\.h" "dlfcn\\.h" "sys/[a-z_]+\\.h" "poll\\.h" "spawn\\.h"
  "dirent\\.h" "netinet/" "arpa/" "netdb\\.h" "termios\\.h" "semaphore\\.h" "sched\\.h")
list(JOIN forbidden "|" forbidden_alternatives)
set(include_pattern "#[ \t]*include[ \t]*[<\"](${forbidden_alternatives})")

set(violations "")
foreach(folder IN LISTS layered_folders)
  file(GLOB_RECURSE files ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.hpp ${ROOT}/${folder}/*.c
       ${ROOT}/${folder}/*.cc ${ROOT}/${folder}/*.cpp)
  foreach(f IN LISTS files)
    file(STRINGS ${f} lines REGEX "${include_pattern}")
    foreach(line IN LISTS lines)
      file(RELATIVE_PATH rel ${ROOT} ${f})
      string(STRIP "${line}" line)
      list(APPEND violations "${rel}: ${line}")
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Platform headers outside platform/:\n  ${text}")
endif()
message(STATUS "Layering: no platform headers above platform/")
