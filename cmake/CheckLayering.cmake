# Checks the layering of a source tree and fails with one line per violation.
#
# Usage: cmake -DROOT=<tree> [-DFOLDERS_FROM=<file>] -P CheckLayering.cmake
#
# The layered folders and their order come from `set(GLACIER_FOLDERS ...)` in
# FOLDERS_FROM (default: <tree>/CMakeLists.txt). Every source and header file under a
# layered folder, and anything else under src/, is read; tests/, bench/ and fuzz/ may
# include anything and are not read. An include counts only where it is a directive:
# `#` first on its line, so a commented-out include is not one.
#
# Rules:
#  - System headers: SDL, GL/GLES/EGL, ENet, libsndfile, FFmpeg, X11/Wayland, POSIX and
#    compiler-intrinsic headers belong to platform/. The render drivers in oddi/ may also
#    use SDL and GL.
#  - platform/internal/ holds platform's SDL-typed headers: nothing outside platform/
#    includes them.
#  - Direction: a folder includes only itself and folders before it in GLACIER_FOLDERS.
#    A quoted "x/..." include names folder x; an angle include does when the file exists
#    in the tree (so <net/if.h> stays a system header, while "net/net_game.h", which exists
#    in src/net, is the net folder's). Includes without a folder prefix
#    are the folder's own (same directory) and are not checked.
#  - Every folder under src/ is in GLACIER_FOLDERS, so it has a place in the order.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "CheckLayering: ROOT not set")
endif()
if(NOT FOLDERS_FROM)
  set(FOLDERS_FROM ${ROOT}/CMakeLists.txt)
endif()

file(READ ${FOLDERS_FROM} folders_text)
if(NOT folders_text MATCHES "set\\(GLACIER_FOLDERS([^)]*)\\)")
  message(FATAL_ERROR "CheckLayering: no set(GLACIER_FOLDERS ...) in ${FOLDERS_FROM}")
endif()
string(STRIP "${CMAKE_MATCH_1}" folders)
string(REGEX REPLACE "[ \t\r\n]+" ";" folders "${folders}")

# Header families: a name and the include paths (anchored regexes) that belong to it.
set(families SDL GL ENet libsndfile FFmpeg WindowSystem POSIX Intrinsics)
set(SDL_paths "^SDL[A-Za-z0-9_]*\\.h$" "^SDL2/")
set(GL_paths "^GL/" "^GLES[0-9]*/" "^EGL/" "^KHR/")
set(ENet_paths "^enet/")
set(libsndfile_paths "^sndfile\\.hh?$")
set(FFmpeg_paths "^libav[a-z]*/" "^libsw[a-z]*/" "^libpostproc/")
set(WindowSystem_paths "^X11/" "^xcb/" "^xkbcommon/" "^wayland-[A-Za-z0-9_-]+\\.h$")
set(POSIX_paths
  "^(unistd|fcntl|pthread|dlfcn|poll|spawn|dirent|netdb|termios|semaphore|sched|ifaddrs|pwd|grp|glob|fnmatch|wordexp|libgen|mqueue|aio|syslog|utime|utmpx|strings|langinfo|execinfo|malloc|mntent|err|error|regex|nl_types)\\.h$"
  "^(sys|netinet|arpa|net|linux|asm|bits)/")
set(Intrinsics_paths "^cpuid\\.h$" "^[A-Za-z0-9_]*intrin\\.h$" "^arm_neon\\.h$" "^mm_malloc\\.h$")

# The families each folder may include besides its own layer's headers.
set(allowed_platform ${families})
set(allowed_oddi SDL GL)

set(kinds h hh hpp hxx inc inl ipp tcc tpp c cc cpp cxx)
set(directive "^[ \t]*#[ \t]*include(_next)?[ \t]*([<\"])([^>\"]+)[>\"]")

# The folder a tree-relative path lies in: the longest layered folder that holds it.
function(folder_of rel out)
  set(best "")
  foreach(folder IN LISTS folders)
    string(LENGTH "${folder}" n)
    string(LENGTH "${best}" best_n)
    if(rel MATCHES "^${folder}/" AND n GREATER best_n)
      set(best ${folder})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# Layered folders by their include name ("src/core" is included as "core/...").
set(names "")
foreach(folder IN LISTS folders)
  get_filename_component(name ${folder} NAME)
  list(APPEND names ${name})
endforeach()

# Files to read: every layered folder, and all of src/.
set(globs "")
foreach(dir IN LISTS folders ITEMS src)
  foreach(kind IN LISTS kinds)
    list(APPEND globs ${ROOT}/${dir}/*.${kind})
  endforeach()
endforeach()
file(GLOB_RECURSE files ${globs})
list(REMOVE_DUPLICATES files)
list(SORT files)

set(violations "")
foreach(f IN LISTS files)
  file(RELATIVE_PATH rel ${ROOT} ${f})
  folder_of(${rel} folder)
  if(folder STREQUAL "")
    string(REGEX MATCH "^src/[^/]+" unlisted "${rel}")
    list(APPEND violations "${rel}: Unlisted: ${unlisted} is not in GLACIER_FOLDERS")
    set(folder_name "")
  else()
    get_filename_component(folder_name ${folder} NAME)
    list(FIND folders ${folder} position)
  endif()
  file(STRINGS ${f} lines REGEX "${directive}")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "${directive}" _ "${line}")
    set(quote "${CMAKE_MATCH_2}")
    set(path "${CMAKE_MATCH_3}")
    string(STRIP "${line}" shown)
    # A header of a layered folder that exists in the tree is ours, never a system
    # header, even where its folder shares a system prefix ("net/net_game.h", not <net/if.h>).
    set(own FALSE)
    if(path MATCHES "^([^/]+)/(.+)$")
      list(FIND names "${CMAKE_MATCH_1}" own_target)
      if(NOT own_target EQUAL -1)
        list(GET folders ${own_target} own_folder)
        if(EXISTS ${ROOT}/${own_folder}/${CMAKE_MATCH_2})
          set(own TRUE)
        endif()
      endif()
    endif()
    # System headers.
    foreach(family IN LISTS families)
      if(own)
        break()
      endif()
      foreach(pattern IN LISTS ${family}_paths)
        if(path MATCHES "${pattern}")
          if(folder STREQUAL "" OR NOT family IN_LIST allowed_${folder_name})
            list(APPEND violations "${rel}: ${family}: ${shown}")
          endif()
          break()
        endif()
      endforeach()
    endforeach()
    # Platform's private headers.
    if(path MATCHES "^platform/internal/" AND NOT folder STREQUAL "platform")
      list(APPEND violations "${rel}: PlatformInternal: ${shown}")
    endif()
    # Direction.
    if(folder STREQUAL "" OR NOT path MATCHES "^([^/]+)/")
      continue()
    endif()
    list(FIND names "${CMAKE_MATCH_1}" target)
    if(target EQUAL -1)
      continue()
    endif()
    list(GET folders ${target} target_folder)
    string(REGEX REPLACE "^[^/]+/" "" rest "${path}")
    if(quote STREQUAL "<" AND NOT EXISTS ${ROOT}/${target_folder}/${rest})
      continue()
    endif()
    if(target GREATER position)
      list(APPEND violations "${rel}: Direction: ${folder} includes ${target_folder}, listed after it: ${shown}")
    endif()
  endforeach()
endforeach()

if(violations)
  list(REMOVE_DUPLICATES violations)
  list(LENGTH violations count)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Layering: ${count} violation(s):\n  ${text}")
endif()
list(LENGTH files count)
message(STATUS "Layering: ${count} files keep to their layers")
