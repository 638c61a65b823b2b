# Builds against musl instead of glibc: the C headers and libc.a of Debian's
# musl-dev for the compiler's own target (x86_64-linux-musl,
# aarch64-linux-musl, arm-linux-musleabihf, ...), with GCC's libstdc++ used for its headers only.
# Included by a toolchain file after it has named the compiler.
#
# libstdc++ was configured for glibc, and its headers assume it in two ways,
# both handled here and nowhere else:
# - They must come before the C library's headers (<cstdlib> reaches
#   <stdlib.h> through #include_next), so the compiler's standard include
#   path is replaced: libstdc++'s directories and GCC's own, then musl's, and
#   no glibc directory at all.
# - Its configuration header tests the glibc version with __GLIBC_PREREQ,
#   which musl does not define (an error in #if). Defined as 0 it reads "no
#   glibc of any version", which only picks libstdc++'s portable fallbacks
#   for the gets declaration, isinf and isnan, and the thread id: nothing
#   the program uses.
# libstdc++'s compiled parts are glibc code and stay out: programs link with
# -nodefaultlibs and name musl's libc and libgcc alone, so a use of any of
# those parts fails to link instead of mixing the two C libraries.
if(NOT CMAKE_CXX_COMPILER)
  message(FATAL_ERROR "musl.cmake: name the C++ compiler before including this file")
endif()

execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
  OUTPUT_VARIABLE segments_gnu_triple OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
# Debian names musl's directories after the GNU triple with "gnu" turned
# into "musl" and the ABI suffix kept (arm-linux-gnueabihf:
# arm-linux-musleabihf), and the 32-bit x86 one after i386 whatever
# processor the compiler names (i686-linux-gnu: i386-linux-musl).
string(REGEX REPLACE "-gnu([a-z]*)$" "-musl\\1" segments_musl_triple "${segments_gnu_triple}")
string(REGEX REPLACE "^i[3-6]86-" "i386-" segments_musl_triple "${segments_musl_triple}")
set(SEGMENTS_MUSL_LIBRARY_DIR /usr/lib/${segments_musl_triple})
set(SEGMENTS_MUSL_INCLUDE_DIR /usr/include/${segments_musl_triple})
# The GCC driver file that musl-dev installs beside libc.a.
set(SEGMENTS_MUSL_DRIVER_FILE ${SEGMENTS_MUSL_LIBRARY_DIR}/musl-gcc.specs)
if(NOT EXISTS ${SEGMENTS_MUSL_LIBRARY_DIR}/libc.a OR NOT EXISTS ${SEGMENTS_MUSL_DRIVER_FILE})
  message(FATAL_ERROR "musl for ${segments_musl_triple} is not installed "
    "(${SEGMENTS_MUSL_LIBRARY_DIR}/libc.a is missing): `make deps` installs it")
endif()

# The compiler's own C++ search path up to and including GCC's include
# directory, in its order; the C library's directories after it are glibc's.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include
  OUTPUT_VARIABLE segments_gcc_include OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
file(REAL_PATH ${segments_gcc_include} segments_gcc_include)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -x c++ -E -v -
  INPUT_FILE /dev/null OUTPUT_QUIET ERROR_VARIABLE segments_search COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "#include <\\.\\.\\.> search starts here:\n(.*)\nEnd of search list" segments_search "${segments_search}")
string(REPLACE "\n" ";" segments_search "${CMAKE_MATCH_1}")
set(segments_include_flags "-nostdinc")
set(segments_found_gcc_include FALSE)
foreach(directory IN LISTS segments_search)
  string(STRIP "${directory}" directory)
  file(REAL_PATH ${directory} directory)
  string(APPEND segments_include_flags " -isystem ${directory}")
  if(directory STREQUAL segments_gcc_include)
    set(segments_found_gcc_include TRUE)
    break()
  endif()
endforeach()
if(NOT segments_found_gcc_include)
  message(FATAL_ERROR "musl.cmake: ${segments_gcc_include} is not on ${CMAKE_CXX_COMPILER}'s include path")
endif()
string(APPEND segments_include_flags " -isystem ${SEGMENTS_MUSL_INCLUDE_DIR}")

# The Linux kernel's own headers (linux/, asm/, asm-generic/) are the same
# for every C library, and Debian keeps them beside glibc's. A directory of
# links to just those trees lets a test tool that talks to the kernel
# (seccomp) build on musl without glibc's headers entering the search path.
# A cross toolchain without the target's multiarch kernel headers has its
# own copy under /usr/<triple>/include.
set(segments_kernel_asm /usr/include/${segments_gnu_triple}/asm)
if(NOT EXISTS ${segments_kernel_asm})
  set(segments_kernel_asm /usr/${segments_gnu_triple}/include/asm)
endif()
if(EXISTS ${segments_kernel_asm} AND EXISTS /usr/include/linux)
  set(segments_kernel_headers ${CMAKE_BINARY_DIR}/musl-kernel-headers)
  file(MAKE_DIRECTORY ${segments_kernel_headers})
  foreach(link IN ITEMS linux=/usr/include/linux asm-generic=/usr/include/asm-generic asm=${segments_kernel_asm})
    string(REPLACE "=" ";" link ${link})
    list(GET link 0 name)
    list(GET link 1 target)
    if(NOT EXISTS ${segments_kernel_headers}/${name})
      file(CREATE_LINK ${target} ${segments_kernel_headers}/${name} SYMBOLIC)
    endif()
  endforeach()
  string(APPEND segments_include_flags " -isystem ${segments_kernel_headers}")
endif()

set(CMAKE_CXX_FLAGS_INIT "${segments_include_flags} \"-D__GLIBC_PREREQ(major,minor)=0\"")
set(CMAKE_C_FLAGS_INIT "-nostdinc -isystem ${segments_gcc_include} -isystem ${SEGMENTS_MUSL_INCLUDE_DIR}")
# musl's driver file supplies its start files and library path; every program is static.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-specs=${SEGMENTS_MUSL_DRIVER_FILE} -static -nodefaultlibs")
set(CMAKE_CXX_STANDARD_LIBRARIES "-Wl,--start-group -lc -lgcc -lgcc_eh -Wl,--end-group")
set(CMAKE_C_STANDARD_LIBRARIES "-Wl,--start-group -lc -lgcc -lgcc_eh -Wl,--end-group")

# Which C library the tree's programs use: the unit tests and benchmarks,
# which need GoogleTest's and Google Benchmark's compiled glibc libraries,
# are built in a glibc tree of their own.
set(SEGMENTS_C_LIBRARY musl)
