# The i386 target's programs: cross-compiled, static, on musl (Debian's
# musl-dev:i386).
include(${CMAKE_CURRENT_LIST_DIR}/i686-linux-gnu.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
