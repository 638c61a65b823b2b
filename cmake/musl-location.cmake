# Where Debian's musl-dev keeps musl for a compiler's GNU triple: its
# directories are named after the triple with "gnu" turned into "musl" and
# the ABI suffix kept (arm-linux-gnueabihf: arm-linux-musleabihf), and the
# 32-bit x86 one after i386 whatever processor the compiler names
# (i686-linux-gnu: i386-linux-musl). musl.cmake includes this file; run as
# a script, `cmake -DGNU_TRIPLE=<triple> -P cmake/musl-location.cmake`
# prints the path of that musl's libc.a, for the Makefile and
# tools/test-targets.sh.
# Sets SEGMENTS_MUSL_TRIPLE, SEGMENTS_MUSL_LIBRARY_DIR and
# SEGMENTS_MUSL_INCLUDE_DIR.
macro(segments_find_musl gnu_triple)
  string(REGEX REPLACE "-gnu([a-z]*)$" "-musl\\1" SEGMENTS_MUSL_TRIPLE "${gnu_triple}")
  string(REGEX REPLACE "^i[3-6]86-" "i386-" SEGMENTS_MUSL_TRIPLE "${SEGMENTS_MUSL_TRIPLE}")
  set(SEGMENTS_MUSL_LIBRARY_DIR /usr/lib/${SEGMENTS_MUSL_TRIPLE})
  set(SEGMENTS_MUSL_INCLUDE_DIR /usr/include/${SEGMENTS_MUSL_TRIPLE})
endmacro()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT GNU_TRIPLE)
    message(FATAL_ERROR "usage: cmake -DGNU_TRIPLE=<triple> -P ${CMAKE_CURRENT_LIST_FILE}")
  endif()
  segments_find_musl(${GNU_TRIPLE})
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${SEGMENTS_MUSL_LIBRARY_DIR}/libc.a)
endif()
