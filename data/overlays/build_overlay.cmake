# Builds the overlay layout, checks it, then renames it into place.
# Usage: cmake -DOVLC=<ovlc> -DSOURCE=<overlay.ovl> -DLANG=<RudivozE.lan> -DSCRATCH=<file> -DOUT=<file>
#        -P build_overlay.cmake
file(REMOVE ${SCRATCH})
execute_process(COMMAND ${OVLC} build ${SOURCE} -o ${SCRATCH} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ovlc build failed")
endif()
execute_process(COMMAND ${OVLC} check ${SCRATCH} --lang ${LANG} RESULT_VARIABLE rc ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ovlc check failed:\n${out}")
endif()
get_filename_component(dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
file(RENAME ${SCRATCH} ${OUT})
