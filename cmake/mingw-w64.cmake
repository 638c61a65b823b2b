# A Windows console program built by a MinGW-w64 cross compiler, included by
# a toolchain file after it has set SEGMENTS_MINGW_PROCESSOR (i686, x86_64).
# The -posix variants are needed because GoogleTest uses std::mutex; linking
# everything statically keeps the program's imports to the system's own DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${SEGMENTS_MINGW_PROCESSOR})
set(segments_mingw_triple ${SEGMENTS_MINGW_PROCESSOR}-w64-mingw32)

set(CMAKE_C_COMPILER ${segments_mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${segments_mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${segments_mingw_triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${segments_mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
