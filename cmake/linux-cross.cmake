# What the cross-compiled Linux targets share: Debian's cross
# toolchain of the GNU triple SEGMENTS_CROSS_TRIPLE, for the processor
# CMAKE_SYSTEM_PROCESSOR, with its libraries under /usr/<triple>. Every
# executable, the tests included, is static, so that qemu-user runs it
# without a target library path; ctest runs each one through
# SEGMENTS_CROSS_EMULATOR, or directly where that is empty. Included by a
# toolchain file after it has set those three.
if(NOT SEGMENTS_CROSS_TRIPLE OR NOT CMAKE_SYSTEM_PROCESSOR)
  message(FATAL_ERROR "linux-cross.cmake: set SEGMENTS_CROSS_TRIPLE and CMAKE_SYSTEM_PROCESSOR first")
endif()
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${SEGMENTS_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${SEGMENTS_CROSS_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${SEGMENTS_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_CROSSCOMPILING_EMULATOR ${SEGMENTS_CROSS_EMULATOR})
